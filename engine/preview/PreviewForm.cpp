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
    // Dragging the picture moves the window, as dragging its caption would.
    if (Button == mbLeft)
        if (TCustomForm* form = GetParentForm(this))
            if (QWindow* window = form->Widget()->windowHandle())
                window->startSystemMove();
}

TPreviewForm::TPreviewForm(std::function<void()> onClosed) : TForm(nullptr), FOnClosed(std::move(onClosed))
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
    }
    SetCaption(MicrosecondsToText(pts));
    FPictureControl->Invalidate();
}

void TPreviewForm::fitFirstFrame(int Width, int Height)
{
    // A source larger than the screen must not cover the program's buttons
    // or push the window's own close button out of reach.
    const TRect area = GetMonitorWorkArea(TPoint{Screen->Width() / 2, Screen->Height() / 2});
    const auto fit = [&] {
        const int frameWidth = this->Width() - ClientWidth();
        const int frameHeight = this->Height() - ClientHeight();
        const double scale = std::min({1.0, double(area.Width() - frameWidth) / std::max(1, Width),
                                       double(area.Height() - frameHeight) / std::max(1, Height)});
        FPictureControl->SetScale(scale);
        SetClientWidth(std::max(1, int(std::floor(Width * scale))));
        SetClientHeight(std::max(1, int(std::floor(Height * scale))));
    };
    fit();
    Show();
    // Shown, the window may have gained a frame of its own (a skin's).
    if (this->Width() > area.Width() || this->Height() > area.Height())
        fit();
    SetBounds(area.Left + std::max(0, (area.Width() - this->Width()) / 2),
              area.Top + std::max(0, (area.Height() - this->Height()) / 2), this->Width(), this->Height());
}

void InstallPreviewForm()
{
    SetPreviewWindowFactory([](std::function<void()> onClosed) -> std::unique_ptr<IPreviewWindow> {
        return std::make_unique<TPreviewForm>(std::move(onClosed));
    });
}
