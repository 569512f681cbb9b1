// PreviewForm.h - the preview window of a conversion task: a stay-on-top tool
// window showing the last frame, with the frame's time as its caption.
#pragma once
#include <QMargins>
#include <functional>

#include "engine/Previewer.h"
#include "platform/controls/Controls.h"
#include "platform/controls/Forms.h"
#include "platform/graphics/Bitmap.h"

// The frame, drawn at (0, 0); pressing anywhere in it drags the window.
class TPreviewPicture : public TCustomControl {
public:
    explicit TPreviewPicture(TComponent* AOwner);
    String ClassName() const override { return String::fromLatin1("TPreviewPicture"); }
    TBitmap& Picture() { return FPicture; }
    // Below 1 every frame is drawn smaller by that factor.
    double Scale() const { return FScale; }
    void SetScale(double Value) { FScale = Value; }

protected:
    void Paint() override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;

private:
    TBitmap FPicture;
    double FScale = 1.0;
};

// The screen rectangle the preview must leave in view when the work area
// has room beside it (the program's Stop and Pause, say); empty: none.
using TPreviewKeepClear = std::function<TRect()>;

class TPreviewForm : public TForm, public IPreviewWindow {
public:
    // onClosed runs when the user closes the window.
    explicit TPreviewForm(std::function<void()> onClosed, TPreviewKeepClear keepClear = {});
    String ClassName() const override { return String::fromLatin1("TPreviewForm"); }

    void PaintFrame(const QImage& picture, int frameNumber, int64_t pts) override;
    int FrameNumber() const { return FFrameNumber; }
    TPreviewPicture* Picture() const { return FPictureControl; }

private:
    void closeQuery(TObject* Sender, bool& CanClose);
    // Sizes the window for the first frame within the work area (scaling
    // the picture when it is larger) and centres it there, beside what must
    // stay in view when there is room.
    void fitFirstFrame(int Width, int Height);
    // Places the window, its frames (a skin's, a window manager's) included,
    // for the source size.
    void place();
    // The window manager's frame around the window, once it manages it.
    QMargins managerFrame() const;

    std::function<void()> FOnClosed;
    TPreviewKeepClear FKeepClear;
    int FSourceWidth = 0;
    int FSourceHeight = 0;
    QMargins FPlacedFrame;  // the manager's frame the last placing knew
    TPreviewPicture* FPictureControl;  // owned by the form
    bool FShownOnce = false;
    int FFrameNumber = 0;
};

// Makes previewers show TPreviewForm windows, leaving KeepClear in view.
void InstallPreviewForm(TPreviewKeepClear KeepClear = {});
