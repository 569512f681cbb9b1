/*
 * Runs the TThread class through starting, waiting, terminating, priorities and the calls that
 * workers hand to the main thread. The test body is itself the main thread and plays the part of
 * an event loop: calls posted by a worker run when it calls CheckSynchronize or waits in WaitFor,
 * not while it blocks on an event or joins a std::thread. A typical test wraps a lambda in a
 * TTestThread, starts it, and reads the captured locals after WaitFor. The call queue, the
 * exception handler and the wake hook are shared by the whole process, so what one test leaves in
 * them would reach the next.
 */
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <functional>
#include <memory>
#include <stdexcept>
#include <thread>
#include <utility>
#include <vector>

#include "platform/rtl/SyncObjs.h"
#include "platform/rtl/Thread.h"

namespace {

// A thread whose body is given by the test; it stops itself in its own
// destructor, as classes derived from TThread must.
class TTestThread : public TThread {
public:
    using TBody = std::function<void(TTestThread& self)>;

    // By default nothing runs until Start, so a test can set handlers or a priority first. With
    // false, the thread may run only once FBody has been filled in, after the base constructor;
    // the test for that case therefore creates the object through makeThread.
    explicit TTestThread(TBody body, bool CreateSuspended = true)
        : TThread(CreateSuspended), FBody(std::move(body))
    {
    }
    ~TTestThread() override
    {
        // Execute calls FBody, which is destroyed before ~TThread runs, so the thread has to be
        // joined here. A thread that was never started passes straight through, because WaitFor
        // then returns at once.
        Terminate();
        WaitFor();
    }

    using TThread::Queue;
    using TThread::SetReturnValue;
    using TThread::Synchronize;

protected:
    void Execute() override { FBody(*this); }

private:
    TBody FBody;
};

bool onMainThread()
{
    return TThread::CurrentThreadID() == TThread::MainThreadID();
}

int currentNice()
{
    errno = 0;
    // On Linux PRIO_PROCESS with a thread id reads the niceness of that single thread, so a worker
    // sees its own value and not that of the main thread.
    return getpriority(PRIO_PROCESS, static_cast<id_t>(TThread::CurrentThreadID()));
}

// Installs an application exception handler for one test.
class HandlerScope {
public:
    // The handler keeps a reference to the vector, so the vector must be declared before the scope
    // object and outlive it.
    explicit HandlerScope(std::vector<String>& seen)
    {
        SetApplicationExceptionHandler([&seen](const Exception& E) { seen.push_back(E.Message()); });
    }
    // An empty function removes the handler; otherwise a later failure would write into a vector
    // that no longer exists.
    ~HandlerScope() { SetApplicationExceptionHandler({}); }
};

}  // namespace

TEST(Thread, IdsOfMainAndWorker)
{
    ASSERT_NE(TThread::MainThreadID(), 0u);
    EXPECT_TRUE(onMainThread());

    std::atomic<uint32_t> seenInside{0};
    TTestThread thread([&](TTestThread&) { seenInside = TThread::CurrentThreadID(); });
    // Zero stands for a thread that has not been started.
    EXPECT_EQ(thread.ThreadID(), 0u);
    thread.Start();
    // Read directly after Start without any wait, so the id must be in place by the time Start
    // returns, whether or not the body has begun.
    const uint32_t id = thread.ThreadID();
    EXPECT_NE(id, 0u);
    thread.WaitFor();
    EXPECT_EQ(seenInside.load(), id);
    EXPECT_NE(id, TThread::MainThreadID());
}

TEST(Thread, StartRulesAndReturnValue)
{
    // Created suspended: nothing runs until Start.
    std::atomic<int> runs{0};
    TTestThread suspended([&](TTestThread& self) {
        ++runs;
        self.SetReturnValue(7);
    });
    EXPECT_EQ(suspended.WaitFor(), 0);  // never started: returns at once
    EXPECT_EQ(runs.load(), 0);
    suspended.Start();
    EXPECT_EQ(suspended.WaitFor(), 7);
    EXPECT_TRUE(suspended.Finished());
    // A thread object can be run once only. The refused second Start must not run the body again
    // either, which is why the count is still 1 below.
    EXPECT_THROW(suspended.Start(), EThread);
    EXPECT_EQ(runs.load(), 1);

    // Not suspended: starts once the object is complete.
    auto running = makeThread<TTestThread>([&](TTestThread& self) { self.SetReturnValue(++runs); }, false);
    EXPECT_TRUE(running->Started());
    // The body raises the counter from 1 to 2 and returns the new value, so 2 shows that it ran
    // exactly once.
    EXPECT_EQ(running->WaitFor(), 2);
    EXPECT_THROW(running->Start(), EThread);

    // A thread terminated before it starts never enters Execute.
    TTestThread terminated([&](TTestThread&) { ++runs; });
    terminated.Terminate();
    terminated.Start();
    terminated.WaitFor();
    EXPECT_TRUE(terminated.Finished());
    // Entering the third body would have made this 3.
    EXPECT_EQ(runs.load(), 2);
}

