// Previewer.h - TPreviewer: a conversion task's own preview window, fed from
// the task's thread; the window itself lives in the main thread only.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include <QImage>

#include "platform/rtl/Types.h"

class TBitmap;

// The window side, implemented outside the engine (the engine does not
// link the widget toolkit). Every call comes in the main thread.
class IPreviewWindow {
public:
    virtual ~IPreviewWindow() = default;
    // The first call sizes the client area to the picture and shows the
    // window; later ones draw at (0, 0) without resizing. displayAspect:
    // the shape (width over height) the picture is seen at, where its
    // pixels are not square (a 16:9 disc's 720x576); 0 for its size's.
    virtual void PaintFrame(const QImage& picture, int frameNumber, int64_t pts, double displayAspect = 0.0) = 0;
};

// Makes a window; onClosed is to be called (main thread) when the user
// closes it. nullptr: no window can be shown.
using TPreviewWindowFactory = std::function<std::unique_ptr<IPreviewWindow>(std::function<void()> onClosed)>;

// The factory previewers use unless given one; the window target installs it.
void SetPreviewWindowFactory(TPreviewWindowFactory factory);
TPreviewWindowFactory PreviewWindowFactory();

// What a preview should leave in view, the most wanted first: each entry is
// a set of screen rectangles (the program's whole window, then the parts of
// it the user watches and works during a run). The preview keeps clear of
// the first set the work area has room beside, and of the previews already
// shown; with room for none, of those previews only. Beside a set that
// Shrinks the preview may be smaller than a useful size: a small picture
// is better than one over a control the user still needs.
struct TKeepClear {
    std::vector<TRect> Rects;
    bool Shrinks = false;
};
using TPreviewKeepClear = std::function<std::vector<TKeepClear>()>;

// One per previewing task, used from the task's thread. It never waits for
// the main thread: frames are copied and posted, and only the newest one
// waiting is painted.
class TPreviewer {
public:
    explicit TPreviewer(TPreviewWindowFactory factory = PreviewWindowFactory());
    // Posts the window's removal to the main thread.
    ~TPreviewer();
    TPreviewer(const TPreviewer&) = delete;
    TPreviewer& operator=(const TPreviewer&) = delete;

    // False once the user has closed the window (or none can be made): the
    // task stops previewing. A close is seen by the next call after it.
    // displayAspect: as the window's PaintFrame takes it.
    bool ShowFrame(const TBitmap& bitmap, int frameNumber, int64_t pts, double displayAspect = 0.0);
    bool Closed() const;

private:
    struct TState;
    std::shared_ptr<TState> FState;
};
