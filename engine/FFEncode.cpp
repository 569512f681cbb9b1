// The encoder component: its tasks, the run that starts them, and the one
// queue through which every event reaches the application.
#include "engine/FFEncode.h"

#include <QDir>
#include <QFileInfo>

#include <sched.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <deque>
#include <functional>
#include <thread>
#include <utility>

#include "engine/FFLoad.h"
#include "platform/graphics/Bitmap.h"
#include "platform/rtl/Exception.h"

using namespace FFEncodeConsts;

// Every delivery of an encoder, in the order it was posted. One thread
// delivers at a time and handlers never overlap; a delivery posted while one
// runs waits for the next turn of the loop. Once the encoder is gone the
// queue drops what is left, which is how queued deliveries outlive nothing.
class TEncoderEvents {
public:
    ~TEncoderEvents() { StopWorker(); }

    void Push(std::function<void()> delivery)
    {
        const std::lock_guard guard(FLock);
        if (FAlive)
            FItems.push_back(std::move(delivery));
    }

    // Delivers what is queued, and what is pushed meanwhile. Given a budget,
    // it stops once the budget is spent (after one delivery at least) and
    // tells whether deliveries are left for another turn.
    bool Pump(std::chrono::steady_clock::duration budget = std::chrono::steady_clock::duration::max())
    {
        const auto start = std::chrono::steady_clock::now();
        std::unique_lock lock(FLock);
        if (FDelivering)  // a handler's own wait, or another thread already delivering
            return false;
        FDelivering = true;
        FDeliveringThread = std::this_thread::get_id();
        while (FAlive && !FItems.empty()) {
            std::function<void()> delivery = std::move(FItems.front());
            FItems.pop_front();
            lock.unlock();
            SafeCall(delivery);
            delivery = nullptr;
            const bool spent = std::chrono::steady_clock::now() - start >= budget;
            lock.lock();
            if (spent)
                break;
        }
        FDelivering = false;
        FDeliveringThread = std::thread::id();
        return FAlive && !FItems.empty();
    }

    // The main thread's turn: one at a time is waiting in its queue, however
    // many deliveries are pushed before it comes. Claim says whether the
    // caller is to queue one; a turn gives its claim up as it starts.
    bool ClaimMainTurn()
    {
        const std::lock_guard guard(FLock);
        return !std::exchange(FMainTurnQueued, true);
    }
    void StartMainTurn()
    {
        const std::lock_guard guard(FLock);
        FMainTurnQueued = false;
    }

    // Whether a handler delivered by this thread is running (and waiting):
    // nothing more is delivered here until it returns.
    bool DeliveringHere() const
    {
        const std::lock_guard guard(FLock);
        return FDelivering && FDeliveringThread == std::this_thread::get_id();
    }

    void Kill()
    {
        std::deque<std::function<void()>> dropped;
        const std::lock_guard guard(FLock);
        FAlive = false;
        dropped.swap(FItems);
    }

    // The worker that delivers when events are not for the main thread.
    void SignalWorker()
    {
        const std::lock_guard guard(FLock);
        if (!FAlive || FStop)
            return;
        if (!FWorker.joinable())
            FWorker = std::thread([this] { workerLoop(); });
        FSignalled = true;
        FWake.notify_one();
    }

    void StopWorker()
    {
        {
            const std::lock_guard guard(FLock);
            FStop = true;
            FWake.notify_one();
        }
        if (FWorker.joinable() && FWorker.get_id() != std::this_thread::get_id())
            FWorker.join();
    }

private:
    void workerLoop()
    {
        std::unique_lock lock(FLock);
        for (;;) {
            FWake.wait(lock, [this] { return FStop || FSignalled; });
            if (FStop)
                return;
            FSignalled = false;
            lock.unlock();
            Pump();
            lock.lock();
        }
    }

    mutable std::mutex FLock;
    std::condition_variable FWake;
    std::deque<std::function<void()>> FItems;
    bool FDelivering = false;
    bool FMainTurnQueued = false;
    std::thread::id FDeliveringThread;  // the thread delivering, while FDelivering
    bool FAlive = true;
    bool FStop = false;
    bool FSignalled = false;
    std::thread FWorker;
};

namespace {

bool inMainThread()
{
    return TThread::CurrentThreadID() == TThread::MainThreadID();
}

// Set while this thread holds the run lock for Stop: the records it causes
// are handed over once the lock is released.
thread_local int deferDispatch = 0;

// The main thread delivers for this long on one turn of its event loop and
// leaves the rest for the next turns, so that a run whose tasks end faster
// than their records are handled never holds the window: it paints and
// answers the user in between. On a busy machine the main thread gets a
// share of a core, and a slice takes several times as long on the clock.
constexpr std::chrono::milliseconds mainThreadSlice{4};

void pumpInMainThread(const std::weak_ptr<TEncoderEvents>& events)
{
    auto alive = events.lock();
    if (!alive)
        return;
    alive->StartMainTurn();
    if (alive->Pump(mainThreadSlice) && alive->ClaimMainTurn())
        TThread::ForceQueue(nullptr, [events] { pumpInMainThread(events); });
}

}  // namespace