TEST(Thread, SynchronizeFromEightThreadsRunsOnMainInOrder)
{
    constexpr int threadCount = 8;
    constexpr int callCount = 50;
    std::vector<std::vector<int>> calls(threadCount);  // touched only by the main thread
    // A plain int is enough because it is changed only inside synchronized calls, which are
    // expected to run one after another on the main thread.
    int offMain = 0;

    std::vector<std::unique_ptr<TTestThread>> threads;
    for (int t = 0; t < threadCount; ++t) {
        // The index is captured by value: the threads start after this loop has ended, when a
        // reference to it would dangle.
        threads.push_back(std::make_unique<TTestThread>([&, t](TTestThread& self) {
            for (int i = 0; i < callCount; ++i)
                self.Synchronize([&, t, i] {
                    if (!onMainThread())
                        ++offMain;
                    // Each worker waits for one call to finish before it makes the next, so its
                    // own numbers arrive as 0 to 49. How the eight workers interleave is left open
                    // and is not checked.
                    calls[t].push_back(i);
                });
        }));
    }
    for (auto& thread : threads)
        thread->Start();

    auto allFinished = [&] {
        for (auto& thread : threads)
            if (!thread->Finished())
                return false;
        return true;
    };
    // The main thread has to keep serving calls here, since a worker stays blocked in Synchronize
    // until its call has run.
    while (!allFinished())
        CheckSynchronize(10);
    for (auto& thread : threads)
        thread->WaitFor();

    EXPECT_EQ(offMain, 0);
    std::vector<int> expected;
    for (int i = 0; i < callCount; ++i)
        expected.push_back(i);
    for (int t = 0; t < threadCount; ++t)
        EXPECT_EQ(calls[t], expected) << "thread " << t;
    // False means that nothing was left to run: all 400 calls were used up.
    EXPECT_FALSE(CheckSynchronize());
}

// Both sides wait for each other here: the main thread for the worker's end, the worker for each
// of its 20 calls. It can finish only because WaitFor serves the queue while it waits.
TEST(Thread, MainWaitingForWorkerKeepsRunningItsCalls)
{
    int ran = 0;
    TTestThread thread([&](TTestThread& self) {
        for (int i = 0; i < 20; ++i)
            self.Synchronize([&] { ++ran; });
        self.SetReturnValue(42);
    });
    thread.Start();
    EXPECT_EQ(thread.WaitFor(), 42);
    EXPECT_EQ(ran, 20);
}

TEST(Thread, WaitForFromSeveralOtherThreads)
{
    // Holds the worker back so that the waiters can arrive before it ends. Their arrival is not
    // enforced, so waiting on a finished thread must give 5 as well.
    TEvent release;
    TTestThread thread([&](TTestThread& self) {
        release.WaitFor(INFINITE);
        self.SetReturnValue(5);
    });
    thread.Start();
    // Each waiter writes only its own element, so no lock is needed; a value of -1 would mark one
    // that never got its result.
    std::vector<int> results(3, -1);
    std::vector<std::thread> waiters;
    for (int i = 0; i < 3; ++i)
        waiters.emplace_back([&, i] { results[i] = thread.WaitFor(); });
    release.SetEvent();
    for (auto& waiter : waiters)
        waiter.join();
    EXPECT_EQ(results, std::vector<int>({5, 5, 5}));
}

