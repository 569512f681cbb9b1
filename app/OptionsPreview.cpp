// The options dialog's preview of the source: stepping, seeking and drawing
// frames of the decoder the dialog works on, all in the main thread.
#include <QWidget>
#include <algorithm>
#include <cmath>

#include "app/OptionsU.h"
#include "engine/FFUtils.h"
#include "platform/graphics/Graphics.h"
#include "platform/rtl/FlagScope.h"

namespace {

constexpr int PreviewWidth = 228;
constexpr int PreviewHeight = 159;

// Rounding to the nearest integer, halves to even.
int64_t roundEven(double value)
{
    return int64_t(std::nearbyint(value));
}

}  // namespace

String FormatPTS(int64_t Microseconds)
{
    const int64_t t = Microseconds;
    const int64_t hours = t / 1000000 / 60 / 60;
    const int64_t minutes = (t / 1000000 / 60) % 60;
    const int64_t seconds = (t / 1000000) % 60;
    const int64_t milliseconds = (t % 1000000) * 1000 / 1000000;
    return Format(QStringLiteral("%.2d:%.2d:%.2d.%.3d"), {hours, minutes, seconds, milliseconds});
}

TRect FitRect(const TRect& Picture, const TRect& Box)
{
    const double a = double(Picture.Width()) / Box.Width();
    const double b = double(Picture.Height()) / Box.Height();
    TRect r = Box;
    if (a >= b) {
        const int c = int(roundEven((Box.Height() - Picture.Height() / a) / 2));
        r.Top = Box.Top + c;
        r.Bottom = Box.Bottom - c;
    } else {
        const int c = int(roundEven((Box.Width() - Picture.Width() / b) / 2));
        r.Left = Box.Left + c;
        r.Right = Box.Right - c;
    }
    return r;
}

void DrawLetterboxed(TCanvas* Canvas, TBitmap* Bitmap, double DisplayAspect)
{
    if (int64_t(Bitmap->Width()) * Bitmap->Height() == 0)
        return;
    const TRect box = Canvas->ClipRect();
    TRect picture = Bitmap->Canvas()->ClipRect();
    // Pixels that are not square (a 16:9 disc's 720x576) are shown at the
    // shape the picture is displayed with, not at their count's.
    picture.Right = picture.Left + ShownWidth(picture.Width(), picture.Height(), DisplayAspect);
    Canvas->StretchDraw(FitRect(picture, box), Bitmap);
}

double TfrmOption::PreviewAspect()
{
    readControls();
    // A quarter turn is not shown by the preview: the output's shape would
    // not be the unturned picture's. The picture is then shown at its own
    // shape, which for pixels that are not square is not its size's.
    const String rotate = FValues.RotateText.toLower();
    if (!FValues.cmbFrameSize.Enabled || rotate == QLatin1String("right") || rotate == QLatin1String("left")) {
        const double shown = ShownAspect(FSource.Width, FSource.Height, FSource.DisplayAspect);
        return shown != ShownAspect(FSource.Width, FSource.Height, 0.0) ? shown : 0.0;
    }
    const TBuiltOutputOptions out = BuildOutputOptions(FValues, FProfileRoot, FSource, FEnvironment);
    // Letterboxed, the picture keeps its own shape inside the output's.
    const double picture = FValues.chkKeepAspect && out.SourceAspect > 0.0 ? out.SourceAspect : out.TargetAspect;
    // The file may show its frame a little off the shape asked for (MPEG-1
    // names its pixels' shape from a table): the preview shows what the
    // file will show.
    return out.TargetAspect > 0.0 && out.FileAspect > 0.0 ? picture * out.FileAspect / out.TargetAspect : picture;
}

void TfrmOption::RedrawPreview(TObject*)
{
    if (FWriting || !FPreviewFrame || int64_t(FPreviewFrame->Width()) * FPreviewFrame->Height() == 0)
        return;
    TCanvas* canvas = PreviewPicture()->Canvas();
    canvas->Brush()->SetColor(clBlack);
    canvas->FillRect(canvas->ClipRect());
    DrawLetterboxed(canvas, FPreviewFrame.get(), PreviewAspect());
    imgPreview->Invalidate();
}

TBitmap* TfrmOption::PreviewPicture() const
{
    // The picture has the screen's pixels (twice the box's at 200 %), and
    // the box shows it pixel for pixel: the source's frame is scaled once,
    // from the decoder's picture to what the screen shows, as a run's
    // previews draw theirs, never made at 96 DPI and enlarged.
    const qreal ratio = Panel1->HandleAllocated() ? Panel1->Widget()->devicePixelRatioF() : 1.0;
    const int width = int(std::ceil(PreviewWidth * ratio - 1e-6));
    const int height = int(std::ceil(PreviewHeight * ratio - 1e-6));
    TBitmap* picture = imgPreview->Picture()->Bitmap();
    if (picture->Width() != width || picture->Height() != height) {
        picture->SetSize(width, height);
        // Moved to a screen of another scale: black until the frame is drawn again.
        picture->Canvas()->Brush()->SetColor(clBlack);
        picture->Canvas()->FillRect(picture->Canvas()->ClipRect());
    }
    return picture;
}