// ---- option records ------------------------------------------------------------

void InitInputOptions(TInputOptions& options)
{
    options = TInputOptions{};
}

void InitOutputOptions(TOutputOptions& options)
{
    options = TOutputOptions{};
}

// ---- TFFmpeg --------------------------------------------------------------------

TFFmpeg::TFFmpeg(TCustomEncoder* encoder) : FEncoder(encoder) {}

TFFmpeg::TFFmpeg(TCustomEncoder* encoder, TOpenedLater later) : TCustomFFmpeg(later), FEncoder(encoder) {}

TFFmpeg::~TFFmpeg()
{
    // The thread may be inside a call-back: it ends before they go.
    Stop(false);
    JoinThread();
    OnAudioHook = nullptr;
    OnVideoInputHook = nullptr;
    OnVideoOutputHook = nullptr;
    OnFrameInputHook = nullptr;
    OnFrameOutputHook = nullptr;
    OnPreviewBitmap = nullptr;
    OnProgress = nullptr;
    OnTerminate = nullptr;
    OnBeforeFindStreamInfo = nullptr;
}

TFFDecoder* TFFmpeg::InputDecoder(int index)
{
    if (index < 0)
        return nullptr;
    if (size_t(index) >= FInputDecoders.size())
        FInputDecoders.resize(size_t(index) + 1);
    auto& slot = FInputDecoders[size_t(index)];
    if (!slot)
        slot = std::make_unique<TFFDecoder>(nullptr);
    return slot.get();
}

void TFFmpeg::SetInputOptions(int index, const TInputOptions* options)
{
    if (size_t(index) >= FInputOptions.size())
        FInputOptions.resize(size_t(index) + 1);
    auto& slot = FInputOptions[size_t(index)];
    if (options) {
        if (!slot)
            slot = std::make_unique<TInputOptions>();
        *slot = *options;
    } else if (slot) {
        InitInputOptions(*slot);
    }
}

void TFFmpeg::SetOutputOptions(int index, const TOutputOptions* options)
{
    if (size_t(index) >= FOutputOptions.size())
        FOutputOptions.resize(size_t(index) + 1);
    auto& slot = FOutputOptions[size_t(index)];
    if (options) {
        if (!slot)
            slot = std::make_unique<TOutputOptions>();
        *slot = *options;
    } else if (slot) {
        InitOutputOptions(*slot);
    }
}

const TInputOptions* TFFmpeg::InputOptions(int index) const
{
    return index >= 0 && size_t(index) < FInputOptions.size() ? FInputOptions[size_t(index)].get() : nullptr;
}

const TOutputOptions* TFFmpeg::OutputOptions(int index) const
{
    return index >= 0 && size_t(index) < FOutputOptions.size() ? FOutputOptions[size_t(index)].get() : nullptr;
}

const TOutputPlacement* TFFmpeg::outputPlacement(int index) const
{
    const TOutputOptions* options = OutputOptions(index);
    return options ? &options->Placement : nullptr;
}

bool TFFmpeg::outputNameTaken(const String& fileName) const
{
    return FEncoder && FEncoder->OutputNameTaken(this, fileName);
}

// ---- TFFmpegList ----------------------------------------------------------------

TFFmpegList::~TFFmpegList()
{
    Clear();
}

int TFFmpegList::Add(std::unique_ptr<TFFmpeg> task)
{
    task->FListIndex = int(FItems.size());
    FItems.push_back(std::move(task));
    return int(FItems.size()) - 1;
}

void TFFmpegList::Clear()
{
    // Tasks are freed before the list forgets them, as the list always did.
    std::vector<std::unique_ptr<TFFmpeg>> items = Take();
    items.clear();
}

void TFFmpegList::Delete(int index)
{
    Items(index);
    std::unique_ptr<TFFmpeg> task = std::move(FItems[size_t(index)]);
    FItems.erase(FItems.begin() + index);
    for (size_t i = size_t(index); i < FItems.size(); ++i)
        FItems[i]->FListIndex = int(i);
}

TFFmpeg* TFFmpegList::Items(int index) const
{
    if (index < 0 || size_t(index) >= FItems.size())
        throw EListError(LoadResString(RtlConsts::SListIndexError), {index});
    return FItems[size_t(index)].get();
}

int TFFmpegList::IndexOf(const TObject* task) const
{
    if (const auto* ffmpeg = dynamic_cast<const TFFmpeg*>(task)) {
        const int at = ffmpeg->FListIndex;
        if (at >= 0 && size_t(at) < FItems.size() && FItems[size_t(at)].get() == ffmpeg)
            return at;
    }
    for (size_t i = 0; i < FItems.size(); ++i)
        if (FItems[i].get() == task)
            return int(i);
    return -1;
}

void TFFmpegList::PauseAll()
{
    for (auto& task : FItems)
        task->Pause();
}

void TFFmpegList::ResumeAll()
{
    for (auto& task : FItems)
        task->Resume();
}