TEST(Thread, QueuedCallsRunLaterInOrder)
{
    std::vector<int> order;
    TEvent queued;
    TTestThread thread([&](TTestThread& self) {
        for (int i = 0; i < 100; ++i)
            self.Queue([&, i] { order.push_back(i); });
        queued.SetEvent();
    });
    thread.Start();
    // Waits on the event and not on the thread: WaitFor in the main thread would run the queued
    // calls, and the check for an empty list would fail.
    ASSERT_EQ(queued.WaitFor(INFINITE), wrSignaled);
    EXPECT_TRUE(order.empty());

    // A single call empties the whole queue and returns true because it ran something; the second
    // one below finds nothing.
    EXPECT_TRUE(CheckSynchronize());
    ASSERT_EQ(order.size(), 100u);
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(order[i], i);
    EXPECT_FALSE(CheckSynchronize());
    thread.WaitFor();
}

// Here the caller is the thread that would serve the queue, so a posted Synchronize would wait for
// itself forever. Both kinds of call run before they return and leave nothing queued. The null
// argument means that no TThread owns the call.
TEST(Thread, CallsFromTheMainThreadRunAtOnce)
{
    int ran = 0;
    TThread::Synchronize(nullptr, [&] { ++ran; });
    EXPECT_EQ(ran, 1);
    TThread::Queue(nullptr, [&] { ++ran; });
    EXPECT_EQ(ran, 2);
    EXPECT_FALSE(CheckSynchronize());
}

TEST(Thread, SynchronizeFromAPlainThread)
{
    bool onMain = false;
    std::atomic<bool> done{false};
    std::thread plain([&] {
        TThread::Synchronize(nullptr, [&] { onMain = onMainThread(); });
        done = true;
    });
    // The loop must come before join, which does not serve the queue and would leave the plain
    // thread stuck in Synchronize.
    while (!done)
        CheckSynchronize(10);
    plain.join();
    EXPECT_TRUE(onMain);
}

TEST(Thread, ExceptionInSynchronizedCallReachesTheWorker)
{
    String caught;
    bool keptItsClass = false;
    int afterwards = 0;
    TTestThread thread([&](TTestThread& self) {
        try {
            // Thrown on the main thread, the exception is passed back and raised again in the
            // worker from this very call, with its class intact.
            self.Synchronize([] { throw EConvertError(QStringLiteral("bad value")); });
        } catch (const EConvertError& E) {
            keptItsClass = true;
            caught = E.Message();
        }
        self.Synchronize([&] { ++afterwards; });
    });
    thread.Start();
    EXPECT_EQ(thread.WaitFor(), 0);
    EXPECT_TRUE(keptItsClass);
    EXPECT_EQ(caught, QStringLiteral("bad value"));
    EXPECT_EQ(afterwards, 1);
    // The body handled the exception itself, so nothing escaped Execute and nothing was recorded.
    EXPECT_FALSE(thread.FatalException());
}

TEST(Thread, ExceptionInQueuedCallGoesToTheApplication)
{
    std::vector<String> seen;
    const HandlerScope scope(seen);
    std::vector<int> order;
    TTestThread thread([&](TTestThread& self) {
        self.Queue([&] { order.push_back(1); });
        // Nobody waits for a queued call, so its exception has no caller to return to and goes to
        // the application handler. The calls behind it must still run, hence 1 and 3 below.
        self.Queue([] { throw EListError(QStringLiteral("queued failure")); });
        self.Queue([&] { order.push_back(3); });
    });
    thread.Start();
    thread.WaitFor();
    // WaitFor may already have run some or all of the calls; this picks up any that are left.
    CheckSynchronize();
    EXPECT_EQ(seen, std::vector<String>({QStringLiteral("queued failure")}));
    EXPECT_EQ(order, std::vector<int>({1, 3}));
}

