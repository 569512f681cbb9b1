// The preview window over the platform's forms; everything here runs in the
// main thread (TPreviewer posts it there).
#include "engine/preview/PreviewForm.h"

#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <cmath>

extern "C" {
#include <libavutil/avutil.h>
}

#include "engine/FFUtils.h"

TPreviewPicture::TPreviewPicture(TComponent* AOwner) : TCustomControl(AOwner) {}

void TPreviewPicture::Paint()
{
    if (FPicture.Empty())
        return;
    if (FScale >= 1.0)
        Canvas()->Draw(0, 0, &FPicture);
    else
        Canvas()->StretchDraw(Rect(0, 0, std::max(1, int(std::lround(FPicture.Width() * FScale))),
                                   std::max(1, int(std::lround(FPicture.Height() * FScale)))),
                              &FPicture);
}

void TPreviewPicture::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    TCustomControl::MouseDown(Button, Shift, X, Y);
    // Dragging the picture moves the window, as dragging its caption would:
    // the form follows the pointer while the button is held. A move handed
    // to a window manager at the press would go on after a quick click's
    // release and drag the window with no button held.
    if (Button == mbLeft)
        if (TCustomForm* form = GetParentForm(this))
            form->StartMoveSize(HTCAPTION, ClientToScreen(TPoint{X, Y}));
}

TPreviewForm::TPreviewForm(std::function<void()> onClosed, TPreviewKeepClear keepClear)
    : TForm(nullptr), FOnClosed(std::move(onClosed)), FKeepClear(std::move(keepClear))
{
    SetFormStyle(fsStayOnTop);
    SetBorderStyle(bsToolWindow);
    SetBorderIcons(TBorderIcons{biSystemMenu});
    SetPosition(poScreenCenter);
    OnCloseQuery = TCloseQueryEvent(this, &TPreviewForm::closeQuery);
    auto picture = std::make_unique<TPreviewPicture>(this);
    FPictureControl = picture.release();  // the form owns its components
    FPictureControl->SetParent(this);
    FPictureControl->SetAlign(alClient);
}

void TPreviewForm::closeQuery(TObject*, bool& CanClose)
{
    CanClose = true;
    if (FOnClosed)
        FOnClosed();
}

void TPreviewForm::PaintFrame(const QImage& picture, int frameNumber, int64_t pts)
{
    FFrameNumber = frameNumber;
    FPictureControl->Picture().SetImage(picture);
    if (!FShownOnce) {
        FShownOnce = true;
        fitFirstFrame(picture.width(), picture.height());
    } else if (managerFrame() != FPlacedFrame) {
        // A window manager put its frame around the window after it was
        // shown: placed again so that its caption and close button show.
        place();
    }
    SetCaption(MicrosecondsToText(pts));
    FPictureControl->Invalidate();
}

void TPreviewForm::fitFirstFrame(int Width, int Height)
{
    FSourceWidth = Width;
    FSourceHeight = Height;
    place();
    Show();
    // Shown, the window may have gained a frame of its own (a skin's).
    place();
}

QMargins TPreviewForm::managerFrame() const
{
    if (!HandleAllocated())
        return QMargins();
    const QWindow* window = const_cast<TPreviewForm*>(this)->Widget()->windowHandle();
    return window != nullptr && window->isVisible() ? window->frameMargins() : QMargins();
}

void TPreviewForm::place()
{
    // A source larger than the screen must not cover the program's buttons
    // or push the window's own close button out of reach.
    const TRect area = GetMonitorWorkArea(TPoint{Screen->Width() / 2, Screen->Height() / 2});
    const QMargins manager = managerFrame();
    FPlacedFrame = manager;
    const int frameWidth = this->Width() - ClientWidth() + manager.left() + manager.right();
    const int frameHeight = this->Height() - ClientHeight() + manager.top() + manager.bottom();
    const auto scaleIn = [&](const TRect& r) {
        return std::min({1.0, double(r.Width() - frameWidth) / std::max(1, FSourceWidth),
                         double(r.Height() - frameHeight) / std::max(1, FSourceHeight)});
    };
    // The parts of the work area beside what must stay in view; the one
    // that shows the picture largest, or the whole area without room.
    TRect region = area;
    const TRect clear = FKeepClear ? FKeepClear() : TRect();
    if (!clear.IsEmpty()) {
        const TRect beside[] = {{clear.Right, area.Top, area.Right, area.Bottom},
                                {area.Left, clear.Bottom, area.Right, area.Bottom},
                                {area.Left, area.Top, clear.Left, area.Bottom},
                                {area.Left, area.Top, area.Right, clear.Top}};
        double best = 0;
        for (const TRect& r : beside)
            if (!r.IsEmpty() && scaleIn(r) > best) {
                best = scaleIn(r);
                region = r;
            }
    }
    const double scale = std::max(0.01, scaleIn(region));
    FPictureControl->SetScale(scale);
    SetClientWidth(std::max(1, int(std::floor(FSourceWidth * scale))));
    SetClientHeight(std::max(1, int(std::floor(FSourceHeight * scale))));
    const int outerWidth = this->Width() + manager.left() + manager.right();
    const int outerHeight = this->Height() + manager.top() + manager.bottom();
    SetBounds(region.Left + std::max(0, (region.Width() - outerWidth) / 2) + manager.left(),
              region.Top + std::max(0, (region.Height() - outerHeight) / 2) + manager.top(), this->Width(),
              this->Height());
}

void InstallPreviewForm(TPreviewKeepClear KeepClear)
{
    SetPreviewWindowFactory([KeepClear](std::function<void()> onClosed) -> std::unique_ptr<IPreviewWindow> {
        return std::make_unique<TPreviewForm>(std::move(onClosed), KeepClear);
    });
}