void TFFmpegList::TerminateAll(bool wait)
{
    for (auto& task : FItems)
        task->Terminate(false);
    if (wait)
        for (auto& task : FItems)
            task->WaitForThread();
}

void TFFmpegList::SetPreviewAll(bool on)
{
    for (auto& task : FItems)
        task->SetPreviewFlags(uint8_t((task->PreviewFlags() & ~1u) | (on ? 1u : 0u)));
}

void TFFmpegList::SetPreviewBitmapAll(bool on)
{
    for (auto& task : FItems)
        task->SetPreviewFlags(uint8_t((task->PreviewFlags() & ~2u) | (on ? 2u : 0u)));
}

std::vector<std::unique_ptr<TFFmpeg>> TFFmpegList::Take()
{
    std::vector<std::unique_ptr<TFFmpeg>> items;
    items.swap(FItems);
    return items;
}

// ---- TCustomEncoder: building -------------------------------------------------

TCustomEncoder::TCustomEncoder(TComponent* AOwner)
    : TFFBaseComponent(AOwner), FDecoder(std::make_unique<TFFDecoder>(nullptr)),
      FEvents(std::make_shared<TEncoderEvents>())
{
}

TCustomEncoder::~TCustomEncoder()
{
    // Nothing queued reaches a handler from here on.
    FEvents->Kill();
    std::vector<std::unique_ptr<TFFmpeg>> tasks;
    std::thread freeing;
    {
        const std::lock_guard guard(FRunLock);
        freeing = std::move(FFreeing);
        FRemaining = 0;
        FBuilding = nullptr;
        FUnjoined.clear();
        tasks = FTasks.Take();
        for (auto& task : FGraveyard)
            tasks.push_back(std::move(task));
        FGraveyard.clear();
    }
    // The tasks never wait for this thread, so they end once told to; every
    // task is told before the first is joined.
    for (auto& task : tasks)
        task->Stop(false);
    tasks.clear();
    // The tasks of earlier runs are all freed before the encoder goes.
    if (freeing.joinable())
        freeing.join();
    FEvents->StopWorker();
    // No other thread calls a handler now. A hook handler still running
    // would hold its lock until it returns.
    for (std::mutex* lock : {&FAudioHookLock, &FVideoHookLock, &FFrameHookLock, &FBeforeFindStreamInfoLock})
        const std::lock_guard guard(*lock);
    OnAudioHook = nullptr;
    OnVideoInputHook = nullptr;
    OnVideoOutputHook = nullptr;
    OnFrameInputHook = nullptr;
    OnFrameOutputHook = nullptr;
    OnPreviewBitmap = nullptr;
    OnProgress = nullptr;
    OnTerminate = nullptr;
}

bool TCustomEncoder::LoadAVLibs(const String& libraryFolder)
{
    FFLoader()->SetLibraryPath(libraryFolder);
    const bool ok = FFLoader()->LoadLibs(EncoderLibraries);
    if (!ok)
        FLastError = FFLoader()->LastError();
    return ok;
}

void TCustomEncoder::UnloadAVLibs()
{
    // A task's thread still calls the libraries after its end is reported,
    // and the final record may be handled before it returns: the libraries
    // go once every ended task has left its thread. The join is outside the
    // run lock, which a thread reporting its end takes.
    // Cleared tasks free their contexts through the libraries as well.
    std::vector<TFFmpeg*> ended;
    std::thread freeing;
    {
        const std::lock_guard guard(FRunLock);
        freeing = std::move(FFreeing);
        for (int i = 0; i < FTasks.Count(); ++i)
            if (FTasks.Items(i)->Ended())
                ended.push_back(FTasks.Items(i));
    }
    for (TFFmpeg* task : ended)
        task->JoinThread();
    if (freeing.joinable())
        freeing.join();
    FFLoader()->UnloadLibs(EncoderLibraries);
}

void TCustomEncoder::refuseWhileWorking(const char* operation) const
{
    if (Working())
        throw Exception(LoadResString(SCannotWhileWorking), {String::fromLatin1(operation)});
}

void TCustomEncoder::applyPreviewFlags(TFFmpeg& task) const
{
    const unsigned kept = task.PreviewFlags() & ~3u;
    task.SetPreviewFlags(uint8_t(kept | (Preview() ? 1u : 0u) | (PreviewBitmap() ? 2u : 0u)));
}

void TCustomEncoder::parkBuilding(const TFFmpeg* keep)
{
    if (FBuilding && FBuilding != keep)
        FBuilding->Park();
    if (FBuilding != keep)
        FBuilding = nullptr;
}

bool TCustomEncoder::reopenForBuilding(TFFmpeg* task)
{
    parkBuilding(task);
    if (!task->Parked())
        return true;
    try {
        task->Reopen(false);
        return true;
    } catch (const Exception& e) {
        FLastError = e.Message();
        task->Park();
        return false;
    }
}