void TfrmOption::ClearPreview()
{
    FFileDuration = 0;
    FFrameCount = 0;
    FCurrentPTS = 0;
    FPreviewFrame->SetSize(0, 0);
    TCanvas* canvas = PreviewPicture()->Canvas();
    canvas->Brush()->SetColor(clBlack);
    canvas->FillRect(canvas->ClipRect());
    imgPreview->Invalidate();
    trcPreview->SetEnabled(false);
    trcPreview->SetPosition(0);
    UpdatePreviewTrackBar();
    lblPTS->SetCaption(FormatPTS(0) + u' ');
}

void TfrmOption::UpdatePreviewTrackBar()
{
    const bool wasEnabled = trcPreview->Enabled();
    trcPreview->SetEnabled(false);
    const double r = trcPreview->Max() > 0 ? double(trcPreview->Position()) / trcPreview->Max() : 0.0;
    if (FFrameCount > 0)
        trcPreview->SetMax(FFrameCount);
    const int max = trcPreview->Max();
    trcPreview->SetFrequency(max <= 10 ? 1 : max / 10);
    trcPreview->SetPageSize(max <= 9 ? 2 : max >= 100 ? max / 20 : 5);
    const int position = int(roundEven(r * max));
    trcPreview->SetPosition(position);
    FLastTrackPosition = trcPreview->Position();
    trcPreview->SetEnabled(wasEnabled);
    trcPreview->SetSliderVisible(wasEnabled);
}

void TfrmOption::ShowCurrentFrame()
{
    const int64_t pts = FDecoder->FramePTS();
    FCurrentPTS = pts == AV_NOPTS_VALUE ? 0 : pts;
    lblPTS->SetCaption(FormatPTS(FCurrentPTS) + u' ');
    if (!FTrackUpdating && FFileDuration > 0) {
        const TFlagScope updating(FTrackUpdating);
        const int max = trcPreview->Max();
        const int64_t product = int64_t(max) * FCurrentPTS;
        trcPreview->SetPosition(int(std::min<int64_t>(roundEven(double(product) / FFileDuration), max)));
    }
    if (FDecoder->CopyToBitmap(FPreviewFrame.get())) {
        DrawLetterboxed(PreviewPicture()->Canvas(), FPreviewFrame.get(), PreviewAspect());
        imgPreview->Invalidate();
    }
}

void TfrmOption::ShowNextFrame()
{
    if (FDecoder != nullptr && FDecoder->DecodeNextFrame(-1))
        ShowCurrentFrame();
}

void TfrmOption::ShowPreviousFrame()
{
    if (FDecoder != nullptr && FDecoder->DecodePreviousFrame(-1))
        ShowCurrentFrame();
}

void TfrmOption::SeekAndShow(int64_t Time)
{
    if (FDecoder == nullptr)
        return;
    if (!FDecoder->Seek({}, Time) && !FDecoder->Seek({sfBackward}, Time) && !FDecoder->Seek({sfAny}, Time))
        return;
    if (!FDecoder->DecodeNextFrame(-1))
        return;
    // A frame without a time reads as before every target: decoding goes on
    // to the end at worst, and the last picture decoded is shown.
    while (Time > 0 && FDecoder->FramePTS() < Time)
        if (!FDecoder->DecodeNextFrame(-1))
            break;
    ShowCurrentFrame();
}

void TfrmOption::trcPreviewChange(TObject*)
{
    if (FTrackUpdating || !trcPreview->Enabled() || FDecoder == nullptr || !FDecoder->Loaded() ||
        FDecoder->VideoStreamCount() <= 0)
        return;
    const int position = trcPreview->Position();
    if (position == FLastTrackPosition)
        return;
    struct TFinally {
        TfrmOption* Form;
        int Position;
        ~TFinally() { Form->FLastTrackPosition = Position; }
    } finally{this, position};
    const TFlagScope updating(FTrackUpdating);
    const int max = trcPreview->Max();
    const int64_t target = max >= 1 ? roundEven(double(position) / max * FFileDuration) : 0;
    if (position == FLastTrackPosition + 1)
        ShowNextFrame();
    else if (position == FLastTrackPosition - 1)
        ShowPreviousFrame();
    else
        SeekAndShow(target);
}

void TfrmOption::imgPreviewClick(TObject*)
{
}