TEST(Thread, ExceptionInExecuteIsKept)
{
    struct Case {
        const char* name;
        std::function<void()> raise;
        QString message;
    };
    // Three kinds of throw: a library exception gives its message, a standard one its what() text,
    // and a value that is no exception at all gives a fixed text.
    const std::vector<Case> cases = {
        {"Exception", [] { throw EListError(QStringLiteral("list broke")); }, QStringLiteral("list broke")},
        {"std", [] { throw std::runtime_error("runtime broke"); }, QStringLiteral("runtime broke")},
        {"other", [] { throw 42; }, QStringLiteral("Unknown exception")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TTestThread thread([&](TTestThread& self) {
            self.SetReturnValue(3);
            c.raise();
        });
        thread.Start();
        // The return value set before the throw survives it.
        EXPECT_EQ(thread.WaitFor(), 3);
        EXPECT_TRUE(thread.Finished());
        ASSERT_TRUE(thread.FatalException());
        EXPECT_EQ(thread.FatalExceptionMessage(), c.message);
    }

    TTestThread thread([](TTestThread&) { throw EListError(QStringLiteral("typed")); });
    thread.Start();
    thread.WaitFor();
    // The exception object itself is kept, not just its message, so throwing it again gives the
    // original class.
    EXPECT_THROW(std::rethrow_exception(thread.FatalException()), EListError);
}

TEST(Thread, OnTerminateRunsOnTheMainThreadAfterExecute)
{
    std::atomic<bool> executeDone{false};
    TTestThread thread([&](TTestThread&) {
        std::this_thread::yield();
        executeDone = true;
    });
    TObject* sender = nullptr;
    bool onMain = false;
    bool afterExecute = false;
    bool finished = false;
    int calls = 0;
    // The handler runs inside WaitFor on the main thread, so it can fill plain locals. Finished
    // must already be true when it is called.
    thread.OnTerminate = TNotifyEvent::FromFunction([&](TObject* Sender) {
        ++calls;
        sender = Sender;
        onMain = onMainThread();
        afterExecute = executeDone;
        finished = thread.Finished();
    });
    thread.Start();
    thread.WaitFor();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(sender, &thread);
    EXPECT_TRUE(onMain);
    EXPECT_TRUE(afterExecute);
    EXPECT_TRUE(finished);
}

TEST(Thread, OnTerminateFailureGoesToTheApplication)
{
    std::vector<String> seen;
    const HandlerScope scope(seen);
    TTestThread thread([](TTestThread&) {});
    thread.OnTerminate = TNotifyEvent::FromFunction([](TObject*) { throw EListError(QStringLiteral("handler broke")); });
    thread.Start();
    thread.WaitFor();
    EXPECT_EQ(seen, std::vector<String>({QStringLiteral("handler broke")}));
    // Only exceptions that leave Execute are recorded as fatal; one from the handler is reported
    // to the application instead.
    EXPECT_FALSE(thread.FatalException());
}

TEST(Thread, PrioritySetBeforeStartAppliesBeforeExecute)
{
    struct Case {
        TThreadPriority priority;
        int nice;
    };
    const int base = currentNice();
    for (const Case c : {Case{tpIdle, 19}, Case{tpLowest, 10}, Case{tpLower, 5}}) {
        SCOPED_TRACE(c.nice);
        // Outside the niceness range of -20 to 19, so it shows if the body never ran.
        std::atomic<int> seen{-100};
        TTestThread thread([&](TTestThread&) { seen = currentNice(); });
        thread.SetPriority(c.priority);
        thread.Start();
        thread.WaitFor();
        // For example, under a base niceness of 12 an unprivileged process asking for tpLower (5)
        // stays at 12, while tpIdle still gives 19.
        EXPECT_EQ(thread.Priority(), c.priority);
        // Only a privileged process may go below the niceness it runs at
        // (the suite may itself run under nice).
        EXPECT_EQ(seen.load(), geteuid() == 0 ? c.nice : std::max(base, c.nice));
    }
}

TEST(Thread, PriorityOfARunningThread)
{
    // Waited on twice with no reset in between, so it must clear itself after each successful
    // wait; otherwise the second reading could be taken before the raise.
    TEvent changed(false, false);
    TEvent measured(false, false);
    std::atomic<int> niceAfterLowering{-100};
    std::atomic<int> niceAfterRaising{-100};
    TTestThread thread([&](TTestThread&) {
        changed.WaitFor(INFINITE);
        niceAfterLowering = currentNice();
        measured.SetEvent();
        changed.WaitFor(INFINITE);
        niceAfterRaising = currentNice();
    });
    thread.Start();
    EXPECT_EQ(thread.Priority(), tpNormal);

    thread.SetPriority(tpLowest);
    changed.SetEvent();
    // The first reading has to be finished before the priority changes again.
    measured.WaitFor(INFINITE);
    EXPECT_EQ(thread.Priority(), tpLowest);

    // Without privileges the raise fails; the value is kept all the same.
    thread.SetPriority(tpTimeCritical);
    changed.SetEvent();
    thread.WaitFor();
    EXPECT_EQ(thread.Priority(), tpTimeCritical);
    // Compared with the main thread's own niceness, which the worker started from: 10 normally, or
    // 15 if the tests run at 15.
    EXPECT_EQ(niceAfterLowering.load(), std::max(currentNice(), 10));
    EXPECT_TRUE(niceAfterRaising.load() == -15 || niceAfterRaising.load() == niceAfterLowering.load())
        << niceAfterRaising.load();
}

TEST(Thread, RemoveQueuedEventsDropsOnlyThatThreadsCalls)
{
    std::vector<int> ran;
    TEvent queued;
    TTestThread dropped([&](TTestThread& self) {
        for (int i = 0; i < 3; ++i)
            self.Queue([&] { ran.push_back(1); });
        queued.SetEvent();
    });
    dropped.Start();
    // The event shows that the calls are posted without running them, as WaitFor on the main
    // thread would.
    queued.WaitFor(INFINITE);
    // The second thread reuses this event; left set, it would let the next wait through before
    // that thread had posted its call.
    queued.ResetEvent();
    TTestThread kept([&](TTestThread& self) {
        self.Queue([&] { ran.push_back(2); });
        queued.SetEvent();
    });
    kept.Start();
    queued.WaitFor(INFINITE);

    TThread::RemoveQueuedEvents(&dropped);
    EXPECT_TRUE(CheckSynchronize());
    EXPECT_EQ(ran, std::vector<int>({2}));
}

TEST(Thread, DestroyingATrackedThreadDropsItsQueuedCalls)
{
    int ran = 0;
    {
        TTestThread thread([&](TTestThread& self) { self.Queue([&] { ++ran; }); });
        thread.Start();
        // WaitFor outside the main thread does not run the queue.
        std::thread([&] { thread.WaitFor(); }).join();
    }
    // The call was still queued when the thread object died, so false shows that the destructor
    // took it out.
    EXPECT_FALSE(CheckSynchronize());
    EXPECT_EQ(ran, 0);
}

namespace {
// Relies on ~TThread alone to stop it: Execute only reads Terminated().
class TLoopThread : public TThread {
public:
    explicit TLoopThread(TEvent& started) : TThread(true), FStarted(started) {}

protected:
    void Execute() override
    {
        FStarted.SetEvent();
        while (!Terminated())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }

private:
    // Not owned: the event must outlive the thread, which is why the test declares it first.
    TEvent& FStarted;
};
}  // namespace

TEST(Thread, BaseDestructorStopsARunningThread)
{
    TEvent started;
    auto thread = std::make_unique<TLoopThread>(started);
    thread->Start();
    // Makes sure that Execute has been entered; destroying a thread that is not yet running would
    // not test the loop.
    ASSERT_EQ(started.WaitFor(INFINITE), wrSignaled);
    thread.reset();  // would hang if ~TThread did not terminate and join
    SUCCEED();
}

TEST(Thread, CheckSynchronizeOnlyInTheMainThread)
{
    bool raised = false;
    std::thread([&] {
        // Caught inside the lambda because an exception that leaves a std::thread function ends
        // the whole process.
        try {
            CheckSynchronize();
        } catch (const EThread&) {
            raised = true;
        }
    }).join();
    EXPECT_TRUE(raised);
}

// One wake serves the calls posted before the main thread serves the queue;
// a call posted after that wakes it again.
TEST(Thread, WakeHookRunsOnceUntilTheQueueIsServed)
{
    // Atomic because the hook runs on the posting thread, while the main thread sits in join.
    std::atomic<int> wakes{0};
    SetWakeMainThread([&] { ++wakes; });
    int ran = 0;
    // Posted by a thread the main thread does not wait on: nothing serves
    // the queue meanwhile.
    const auto post = [&](int calls) {
        std::thread([&, calls] {
            for (int i = 0; i < calls; ++i)
                TThread::Queue(nullptr, [&] { ++ran; });
        }).join();
    };
    // The first of the three calls wakes the main thread, and the other two find a wake already
    // pending.
    post(3);
    EXPECT_EQ(wakes.load(), 1);
    EXPECT_EQ(ran, 0);
    CheckSynchronize();
    EXPECT_EQ(ran, 3);
    post(2);
    EXPECT_EQ(wakes.load(), 2);
    // The hook refers to a local counter and must be removed before the test returns.
    SetWakeMainThread({});
    CheckSynchronize();
    EXPECT_EQ(ran, 5);
}