namespace {

TCustomFFmpeg::TBuildStep buildStep(bool output, const String& fileName, const TInputOptions* in,
                                    const TOutputOptions* out, bool strict)
{
    TCustomFFmpeg::TBuildStep step;
    step.Output = output;
    step.FileName = fileName;
    step.Strict = strict;
    if (in) {
        step.HasOptions = true;
        step.Options = in->Options;
        step.Presets = in->Presets;
    } else if (out) {
        step.HasOptions = true;
        step.Options = out->Options;
        step.Presets = out->Presets;
        step.Join = out->Join;
    }
    return step;
}

// The input (or output) steps recorded for a task so far: the slot of the
// next one's options in a task that has opened nothing yet.
int recordedSteps(const TFFmpeg& task, bool output)
{
    const auto& steps = task.BuildSteps();
    return int(std::count_if(steps.begin(), steps.end(),
                             [output](const TCustomFFmpeg::TBuildStep& step) { return step.Output == output; }));
}

}  // namespace

int TCustomEncoder::AddTask(const String& fileName, PInputOptions options)
{
    refuseWhileWorking("AddTask");
    // The task built before holds its files no longer.
    parkBuilding(nullptr);
    try {
        auto task = FOpenAtStart ? std::make_unique<TFFmpeg>(this, TCustomFFmpeg::TOpenedLater{})
                                 : std::make_unique<TFFmpeg>(this);
        task->OnBeforeFindStreamInfo = TBeforeFindStreamInfoEvent(this, &TCustomEncoder::DoBeforeFindStreamInfo);
        task->OnPreviewBitmap = TPreviewBitmapProc(this, &TCustomEncoder::DoPreviewBitmap);
        applyPreviewFlags(*task);
        task->SetStrictOptions(FStrictOptions);
        const int slot = task->SourceFileCount();
        if (options) {
            if (options->FileName.isEmpty())
                options->FileName = fileName;
            task->SetInputOptions(slot, options);
            // A task opened at its start reads its options then.
            if (!FOpenAtStart) {
                task->ParseOptions(options->Options);
                task->ParsePresets(options->Presets);
            }
        } else {
            task->SetInputOptions(slot, nullptr);
        }
        task->SetReadTimeout(ReadTimeout());
        task->SetWriteTimeout(WriteTimeout());
        task->OnProgress = ::TProgressEvent(this, &TCustomEncoder::DoProgress);
        task->OnTerminate = ::TTerminateEvent(this, &TCustomEncoder::DoTerminate);
        if (FOpenAtStart) {
            task->RecordUnopenedStep(buildStep(false, fileName, options, nullptr, FStrictOptions));
            return FTasks.Add(std::move(task));
        }
        const int r = task->OpenInput(nullptr, fileName);
        if (r < 0) {
            FLastError = task->LastErrorText();
            return r;
        }
        const int input = task->SourceFileCount() - 1;
        task->InputDecoder(input)->AttachDescriptionOf(*task->SourceFile(input).Decoder);
        task->RecordBuildStep(buildStep(false, fileName, options, nullptr, FStrictOptions));
        FBuilding = task.get();
        return FTasks.Add(std::move(task));
    } catch (const Exception& e) {
        FLastError = e.Message();
        return -1;
    }
}

int TCustomEncoder::AddInput(int taskIndex, const String& fileName, PInputOptions options)
{
    refuseWhileWorking("AddInput");
    TFFmpeg* task = FTasks.Items(taskIndex);
    if (FOpenAtStart && task->Parked()) {
        if (options) {
            if (options->FileName.isEmpty())
                options->FileName = fileName;
            task->SetInputOptions(recordedSteps(*task, false), options);
        } else {
            task->SetInputOptions(recordedSteps(*task, false), nullptr);
        }
        task->RecordUnopenedStep(buildStep(false, fileName, options, nullptr, FStrictOptions));
        return 0;
    }
    if (!reopenForBuilding(task))
        return -1;
    FBuilding = task;
    const int slot = task->SourceFileCount();
    try {
        task->SetStrictOptions(FStrictOptions);
        if (options) {
            if (options->FileName.isEmpty())
                options->FileName = fileName;
            task->SetInputOptions(slot, options);
            task->ParseOptions(options->Options);
            task->ParsePresets(options->Presets);
        } else {
            task->SetInputOptions(slot, nullptr);
        }
        task->SetReadTimeout(ReadTimeout());
        task->SetWriteTimeout(WriteTimeout());
        const int r = task->OpenInput(nullptr, fileName);
        if (r < 0) {
            task->SetInputOptions(slot, nullptr);
            FLastError = task->LastErrorText();
            return r;
        }
        const int input = task->SourceFileCount() - 1;
        task->InputDecoder(input)->AttachDescriptionOf(*task->SourceFile(input).Decoder);
        task->RecordBuildStep(buildStep(false, fileName, options, nullptr, FStrictOptions));
        return r;
    } catch (const Exception& e) {
        task->SetInputOptions(slot, nullptr);
        FLastError = e.Message();
        return -1;
    }
}

