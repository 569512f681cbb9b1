/*
 * Checks the application logger together with the real utility library. Lines go in through av_log
 * or the logger's own Log and LogFmt and come out as TLogInfo records, which the fixture's handler
 * appends to a vector under a mutex. Unless a test turns main thread delivery off, a line from a
 * worker waits in a queue until the main thread runs CheckSynchronize, so tests drain before they
 * look. SetUp loads the libraries, then creates the logger; TearDown goes the opposite way. Small
 * contexts that begin with an AVClass pointer give the library something to build its bracketed
 * prefixes from.
 */
#include <QRegularExpression>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdio>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/AVFormatStubs.h"
#include "engine/AVUtilStubs.h"
#include "engine/FFLoad.h"
#include "engine/FFLog.h"
#include "engine/MyUtils.h"
#include "platform/rtl/Thread.h"
#include "platform/rtl/TypInfo.h"

namespace {

// A library context as the libraries lay one out: its class first.
struct TestContext {
    // Has to stay the first member: the library and contextName both read the class pointer from
    // the very start of the context.
    const AVClass* cls;
    void* parent;  // the parent's context, for classes that name one
};

// The context arrives untyped. As its first member is the class pointer, its address can be read
// as the address of a class pointer, whatever members follow.
const char* contextName(void* context)
{
    return (*static_cast<const AVClass* const*>(context))->class_name;
}

// Fields not set here stay zero, so the library sees no optional callbacks. A parentOffset of 0
// means that the class names no parent.
AVClass makeClass(const char* name, int parentOffset)
{
    AVClass cls{};
    cls.class_name = name;
    cls.item_name = &contextName;
    cls.version = LIBAVUTIL_VERSION_INT;
    cls.parent_log_context_offset = parentOffset;
    return cls;
}

const AVClass parentClass = makeClass("TestParent", 0);
// The library adds this offset to the context's address and reads the parent pointer there. A null
// pointer at that place means no parent, which the tests with a single context use.
const AVClass childClass = makeClass("TestChild", offsetof(TestContext, parent));

// Uses the C format %p, the same one the library uses for addresses in its prefix, so the expected
// texts can be built at run time. The 32 bytes are ample for "0x", 16 hex digits and the end mark.
std::string pointerText(const void* p)
{
    char text[32];
    std::snprintf(text, sizeof text, "%p", p);
    return text;
}

// Loads the utility and C libraries and puts an application logger in place;
// lines are collected in the main thread.
class FFLogTest : public ::testing::Test {
protected:
    // A failed ASSERT leaves SetUp at once, with logger still null; TearDown copes with that,
    // since resetting an empty unique_ptr does nothing.
    void SetUp() override
    {
        ASSERT_TRUE(FFLoader()->LoadLibs({libAVUtil, libCRuntime})) << FFLoader()->LastError().toStdString();
        logger = std::make_unique<TFFLogger>(nullptr);
        logger->SetLogLevel(llInfo);
        logger->OnLog = TLogEvent::FromFunction([this](TObject* sender, uint32_t threadID, TLogLevel level,
                                                       const String& message) {
            // With main thread delivery off, the handler runs in whichever thread logs, so the
            // append has to be guarded.
            const std::lock_guard guard(linesLock);
            received.push_back(TLogInfo{sender, threadID, level, message});
        });
        // A line no test repeats, so that folding starts afresh.
        ff::av_log(nullptr, AV_LOG_INFO, "--- %s\n", ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Drain before clearing: anything still queued would otherwise turn up later among the
        // test's own lines.
        drain();
        received.clear();
    }

    // The logger goes while the libraries are still loaded, because its level and its lines are
    // tied to av_log.
    void TearDown() override
    {
        logger.reset();
        FFLoader()->UnloadLibs(AllLibraries);
    }

    // Call it in the main thread. It repeats until CheckSynchronize reports that nothing was run,
    // so calls queued while it works are taken too.
    static void drain()
    {
        while (CheckSynchronize()) {
        }
    }

    // Drains first, then copies only the texts. The records stay in received, so a test can go on
    // to check their levels. It takes no lock, so logging threads must have been joined before.
    std::vector<String> messages()
    {
        drain();
        std::vector<String> result;
        for (const TLogInfo& info : received)
            result.push_back(info.LogMsg);
        return result;
    }

    // Being declared first it would be destroyed last, after the vector its handler writes to; the
    // reset in TearDown keeps that from mattering.
    std::unique_ptr<TFFLogger> logger;
    std::mutex linesLock;  // for handlers run in logging threads
    std::vector<TLogInfo> received;
};

TEST(FFLogLevels, MapToAndFromTheLibraries)
{
    // Indexed by the enum's own value, so llQuiet must be 0 and the levels must follow each other
    // without gaps, 8 apart on the library's side.
    const int toAV[] = {-8, 0, 8, 16, 24, 32, 40, 48};
    for (int level = llQuiet; level <= llDebug; ++level)
        EXPECT_EQ(LogLevelToAV(static_cast<TLogLevel>(level)), toAV[level]);

    // Values between two levels go toward zero: 31 counts as 24, a warning, and -7 as 0, a panic.
    // Values beyond the ends are clamped, as -17 to llQuiet and 1000 to llDebug.
    const std::pair<int, TLogLevel> fromAV[] = {{31, llWarning}, {-7, llPanic}, {-9, llQuiet}, {56, llDebug},
                                                {-8, llQuiet},   {0, llPanic},  {32, llInfo},  {47, llVerbose},
                                                {-17, llQuiet},  {1000, llDebug}};
    for (const auto& [av, level] : fromAV)
        EXPECT_EQ(AVToLogLevel(av), level) << av;
}

TEST(FFBaseComponent, PublishesAboutAndVersion)
{
    TFFBaseComponent component(nullptr);
    EXPECT_EQ(component.Version(), QStringLiteral("2.3b"));
    EXPECT_EQ(component.ReadTimeout(), 30000);
    EXPECT_EQ(component.WriteTimeout(), 30000);
    EXPECT_TRUE(IsPublishedProp(&component, QStringLiteral("About")));
    // ReadTimeout can be read in code, as above, but is not among the properties found by name.
    EXPECT_FALSE(IsPublishedProp(&component, QStringLiteral("ReadTimeout")));
    SetStrProp(&component, QStringLiteral("About"), QStringLiteral("about text"));
    EXPECT_EQ(component.About(), QStringLiteral("about text"));
    EXPECT_EQ(GetStrProp(&component, QStringLiteral("Version")), QStringLiteral("2.3b"));
    // Version can be read by name but has no way to be written, so the attempt has to throw and
    // not pass silently.
    EXPECT_THROW(SetStrProp(&component, QStringLiteral("Version"), QStringLiteral("9")), EPropertyError);
}

TEST(FFBaseComponent, SeekFlagsPassBitForBit)
{
    EXPECT_EQ(SeekFlagsToAV({}), 0);
    EXPECT_EQ(SeekFlagsToAV({sfBackward}), AVSEEK_FLAG_BACKWARD);
    EXPECT_EQ(SeekFlagsToAV({sfByte, sfFrame}), AVSEEK_FLAG_BYTE | AVSEEK_FLAG_FRAME);
    // The four flags are the bits 1, 2, 4 and 8, which add up to 15.
    EXPECT_EQ(SeekFlagsToAV({sfBackward, sfByte, sfAny, sfFrame}), 15);
}

TEST_F(FFLogTest, OnlyOneApplicationLoggerAndTheAutomaticOneMakesWay)
{
    EXPECT_EQ(GetLogger(), logger.get());
    EXPECT_FALSE(logger->AutoCreated());
    // The constructor itself has to throw, and the failed attempt must leave the first logger
    // registered, which is checked after the block.
    try {
        TFFLogger second(nullptr);
        ADD_FAILURE() << "a second logger was created";
    } catch (const Exception& e) {
        EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Allow creating only one instance of TFFLogger.")));
    }
    EXPECT_EQ(GetLogger(), logger.get());

    // A level other than the llInfo of SetUp, so that the check on the automatic logger below
    // cannot pass by a mere default.
    logger->SetLogLevel(llVerbose);
    logger.reset();
    // With no application logger left, GetLogger creates one on demand; the second call below must
    // return that same object and not another.
    TFFLogger* automatic = GetLogger();
    ASSERT_NE(automatic, nullptr);
    EXPECT_TRUE(automatic->AutoCreated());
    EXPECT_EQ(automatic->LogLevel(), llVerbose);  // it starts at the engine's level
    EXPECT_EQ(GetLogger(), automatic);

    logger = std::make_unique<TFFLogger>(nullptr);  // frees the automatic one
    // The pointer in automatic dangles from here on and must not be used again.
    EXPECT_EQ(GetLogger(), logger.get());
    EXPECT_FALSE(logger->AutoCreated());
}

TEST_F(FFLogTest, PublishesItsLevelAndDeliveryMode)
{
    EXPECT_EQ(GetEnumProp(logger.get(), QStringLiteral("LogLevel")), QStringLiteral("llInfo"));
    SetEnumProp(logger.get(), QStringLiteral("LogLevel"), QStringLiteral("llDebug"));
    EXPECT_EQ(logger->LogLevel(), llDebug);
    // Setting the property by name has to reach the library's own level too, just as SetLogLevel
    // does.
    EXPECT_EQ(ff::av_log_get_level(), AV_LOG_DEBUG);
    EXPECT_TRUE(GetOrdProp(logger.get(), QStringLiteral("TriggerEventInMainThread")));
}

TEST_F(FFLogTest, LogFiltersByLevelAndFormatsOnlyWhatItDelivers)
{
    logger->SetLogLevel(llWarning);
    logger->Log(nullptr, llInfo, QStringLiteral("dropped"));
    // "%d" with a text argument cannot be formatted: it must not even be tried.
    EXPECT_NO_THROW(logger->LogFmt(nullptr, llVerbose, QStringLiteral("%d"), {QStringLiteral("x")}));
    logger->LogFmt(logger.get(), llError, QStringLiteral("%s=%d"), {QStringLiteral("answer"), 42});
    ASSERT_EQ(received.size(), 1u);  // in the main thread it arrives at once
    EXPECT_EQ(received[0].LogMsg, QStringLiteral("answer=42"));
    EXPECT_EQ(received[0].Sender, logger.get());
    EXPECT_EQ(received[0].LogLevel, llError);
    EXPECT_EQ(received[0].ThreadID, TThread::MainThreadID());
    // The same bad format now passes the level check, so it is really formatted and throws. This
    // shows that the silent call above was saved by filtering alone.
    EXPECT_THROW(logger->LogFmt(nullptr, llError, QStringLiteral("%d"), {QStringLiteral("x")}), EConvertError);
}

TEST_F(FFLogTest, WorkersPostTheirLinesWithoutWaitingForTheMainThread)
{
    // Written in the worker and read only after join, so it needs no lock.
    uint32_t workerID = 0;
    // Joined before the main thread runs anything: a worker that waited for
    // the main thread would never end.
    std::thread worker([&] {
        workerID = TThread::CurrentThreadID();
        logger->Log(nullptr, llInfo, QStringLiteral("from a worker"));
        ff::av_log(nullptr, AV_LOG_WARNING, "from the library\n");
    });
    worker.join();
    // Both lines are still queued here. Draining then delivers them in the order they were logged,
    // with the worker's thread ID kept although the handler runs in the main thread.
    EXPECT_TRUE(received.empty());
    drain();
    ASSERT_EQ(received.size(), 2u);
    EXPECT_EQ(received[0].LogMsg, QStringLiteral("from a worker"));
    EXPECT_EQ(received[0].ThreadID, workerID);
    EXPECT_EQ(received[1].LogMsg, QStringLiteral("from the library"));
    EXPECT_EQ(received[1].LogLevel, llWarning);
    // A library line logged without a context carries the logger itself as sender.
    EXPECT_EQ(received[1].Sender, logger.get());
    EXPECT_EQ(received[1].ThreadID, workerID);
}

TEST_F(FFLogTest, WithoutMainThreadDeliveryTheLoggingThreadRunsTheHandler)
{
    logger->SetTriggerEventInMainThread(false);
    uint32_t workerID = 0;
    std::thread worker([&] {
        workerID = TThread::CurrentThreadID();
        ff::av_log(nullptr, AV_LOG_ERROR, "direct\n");
    });
    worker.join();
    // The handler ran inside av_log, so the record exists as soon as the worker has ended.
    ASSERT_EQ(received.size(), 1u);  // before any draining
    EXPECT_EQ(received[0].ThreadID, workerID);
}

TEST_F(FFLogTest, AFreedLoggerReceivesNoQueuedLine)
{
    int calls = 0;
    logger->OnLog = TLogEvent::FromFunction([&](TObject*, uint32_t, TLogLevel, const String&) { ++calls; });
    std::thread worker([] { ff::av_log(nullptr, AV_LOG_ERROR, "late line\n"); });
    worker.join();
    // The line is queued at this point. Freeing the logger has to remove it or cut it off, or the
    // drain would call a handler whose logger is gone.
    logger.reset();
    drain();
    EXPECT_EQ(calls, 0);
}

TEST_F(FFLogTest, LinesFromFourThreadsArriveWholeAndInOrder)
{
    constexpr int threadCount = 4;
    constexpr int lineCount = 300;
    // Each thread writes just its own slot and the main thread reads after the joins, so no lock
    // is needed.
    std::array<uint32_t, threadCount> ids{};
    std::vector<std::thread> threads;
    for (int t = 0; t < threadCount; ++t) {
        // t is captured by value because the loop goes on changing it while the threads run.
        threads.emplace_back([&, t] {
            ids[t] = TThread::CurrentThreadID();
            for (int i = 0; i < lineCount; ++i) {
                // The second piece is the same in every thread: it completes
                // each thread's own line and must not be folded away.
                ff::av_log(nullptr, AV_LOG_INFO, "thread %d ", t);
                // Pieces without a line break are held back for each thread separately. With one
                // shared buffer, pieces from different threads would mix within a line.
                ff::av_log(nullptr, AV_LOG_INFO, "line %d", i);
                ff::av_log(nullptr, AV_LOG_INFO, "\n");
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    drain();

    // Serves as both count and expectation: next[t] is the number the next line of thread t must
    // carry.
    std::array<int, threadCount> next{};
    for (const TLogInfo& info : received) {
        const auto found = std::find(ids.begin(), ids.end(), info.ThreadID);
        ASSERT_NE(found, ids.end()) << info.LogMsg.toStdString();
        const int t = static_cast<int>(found - ids.begin());
        // Order is demanded only within a thread; lines of different threads may alternate in any
        // way.
        ASSERT_EQ(info.LogMsg, QStringLiteral("thread %1 line %2").arg(t).arg(next[t]));
        ++next[t];
    }
    for (int t = 0; t < threadCount; ++t)
        EXPECT_EQ(next[t], lineCount);
}

TEST_F(FFLogTest, RepeatedLinesAreFolded)
{
    // The first line passes and the other four are only counted. The count comes out when a
    // different line arrives, hence "repeated 4 times" before "another". A single repeat, as with
    // "twice", is dropped without a notice.
    for (int i = 0; i < 5; ++i)
        ff::av_log(nullptr, AV_LOG_INFO, "five times\n");
    ff::av_log(nullptr, AV_LOG_INFO, "another\n");
    for (int i = 0; i < 2; ++i)
        ff::av_log(nullptr, AV_LOG_INFO, "twice\n");
    ff::av_log(nullptr, AV_LOG_INFO, "last\n");
    EXPECT_EQ(messages(), (std::vector<String>{QStringLiteral("five times"),
                                               QStringLiteral("    Last message repeated 4 times"),
                                               QStringLiteral("another"), QStringLiteral("twice"),
                                               QStringLiteral("last")}));
}

TEST_F(FFLogTest, ALineInThreePiecesCarriesTheFirstPiecesPrefix)
{
    // The prefix is written only at the start of a line, so the second and third pieces add text
    // alone although they name the same context.
    TestContext context{&childClass, nullptr};
    ff::av_log(&context, AV_LOG_INFO, "first ");
    ff::av_log(&context, AV_LOG_INFO, "second ");
    ff::av_log(&context, AV_LOG_INFO, "third\n");
    EXPECT_EQ(messages(),
              std::vector<String>{QString::fromStdString("[TestChild @ " + pointerText(&context) + "] first second third")});
}

TEST_F(FFLogTest, AParentContextIsNamedFirst)
{
    TestContext parent{&parentClass, nullptr};
    // The library follows the offset in childClass to this parent. parentClass has offset 0, so
    // the search ends there and two prefixes result.
    TestContext child{&childClass, &parent};
    ff::av_log(&child, AV_LOG_ERROR, "failed: %d\n", -2);
    EXPECT_EQ(messages(), std::vector<String>{QString::fromStdString("[TestParent @ " + pointerText(&parent)
                                                                     + "] [TestChild @ " + pointerText(&child)
                                                                     + "] failed: -2")});
}

TEST_F(FFLogTest, ANullTextAddsNothing)
{
    TestContext context{&childClass, nullptr};
    // The null text still opens the line with the prefix but adds no characters. As the line is
    // not finished, the next piece joins it, even though that piece has no context.
    ff::av_log(&context, AV_LOG_INFO, "%s", static_cast<const char*>(nullptr));
    ff::av_log(nullptr, AV_LOG_INFO, "%s\n", "rest");
    EXPECT_EQ(messages(),
              std::vector<String>{QString::fromStdString("[TestChild @ " + pointerText(&context) + "] rest")});
}

TEST_F(FFLogTest, LongMessagesArriveWhole)
{
    const std::string payload(10 * 1024, 'x');
    TestContext context{&childClass, nullptr};
    // The "|7" behind 10240 characters shows that neither the end of the text nor the later
    // argument is lost.
    ff::av_log(&context, AV_LOG_INFO, "%s|%d\n", payload.c_str(), 7);
    const std::vector<String> lines = messages();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], QString::fromStdString("[TestChild @ " + pointerText(&context) + "] " + payload + "|7"));
}

TEST_F(FFLogTest, LibraryTextIsReadAsUtf8)
{
    // The literal is split because "b" is a hex digit: written in one piece, the escape would run
    // on into the file name.
    ff::av_log(nullptr, AV_LOG_INFO, "file %s\n", "\xC3\x9C" "ber.mp4");
    // A character split over two pieces is decoded once the line is whole.
    ff::av_log(nullptr, AV_LOG_INFO, "\xC3");
    ff::av_log(nullptr, AV_LOG_INFO, "\xA9t\xC3\xA9\n");
    // The byte FF occurs in no UTF-8 sequence, so it becomes the replacement character while the
    // text around it stays.
    ff::av_log(nullptr, AV_LOG_INFO, "bad \xFF byte\n");
    EXPECT_EQ(messages(), (std::vector<String>{QStringLiteral("file \u00DCber.mp4"), QStringLiteral("\u00E9t\u00E9"),
                                               QStringLiteral("bad \uFFFD byte")}));
}

TEST_F(FFLogTest, TheLevelDecidesWhatTheCallBackPasses)
{
    ff::av_log(nullptr, AV_LOG_DEBUG, "debug hidden\n");
    logger->SetLogLevel(llDebug);
    ff::av_log(nullptr, AV_LOG_DEBUG, "debug shown\n");
    // A line passes when its level is not above the set one. At llQuiet, which is -8, a panic at 0
    // is held back, while a line logged at -8 itself still comes through.
    logger->SetLogLevel(llQuiet);
    ff::av_log(nullptr, AV_LOG_PANIC, "panic hidden\n");
    ff::av_log(nullptr, AV_LOG_QUIET, "quiet shown\n");
    drain();
    ASSERT_EQ(messages(), (std::vector<String>{QStringLiteral("debug shown"), QStringLiteral("quiet shown")}));
    EXPECT_EQ(received[0].LogLevel, llDebug);
    EXPECT_EQ(received[1].LogLevel, llQuiet);
}

TEST_F(FFLogTest, OpeningAMissingFileLogsAPrefixedLine)
{
    // SetUp does not load the format library. TearDown unloads all of them, so this needs no
    // counterpart here.
    ASSERT_TRUE(FFLoader()->LoadLibs({libAVFormat})) << FFLoader()->LastError().toStdString();
    logger->SetLogLevel(llDebug);
    AVFormatContext* context = nullptr;
    const int result = ff::avformat_open_input(&context, "/nonexistent/\xC3\x9C" "ber.mp4", nullptr, nullptr);
    EXPECT_EQ(result, AVERROR(ENOENT));
    // The call allocates a context of its own, frees it on failure and leaves the pointer null, so
    // there is nothing to release.
    EXPECT_EQ(context, nullptr);
    // The prefix names the context by its item name, which is "NULL" for a
    // container context whose format is not known yet.
    const QRegularExpression expected(
        QStringLiteral("^\\[NULL @ 0x[0-9a-f]+\\] Opening '/nonexistent/\u00DCber.mp4' for reading$"));
    const std::vector<String> lines = messages();
    // The library may log other lines during the call, so it is enough that one of them matches.
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const String& line) { return expected.match(line).hasMatch(); }))
        << (lines.empty() ? std::string("no lines") : lines.front().toStdString() + " ... " + lines.back().toStdString());
}

}  // namespace
