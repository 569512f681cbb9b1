// The worker side of the preview window: copies of frames go to the main
// thread's queue; the window is made, painted and freed there.
#include "engine/Previewer.h"

#include <atomic>
#include <chrono>
#include <mutex>

#include <QCoreApplication>
#include <QTimer>

#include "platform/graphics/Bitmap.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Thread.h"

namespace {

std::mutex factoryLock;
TPreviewWindowFactory installedFactory;

// A window paints at most this often, the newest frame each time: a fast
// conversion makes hundreds of frames a second, and four windows painting
// each of them would keep the main thread from the user's clicks and keys.
constexpr std::chrono::milliseconds paintInterval{40};

}  // namespace

void SetPreviewWindowFactory(TPreviewWindowFactory factory)
{
    const std::lock_guard guard(factoryLock);
    installedFactory = std::move(factory);
}

TPreviewWindowFactory PreviewWindowFactory()
{
    const std::lock_guard guard(factoryLock);
    return installedFactory;
}

struct TPreviewer::TState : std::enable_shared_from_this<TState> {
    TPreviewWindowFactory Factory;
    std::atomic<bool> Closed{false};

    std::mutex Lock;  // guards the frame waiting to be painted
    QImage Pending;
    int FrameNumber = 0;
    int64_t PTS = 0;
    double DisplayAspect = 0.0;
    bool PaintPosted = false;

    // Main thread only.
    std::unique_ptr<IPreviewWindow> Window;
    bool Removed = false;
    std::chrono::steady_clock::time_point NextPaint;

    // Paced: the frame came from a worker, and the main thread has its
    // event loop to serve (a conversion run in the main thread paints each
    // frame as it comes, nothing else running meanwhile).
    void Paint(bool Paced)
    {
        const auto now = std::chrono::steady_clock::now();
        if (Paced && now < NextPaint && !Removed && QCoreApplication::instance() != nullptr) {
            // Painted again when due, with the newest frame by then; the
            // paint stays posted meanwhile, so the worker only replaces it.
            const auto wait = std::chrono::ceil<std::chrono::milliseconds>(NextPaint - now);
            QTimer::singleShot(wait, QCoreApplication::instance(),
                               [self = shared_from_this()] { SafeCall([&self] { self->Paint(true); }); });
            return;
        }
        QImage picture;
        int frameNumber;
        int64_t pts;
        double displayAspect;
        {
            const std::lock_guard guard(Lock);
            picture = std::move(Pending);
            Pending = QImage();
            frameNumber = FrameNumber;
            pts = PTS;
            displayAspect = DisplayAspect;
            PaintPosted = false;
        }
        if (Removed || Closed.load() || picture.isNull())
            return;
        if (!Window) {
            std::weak_ptr<TState> self = weak_from_this();
            if (Factory)
                Window = Factory([self] {
                    if (auto state = self.lock())
                        state->Closed.store(true);
                });
            if (!Window) {
                Closed.store(true);
                return;
            }
        }
        Window->PaintFrame(picture, frameNumber, pts, displayAspect);
        NextPaint = std::chrono::steady_clock::now() + paintInterval;
    }
};

TPreviewer::TPreviewer(TPreviewWindowFactory factory) : FState(std::make_shared<TState>())
{
    FState->Factory = std::move(factory);
}

TPreviewer::~TPreviewer()
{
    // Whatever was posted before runs first; the window goes after it.
    TThread::Queue(nullptr, [state = FState] {
        state->Removed = true;
        state->Window.reset();
    });
}

bool TPreviewer::ShowFrame(const TBitmap& bitmap, int frameNumber, int64_t pts, double displayAspect)
{
    if (FState->Closed.load())
        return false;
    bool post = false;
    {
        QImage copy = bitmap.Image();
        const std::lock_guard guard(FState->Lock);
        FState->Pending = std::move(copy);
        FState->FrameNumber = frameNumber;
        FState->PTS = pts;
        FState->DisplayAspect = displayAspect;
        post = !FState->PaintPosted;
        FState->PaintPosted = true;
    }
    if (post) {
        const bool paced = TThread::CurrentThreadID() != TThread::MainThreadID();
        TThread::Queue(nullptr, [state = FState, paced] { state->Paint(paced); });
    }
    return !FState->Closed.load();
}

bool TPreviewer::Closed() const
{
    return FState->Closed.load();
}