int TCustomEncoder::SetOutput(int taskIndex, const String& fileName, POutputOptions options)
{
    refuseWhileWorking("SetOutput");
    TFFmpeg* task = FTasks.Items(taskIndex);
    const bool unopened = FOpenAtStart && task->Parked();
    if (!unopened && !reopenForBuilding(task))
        return -1;
    if (!unopened)
        FBuilding = task;
    const int slot = unopened ? recordedSteps(*task, true) : task->TargetFileCount();
    try {
        task->SetStrictOptions(FStrictOptions);
        bool join = false;
        if (options) {
            if (options->FileName.isEmpty())
                options->FileName = fileName;
            // The bit depth of the hook bitmaps stays in the slot.
            task->SetOutputOptions(slot, options);
            if (options->AudioHook)
                task->OnAudioHook = TAudioHookProc(this, &TCustomEncoder::DoAudioHook);
            if (options->VideoInputHook)
                task->OnVideoInputHook = TVideoHookProc(this, &TCustomEncoder::DoVideoInputHook);
            if (options->VideoOutputHook)
                task->OnVideoOutputHook = TVideoHookProc(this, &TCustomEncoder::DoVideoOutputHook);
            if (options->FrameInputHook)
                task->OnFrameInputHook = TFrameHookProc(this, &TCustomEncoder::DoFrameInputHook);
            if (options->FrameOutputHook)
                task->OnFrameOutputHook = TFrameHookProc(this, &TCustomEncoder::DoFrameOutputHook);
            // The output is checked and made, its options read, as the task starts.
            if (unopened) {
                task->RecordUnopenedStep(buildStep(true, fileName, nullptr, options, FStrictOptions));
                return 0;
            }
            task->ParseOptions(options->Options);
            task->ParsePresets(options->Presets);
            join = options->Join;
        } else {
            task->SetOutputOptions(slot, nullptr);
            if (unopened) {
                task->RecordUnopenedStep(buildStep(true, fileName, nullptr, nullptr, FStrictOptions));
                return 0;
            }
        }
        task->SetReadTimeout(ReadTimeout());
        task->SetWriteTimeout(WriteTimeout());
        // A task that can wait without its files makes its output when it
        // starts; until then the output is only checked.
        task->SetDeferOutputFiles(task->CanPark());
        const int r = task->OpenOutput(fileName, join);
        if (r < 0) {
            FLastError = task->LastErrorText();
            task->SetOutputOptions(slot, nullptr);
        } else {
            task->RecordBuildStep(buildStep(true, fileName, nullptr, options, FStrictOptions));
        }
        return r;
    } catch (const Exception& e) {
        task->SetOutputOptions(slot, nullptr);
        FLastError = e.Message();
        return -1;
    }
}

void TCustomEncoder::RemoveTask(int index)
{
    refuseWhileWorking("RemoveTask");
    if (FTasks.Items(index) == FBuilding)
        FBuilding = nullptr;
    FTasks.Delete(index);
}

int TCustomEncoder::TaskCount() const
{
    const std::lock_guard guard(FRunLock);
    return FTasks.Count();
}

bool TCustomEncoder::OutputNameTaken(const TObject* asking, const String& fileName) const
{
    // One name, or two names (links, hard links) of one file.
    const auto same = [](const String& a, const String& b) {
        struct stat x {}, y {};
        return QDir::cleanPath(QFileInfo(a).absoluteFilePath()) == QDir::cleanPath(QFileInfo(b).absoluteFilePath()) ||
               (::stat(Utf8FileName(a).constData(), &x) == 0 && ::stat(Utf8FileName(b).constData(), &y) == 0 &&
                x.st_dev == y.st_dev && x.st_ino == y.st_ino);
    };
    const std::lock_guard guard(FRunLock);
    for (int i = 0; i < FTasks.Count(); ++i) {
        const TFFmpeg* task = FTasks.Items(i);
        if (task == asking)
            continue;
        // The names the outputs were given, not their options' FileName: a
        // caller may hand one options record to several outputs, and it
        // keeps the first name it was given.
        for (const TCustomFFmpeg::TBuildStep& step : task->BuildSteps())
            if (step.Output && !step.FileName.isEmpty() && same(step.FileName, fileName))
                return true;
    }
    return false;
}

TFFDecoder* TCustomEncoder::InputDecoders(int taskIndex, int inputIndex)
{
    return FTasks.Items(taskIndex)->InputDecoder(inputIndex);
}

void TCustomEncoder::SetPreview(bool value)
{
    FPreview.store(value);
    FTasks.SetPreviewAll(value);
}

void TCustomEncoder::SetPreviewBitmap(bool value)
{
    FPreviewBitmap.store(value);
    FTasks.SetPreviewBitmapAll(value);
}

// ---- TCustomEncoder: the run --------------------------------------------------

bool TCustomEncoder::Working() const
{
    const std::lock_guard guard(FRunLock);
    return FWorking;
}

bool TCustomEncoder::AllDone() const
{
    const std::lock_guard guard(FRunLock);
    return FAllDone;
}

bool TCustomEncoder::Paused() const
{
    const std::lock_guard guard(FRunLock);
    return FPaused;
}

bool TCustomEncoder::Threaded() const
{
    const std::lock_guard guard(FRunLock);
    return FThreaded;
}

int TCustomEncoder::FinishedCount() const
{
    const std::lock_guard guard(FRunLock);
    return FFinishedCount;
}

int TCustomEncoder::NextIndex() const
{
    const std::lock_guard guard(FRunLock);
    return FNextIndex;
}

int TCustomEncoder::Remaining() const
{
    const std::lock_guard guard(FRunLock);
    return FRemaining;
}

namespace {

// The cores this process may run on, as a decoder left to choose counts them.
int usableCores()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0)
        return CPU_COUNT(&set);
    return std::max(1, int(std::thread::hardware_concurrency()));
}

}  // namespace

int DecoderThreadBudget(int tasksAtOnce, int cores)
{
    // One task alone decodes with every core, as a single conversion does.
    // Several at once share the cores: each decoder starting a thread per
    // core would put tasks x cores threads, each with its own frames, on
    // the same cores for no gain in speed. Of a task's share, one core goes
    // to the task's own thread (reading, filtering, encoding); its decoder
    // gets the rest, and with nothing left decodes in the task's thread.
    if (tasksAtOnce <= 1)
        return 0;
    return std::max(1, cores / tasksAtOnce - 1);
}

TFFmpeg* TCustomEncoder::startNextLocked()
{
    if (FRemaining <= 0)
        return nullptr;
    --FRemaining;
    TFFmpeg* task = FTasks.Items(FNextIndex);
    // Started before this one and not yet ended.
    task->SetOthersRunning(FNextIndex > FFinishedCount);
    ++FNextIndex;
    task->SetProgressInterval(int64_t(ProgressInterval()) * 1000);
    task->SetDecoderThreads(FDecoderThreads);
    if (FThreaded) {
        // A task started while the run is paused waits at its gate.
        if (FPaused)
            task->Pause();
        // An ended thread keeps its stack until it is joined: those of the
        // tasks that have ended are joined as the run goes on.
        std::erase_if(FUnjoined, [](TFFmpeg* started) {
            if (!started->ThreadDone())
                return false;
            started->JoinThread();
            return true;
        });
        task->StartThread(ThreadPriority());
        FUnjoined.push_back(task);
    }
    return task;
}

void TCustomEncoder::StartTask(int threadCount)
{
    refuseWhileWorking("StartTask");
    // Every task waits without its files; each opens them when it starts.
    // The task being built keeps what it has open when the run starts it at
    // once: opening and probing its inputs again would only cost time.
    const int building = FBuilding ? FTasks.IndexOf(FBuilding) : -1;
    parkBuilding(building >= 0 && building < std::max(threadCount, 1) ? FBuilding : nullptr);
    FBuilding = nullptr;
    std::unique_lock lock(FRunLock);
    FFinishedCount = 0;
    FNextIndex = 0;
    FRemaining = FTasks.Count();
    FAllDone = false;
    FFinalHandled = false;
    FThreaded = threadCount > 0;
    FDecoderThreads = FThreaded ? DecoderThreadBudget(std::min(threadCount, FTasks.Count()), usableCores()) : 0;
    FWorking = true;
    FPaused = false;
    // Nothing to run: the run ends at once, so that ClearTasks can follow.
    if (FTasks.Count() == 0) {
        finalRecordLocked();
        lock.unlock();
        dispatch();
        return;
    }
    if (FThreaded) {
        for (int n = threadCount; n > 0 && FRemaining > 0; --n)
            startNextLocked();
        return;
    }
    FInlineThread.store(std::this_thread::get_id());
    ++FInlineDepth;
    for (;;) {
        TFFmpeg* task = startNextLocked();
        if (!task)
            break;
        lock.unlock();
        task->Start();
        lock.lock();
    }
    if (--FInlineDepth == 0)
        FInlineThread.store(std::thread::id());
    lock.unlock();
    dispatch();
    releaseGraveyard();
}

void TCustomEncoder::releaseGraveyard()
{
    std::vector<std::unique_ptr<TFFmpeg>> dead;
    {
        const std::lock_guard guard(FRunLock);
        if (FInlineDepth > 0)
            return;
        dead.swap(FGraveyard);
    }
}

void TCustomEncoder::Pause()
{
    const std::lock_guard guard(FRunLock);
    if (!FWorking || FPaused)
        return;
    // An inline task would wait for itself.
    if (FThreaded)
        FTasks.PauseAll();
    FPaused = true;
}

void TCustomEncoder::Resume()
{
    const std::lock_guard guard(FRunLock);
    if (!FWorking || !FPaused)
        return;
    FTasks.ResumeAll();
    FPaused = false;
}

void TCustomEncoder::Stop(bool wait)
{
    bool waitHere = false;
    {
        const std::lock_guard guard(FRunLock);
        FRemaining = 0;
        if (!FWorking)
            return;
        // Every task is told first; only then does anyone wait.
        ++deferDispatch;
        for (int i = 0; i < FTasks.Count(); ++i)
            FTasks.Items(i)->Terminate(false);
        --deferDispatch;
        FPaused = false;
        // An inline run, or a task's own thread, would wait for itself.
        waitHere = wait && FThreaded && !TCustomFFmpeg::CurrentThreadTask();
    }
    dispatch();
    if (waitHere)
        waitUntilAllDone();
}

void TCustomEncoder::waitUntilAllDone()
{
    // The main thread serves the deliveries while it waits, and returns once
    // the final record has been handled: AllDone is set before that record
    // is delivered. Its handler may clear the tasks, which ends the run as
    // surely.
    if (inMainThread()) {
        // A handler that waits cannot see the final record handled: that
        // record is delivered after the handler returns. It waits for the
        // end of the run alone.
        const bool inHandler = FEvents->DeliveringHere();
        const auto pending = [this, inHandler] {
            const std::lock_guard guard(FRunLock);
            return FWorking && !(inHandler ? FAllDone : FFinalHandled);
        };
        while (pending()) {
            CheckSynchronize(20);
            FEvents->Pump();
        }
    } else {
        std::unique_lock lock(FRunLock);
        FRunChanged.wait(lock, [this] { return FAllDone || !FWorking; });
    }
    // Each task has reported its end and only returns from its thread now.
    const std::lock_guard guard(FRunLock);
    for (int i = 0; i < FTasks.Count(); ++i)
        FTasks.Items(i)->JoinThread();
}

void TCustomEncoder::ClearTasks()
{
    std::vector<std::unique_ptr<TFFmpeg>> tasks;
    {
        const std::lock_guard guard(FRunLock);
        if (FWorking && !FAllDone)
            throw Exception(LoadResString(SCannotClearTasks));
        tasks = FTasks.Take();
        FBuilding = nullptr;
        FUnjoined.clear();
        FLastError.clear();
        FFinishedCount = 0;
        FNextIndex = -1;
        FRemaining = 0;
        FAllDone = FFinalHandled = FThreaded = FWorking = FPaused = false;
        FRunChanged.notify_all();
        // An inline task still on this thread's stack is freed when it returns.
        if (FInlineDepth > 0) {
            for (auto& task : tasks)
                FGraveyard.push_back(std::move(task));
            return;
        }
        if (tasks.empty())
            return;
        // Freeing thousands of tasks takes long enough to freeze the
        // caller's loop (the final record's handler clears them on the main
        // thread): a thread of its own frees them, after the ones it was
        // given before. Every task has ended and holds nothing of the
        // caller's; freeing joins each task's thread, and none of them
        // waits for anyone by now.
        FFreeing = std::thread([earlier = std::move(FFreeing), tasks = std::move(tasks)]() mutable {
            if (earlier.joinable())
                earlier.join();
            tasks.clear();
        });
    }
}

// ---- TCustomEncoder: events ---------------------------------------------------

void TCustomEncoder::post(std::function<void()> delivery)
{
    FEvents->Push(std::move(delivery));
}

// Lock-free: a task's thread dispatches its last record while the main
// thread may hold the run lock to join it.
bool TCustomEncoder::inlineRunHere() const
{
    return FInlineThread.load() == std::this_thread::get_id();
}

void TCustomEncoder::dispatch()
{
    if (deferDispatch > 0)
        return;
    if (inlineRunHere()) {
        FEvents->Pump();
    } else if (TriggerEventInMainThread()) {
        if (inMainThread()) {
            FEvents->Pump();
        } else {
            if (FEvents->ClaimMainTurn()) {
                std::weak_ptr<TEncoderEvents> events = FEvents;
                TThread::Queue(nullptr, [events] { pumpInMainThread(events); });
            }
        }
    } else {
        FEvents->SignalWorker();
    }
}

void TCustomEncoder::DoProgress(TObject* task, int fileIndex, int frameNumber, int fps, float quality, float bitRate,
                                int64_t currentSize, int64_t currentDuration, int64_t totalDuration)
{
    if (!OnProgress.Assigned())
        return;
    TProgressInfo info{taskIndex(task), fileIndex,   frameNumber,     fps,          quality,
                       bitRate,             currentSize, currentDuration, totalDuration};
    post([this, info]() mutable {
        if (OnProgress.Assigned())
            OnProgress(this, &info);
    });
    dispatch();
}

int TCustomEncoder::taskIndex(const TObject* task) const
{
    const std::lock_guard guard(FRunLock);
    return FTasks.IndexOf(task);
}

void TCustomEncoder::DoPreviewBitmap(TObject* task, TBitmap* bitmap, int frameNumber, int64_t pts)
{
    if (!OnPreviewBitmap.Assigned() || !bitmap)
        return;
    // The task draws its next frame into its bitmap; the handler gets a copy.
    auto copy = std::make_shared<TBitmap>();
    copy->Assign(bitmap);
    const TPreviewInfo info{taskIndex(task), nullptr, frameNumber, pts};
    post([this, info, copy] {
        TPreviewInfo shown = info;
        shown.Bitmap = copy.get();
        if (OnPreviewBitmap.Assigned())
            OnPreviewBitmap(this, shown);
    });
    dispatch();
}

void TCustomEncoder::DoVideoInputHook(TObject* task, TBitmap* bitmap, int frameNumber, int64_t pts, bool& update,
                                      bool& stopHook)
{
    if (!OnVideoInputHook.Assigned())
        return;
    const std::lock_guard guard(FVideoHookLock);
    THookInfo info{taskIndex(task), bitmap, frameNumber, pts, update, stopHook};
    OnVideoInputHook(this, &info);
    update = info.Update;
    stopHook = info.StopHook;
}

void TCustomEncoder::DoVideoOutputHook(TObject* task, TBitmap* bitmap, int frameNumber, int64_t pts, bool& update,
                                       bool& stopHook)
{
    if (!OnVideoOutputHook.Assigned())
        return;
    const std::lock_guard guard(FVideoHookLock);
    THookInfo info{taskIndex(task), bitmap, frameNumber, pts, update, stopHook};
    OnVideoOutputHook(this, &info);
    update = info.Update;
    stopHook = info.StopHook;
}

void TCustomEncoder::DoFrameInputHook(TObject* task, void* picture, int pixelFormat, int frameNumber, int width,
                                      int height, int64_t pts)
{
    if (!OnFrameInputHook.Assigned())
        return;
    const std::lock_guard guard(FFrameHookLock);
    TFrameHookInfo info{taskIndex(task), frameNumber, picture, pixelFormat, width, height, pts};
    OnFrameInputHook(this, &info);
}

void TCustomEncoder::DoFrameOutputHook(TObject* task, void* picture, int pixelFormat, int frameNumber, int width,
                                       int height, int64_t pts)
{
    if (!OnFrameOutputHook.Assigned())
        return;
    const std::lock_guard guard(FFrameHookLock);
    TFrameHookInfo info{taskIndex(task), frameNumber, picture, pixelFormat, width, height, pts};
    OnFrameOutputHook(this, &info);
}

void TCustomEncoder::DoAudioHook(TObject* task, uint8_t* sample, int64_t pts, int size, int sampleRate, int channels,
                                 AVSampleFormat sampleFormat)
{
    if (!OnAudioHook.Assigned())
        return;
    const std::lock_guard guard(FAudioHookLock);
    OnAudioHook(this, taskIndex(task), pts, sample, size, sampleRate, channels, sampleFormat);
}

// The context is live only during this call, so the handler runs here, in
// the thread that opens the input.
void TCustomEncoder::DoBeforeFindStreamInfo(TObject* task, AVFormatContext* context)
{
    if (!OnBeforeFindStreamInfo.Assigned())
        return;
    const std::lock_guard guard(FBeforeFindStreamInfoLock);
    OnBeforeFindStreamInfo(task, context);
}

void TCustomEncoder::finalRecordLocked()
{
    FAllDone = true;
    FRunChanged.notify_all();
    post([this] {
        // Marked handled however the handler returns, so a waiting Stop ends.
        struct THandled {
            TCustomEncoder* Encoder;
            ~THandled()
            {
                const std::lock_guard guard(Encoder->FRunLock);
                // A handler that cleared the tasks has ended the run already.
                if (Encoder->FWorking)
                    Encoder->FFinalHandled = true;
                Encoder->FRunChanged.notify_all();
            }
        } handled{this};
        if (OnTerminate.Assigned())
            OnTerminate(this, TTerminateInfo{});
    });
}

// Records are posted under the run lock, so the queue holds them in the
// order the tasks ended, and the final record after the last of them.
void TCustomEncoder::DoTerminate(TObject* task)
{
    // The pages the tasks leave free go back to the system once no task is
    // left running: a task ended on its own, or the run's last.
    bool noneRunning = false;
    {
        const std::lock_guard guard(FRunLock);
        auto* ffmpeg = dynamic_cast<TCustomFFmpeg*>(task);
        if (!ffmpeg) {
            finalRecordLocked();
        } else {
            const TTerminateInfo info{taskIndex(task),           ffmpeg->Finished(),
                                      ffmpeg->Failed(),          ffmpeg->ErrorMessage(),
                                      ffmpeg->InputEndedAt(),    ffmpeg->InputStatedLength(),
                                      ffmpeg->OutputsMoved(),    ffmpeg->PlacedOutput()};
            post([this, info] {
                if (OnTerminate.Assigned())
                    OnTerminate(this, info);
            });
            if (FWorking) {
                ++FFinishedCount;
                FRunChanged.notify_all();
                if (FRemaining < 1) {
                    if (FFinishedCount >= FTasks.Count() && !FAllDone) {
                        finalRecordLocked();
                        noneRunning = true;
                    }
                } else if (FThreaded) {
                    startNextLocked();
                }
            } else {
                noneRunning = true;
            }
        }
    }
    if (noneRunning)
        GiveFreePagesBack();
    dispatch();
}
