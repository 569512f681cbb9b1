// The preview window over the platform's forms; everything here runs in the
// main thread (TPreviewer posts it there).
#include "engine/preview/PreviewForm.h"

#include <QRegion>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>

extern "C" {
#include <libavutil/avutil.h>
}

#include "engine/FFUtils.h"
#include "platform/controls/WindowManager.h"

namespace {

// A picture this long on its longer side still shows what is converted; a
// preview kept beside the program's window at a smaller size would be of no
// use, and is better placed over a part of it that matters less.
constexpr int usefulSide = 128;
// Smaller than that it is kept clear of what the user works with only:
// still a picture of what is converted.
constexpr int smallestSide = 64;
// A preview is a small window: at most this part of the work area's width
// and height, so that four of them fit along one side of the screen.
constexpr int areaShare = 4;
// A preview placed again while a window manager maps it at most this often.
constexpr int maxPutBacks = 3;

bool overlapsAny(const TRect& R, const std::vector<TRect>& Obstacles)
{
    return std::any_of(Obstacles.begin(), Obstacles.end(), [&](const TRect& o) {
        return !o.IsEmpty() && R.Left < o.Right && o.Left < R.Right && R.Top < o.Bottom && o.Top < R.Bottom;
    });
}

// The places for a Width x Height window inside Area that touch no obstacle,
// each with its edges on the area's or an obstacle's edges (a window that
// fits anywhere fits at one of them).
std::vector<TRect> freePlaces(const TRect& Area, int Width, int Height, const std::vector<TRect>& Obstacles)
{
    std::vector<int> xs{Area.Left, Area.Right - Width};
    std::vector<int> ys{Area.Top, Area.Bottom - Height};
    for (const TRect& o : Obstacles) {
        xs.insert(xs.end(), {o.Left, o.Right, o.Left - Width, o.Right - Width});
        ys.insert(ys.end(), {o.Top, o.Bottom, o.Top - Height, o.Bottom - Height});
    }
    std::vector<TRect> places;
    for (const int x : xs)
        for (const int y : ys) {
            const TRect r = Bounds(x, y, Width, Height);
            if (r.Left >= Area.Left && r.Top >= Area.Top && r.Right <= Area.Right && r.Bottom <= Area.Bottom
                && !overlapsAny(r, Obstacles))
                places.push_back(r);
        }
    return places;
}

struct TPreviewSizing {
    int SourceWidth, SourceHeight, FrameWidth, FrameHeight;
    int MinWidth;  // the window's, for its caption
    int Width(double Scale) const
    {
        return std::max(MinWidth, std::max(1, int(std::floor(SourceWidth * Scale))) + FrameWidth);
    }
    int Height(double Scale) const { return std::max(1, int(std::floor(SourceHeight * Scale))) + FrameHeight; }
};

// The largest scale between Lowest and Highest at which the window has a
// place beside Obstacles, at its place nearest Anchor; none when even the
// lowest has none.
std::optional<TPreviewPlace> placeBeside(const TRect& Area, const TPreviewSizing& Size, double Lowest, double Highest,
                                         const std::vector<TRect>& Obstacles, TPoint Anchor)
{
    const auto fits = [&](double s) { return !freePlaces(Area, Size.Width(s), Size.Height(s), Obstacles).empty(); };
    if (Lowest > Highest || !fits(Lowest))
        return std::nullopt;
    double scale = Lowest;
    if (fits(Highest)) {
        scale = Highest;
    } else {
        double above = Highest;
        for (int i = 0; i < 24; ++i) {
            const double middle = (scale + above) / 2;
            (fits(middle) ? scale : above) = middle;
        }
    }
    const std::vector<TRect> places = freePlaces(Area, Size.Width(scale), Size.Height(scale), Obstacles);
    const auto distance = [&](const TRect& r) {
        const TPoint c = r.CenterPoint();
        return int64_t(c.X - Anchor.X) * (c.X - Anchor.X) + int64_t(c.Y - Anchor.Y) * (c.Y - Anchor.Y);
    };
    const auto nearer = [&](const TRect& a, const TRect& b) {
        const int64_t da = distance(a), db = distance(b);
        if (da != db)
            return da < db;
        return a.Top != b.Top ? a.Top < b.Top : a.Left < b.Left;
    };
    return TPreviewPlace{*std::min_element(places.begin(), places.end(), nearer), scale};
}

}  // namespace

TPreviewPlace PlacePreview(const TRect& Area, int SourceWidth, int SourceHeight, int FrameWidth, int FrameHeight,
                           const std::vector<TKeepClear>& KeepClear, const std::vector<TRect>& Others,
                           int MinWidth)
{
    // A window narrower than its caption's text shows "..." where the
    // picture's time belongs: it is as wide as the caption needs (where the
    // area is that wide), the picture in its middle at the size it has.
    const TPreviewSizing size{std::max(1, SourceWidth), std::max(1, SourceHeight), FrameWidth, FrameHeight,
                              std::min(MinWidth, Area.Width())};
    // Never larger than the picture, nor than its share of the work area
    // (a work area too small for even that: the whole of it).
    const int shareWidth = Area.Width() / areaShare, shareHeight = Area.Height() / areaShare;
    const bool shared = shareWidth > FrameWidth && shareHeight > FrameHeight;
    const double highest = std::max(
        0.01, std::min({1.0, double((shared ? shareWidth : Area.Width()) - FrameWidth) / size.SourceWidth,
                        double((shared ? shareHeight : Area.Height()) - FrameHeight) / size.SourceHeight}));
    const int longer = std::max(size.SourceWidth, size.SourceHeight);
    const double useful = std::min(highest, std::min(1.0, double(usefulSide) / longer));
    const double smallest = std::min(useful, double(smallestSide) / longer);
    // Near the program's window: beside it, it is seen with it.
    TPoint anchor = Area.CenterPoint();
    bool keepsAny = false;
    for (const auto& set : KeepClear)
        if (!set.Rects.empty()) {
            TRect all = set.Rects.front();
            for (const TRect& r : set.Rects)
                UnionRect(all, all, r);
            anchor = all.CenterPoint();
            keepsAny = true;
            break;
        }
    for (size_t i = 0; i < KeepClear.size(); ++i) {
        std::vector<TRect> obstacles = KeepClear[i].Rects;
        obstacles.insert(obstacles.end(), Others.begin(), Others.end());
        if (auto p = placeBeside(Area, size, KeepClear[i].Shrinks ? smallest : useful, i == 0 ? highest : useful,
                                 obstacles, anchor))
            return *p;
    }
    // Over the program's window it is small; with nothing to keep in view,
    // as large as beside it.
    if (auto p = placeBeside(Area, size, useful, keepsAny ? useful : highest, Others, anchor))
        return *p;
    const int width = size.Width(highest), height = size.Height(highest);
    return {Bounds(Area.Left + std::max(0, (Area.Width() - width) / 2),
                   Area.Top + std::max(0, (Area.Height() - height) / 2), width, height),
            highest};
}

TPreviewPicture::TPreviewPicture(TComponent* AOwner) : TCustomControl(AOwner) {}

void TPreviewPicture::Paint()
{
    if (FPicture.Empty())
        return;
    // Pixels that are not square (a 16:9 disc's 720x576) are drawn at the
    // shape the picture is seen at, as the options dialog draws its frames.
    const int shownWidth = ShownWidth(FPicture.Width(), FPicture.Height(), FDisplayAspect);
    const int width = FScale >= 1.0 ? shownWidth : std::max(1, int(std::lround(shownWidth * FScale)));
    const int height =
        FScale >= 1.0 ? FPicture.Height() : std::max(1, int(std::lround(FPicture.Height() * FScale)));
    // A window widened for its caption shows the picture in its middle.
    const int left = FLeft;
    if (left > 0) {
        Canvas()->Brush()->SetColor(clBlack);
        Canvas()->FillRect(Rect(0, 0, left, ClientHeight()));
        Canvas()->FillRect(Rect(left + width, 0, ClientWidth(), ClientHeight()));
    }
    if (width == FPicture.Width() && height == FPicture.Height())
        Canvas()->Draw(left, 0, &FPicture);
    else
        Canvas()->StretchDraw(Rect(left, 0, left + width, height), &FPicture);
}

void TPreviewPicture::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    TCustomControl::MouseDown(Button, Shift, X, Y);
    // Dragging the picture moves the window, as dragging its caption would:
    // the form follows the pointer while the button is held. A move handed
    // to a window manager at the press would go on after a quick click's
    // release and drag the window with no button held.
    if (auto* preview = dynamic_cast<TPreviewForm*>(GetParentForm(this)))
        preview->AcceptFocus();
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
    // Placed by its own rule, beside the program's window and the other
    // previews: centred on the screen, every preview would cover the one
    // before and the program's list.
    SetPosition(poDesigned);
    OnCloseQuery = TCloseQueryEvent(this, &TPreviewForm::closeQuery);
    auto picture = std::make_unique<TPreviewPicture>(this);
    FPictureControl = picture.release();  // the form owns its components
    FPictureControl->SetParent(this);
    FPictureControl->SetAlign(alClient);
}

void TPreviewForm::AdjustWindowFlags(Qt::WindowFlags& Flags) const
{
    if (FRefusesFocus)
        Flags |= Qt::WindowDoesNotAcceptFocus;
}

void TPreviewForm::AcceptFocus()
{
    if (!FRefusesFocus)
        return;
    FRefusesFocus = false;
    if (!HandleAllocated())
        return;
    // Told in place: the window stays where it is, shown.
    QWidget* w = Widget();
    const Qt::WindowFlags flags = w->windowFlags() & ~Qt::WindowDoesNotAcceptFocus;
    w->overrideWindowFlags(flags);
    if (w->windowHandle() != nullptr)
        w->windowHandle()->setFlags(flags);
    ActivateWindow(w);
}

void TPreviewForm::closeQuery(TObject*, bool& CanClose)
{
    CanClose = true;
    if (FOnClosed)
        FOnClosed();
}

void TPreviewForm::PaintFrame(const QImage& picture, int frameNumber, int64_t pts, double displayAspect)
{
    FFrameNumber = frameNumber;
    FPictureControl->Picture().SetImage(picture);
    FPictureControl->SetDisplayAspect(displayAspect);
    if (!FShownOnce) {
        FShownOnce = true;
        fitFirstFrame(ShownWidth(picture.width(), picture.height(), displayAspect), picture.height());
    } else if (managerFrame() != FPlacedFrame || frameSize() != FPlacedFrameSize) {
        // A window manager put its frame around the window after it was
        // shown: placed again so that its caption and close button show.
        place();
    }
    SetCaption(MicrosecondsToText(pts));
    FPictureControl->Invalidate();
    checkPlaced();
}

void TPreviewForm::WorkAreaChanged(const std::vector<TRect>& Before)
{
    if (!FShownOnce || !Visible() || FPlacing || MovingOrSizing())
        return;
    // The window manager may still be fitting its windows to the new screen.
    FWorkAreaRefits = maxPutBacks;
    // Placed again by its own rule only when the change left it outside.
    if (WorkAreaToMoveInto(outerBounds(), Before, MonitorWorkAreas()))
        place();
}

void TPreviewForm::fitFirstFrame(int Width, int Height)
{
    FSourceWidth = Width;
    FSourceHeight = Height;
    place();
    // A preview opens while the user works in the program's window (types
    // into its list or a dialog): it shows without taking the activation,
    // so that no key meant for that window lands in the preview. The window
    // manager hears it too (a user time of 0 at the map); the user gives
    // the preview the activation by pressing on it, as any window.
    HandleNeeded();
    Widget()->setAttribute(Qt::WA_ShowWithoutActivating);
    if (!FPlaceWatch)
        FPlaceWatch = std::make_unique<TWindowPlaceWatch>([this] { return HandleAllocated() ? Widget() : nullptr; },
                                                          [this] {
                                                              checkPlaced();
                                                              keepOnWorkArea();
                                                          });
    SetVisible(true);
    // Shown, the window may have gained a frame of its own (a skin's).
    place();
}

QSize TPreviewForm::frameSize() const
{
    const QMargins manager = managerFrame();
    return QSize(this->Width() - ClientWidth() + manager.left() + manager.right(),
                 this->Height() - ClientHeight() + manager.top() + manager.bottom());
}

void TPreviewForm::Resize()
{
    TForm::Resize();
    if (!FShownOnce || FPlacing || frameSize() == FPlacedFrameSize)
        return;
    const QSize frame = frameSize();
    if (frame.width() >= 0 && frame.height() >= 0) {
        place();
        return;
    }
    // Amid a change of size (one the window system reports, taken in one
    // side at a time) the form's size and its client's disagree, and a
    // frame read from them is no frame at all: a negative one placed the
    // window partly off the screen. Placed once the change is whole.
    if (FReplaceAsked || !HandleAllocated())
        return;
    FReplaceAsked = true;
    QMetaObject::invokeMethod(
        Widget(),
        [this] {
            FReplaceAsked = false;
            const QSize now = frameSize();
            if (FShownOnce && !FPlacing && now != FPlacedFrameSize && now.width() >= 0 && now.height() >= 0)
                place();
        },
        Qt::QueuedConnection);
}

void TPreviewForm::checkPlaced()
{
    if (FPlaced || !FShownOnce || FPlacing || FPutBackAsked || !FPlacedAt || !HandleAllocated())
        return;
    // The window manager has mapped the window once the X server shows it:
    // its frame is around it then, and its own placing (if any) done.
    const std::optional<TWindowOnScreen> shown = WindowOnScreen(Widget()->internalWinId());
    if (!shown) {
        // Off an X server no window manager places it: shown is placed.
        if (XConnection() == nullptr)
            if (const QWindow* window = Widget()->windowHandle(); window != nullptr && window->isExposed())
                FPlaced = true;
        return;
    }
    if (!shown->Viewable)
        return;
    // Placed before the window manager's frame was known: placed again with
    // it (a frame put around the window where it stands would leave its
    // caption above the screen, or over another preview). Frames that never
    // settle end the placing as it stands.
    if (managerFrame() != FPlacedFrame || frameSize() != FPlacedFrameSize) {
        if (FPutBacks < maxPutBacks)
            putBack();
        else
            FPlaced = true;
        return;
    }
    // Shown elsewhere, it is still being moved: the move is put back as it
    // reaches the form.
    if (shown->Area.topLeft() == QPoint(FPlacedAt->X, FPlacedAt->Y))
        FPlaced = true;
}

void TPreviewForm::keepOnWorkArea()
{
    if (FWorkAreaRefits <= 0 || !FPlaced || FPlacing || !FShownOnce || !Visible() || !HandleAllocated()
        || MovingOrSizing() || PointerButtonDown())
        return;
    // Read from the X server: the manager's own move may not have reached
    // the toolkit at all.
    const std::optional<TWindowOnScreen> shown = WindowOnScreen(Widget()->internalWinId());
    if (!shown || !shown->Viewable)
        return;
    QRegion work;
    for (const TRect& a : MonitorWorkAreas())
        if (!a.IsEmpty())
            work += QRect(a.Left, a.Top, a.Width(), a.Height());
    if (QRegion(shown->Area.marginsAdded(managerFrame())).subtracted(work).isEmpty())
        return;
    --FWorkAreaRefits;
    place();
    // The toolkit may still believe the window stands where it was placed
    // before, and would ask nothing for that place.
    AskWindowPlace(Widget()->internalWinId(), Widget()->geometry());
}

void TPreviewForm::putBack()
{
    if (FPutBackAsked)
        return;
    ++FPutBacks;
    FPutBackAsked = true;
    // After the toolkit has taken in the manager's move: placed again by
    // its own rule, now with the manager's frame known.
    QMetaObject::invokeMethod(
        Widget(),
        [this] {
            FPutBackAsked = false;
            if (!FPlaced && FPlacedAt && !PointerButtonDown())
                place();
            checkPlaced();
        },
        Qt::QueuedConnection);
}

void TPreviewForm::BoundsChanged(bool Moved, bool Resized)
{
    TForm::BoundsChanged(Moved, Resized);
    // A place its user gives it stays, on the work area or off it.
    if (PointerButtonDown() || MovingOrSizing())
        FWorkAreaRefits = 0;
    if (!Moved || FPlacing || !FPlacedAt || !FShownOnce || !HandleAllocated())
        return;
    if (Left() == FPlacedAt->X && Top() == FPlacedAt->Y) {
        checkPlaced();
        return;
    }
    // A window manager's placing acts while it maps the window, before the
    // window shows where it was placed. A move after that is its user's,
    // by its picture or by the manager's title bar (some managers tell of
    // that only once the button is up), or one the manager makes for a
    // reason of its own (to keep it inside the work area): the place is the
    // window's from now on. So is one the manager insists on.
    if (FPlaced || PointerButtonDown() || MovingOrSizing() || FPutBacks >= maxPutBacks) {
        FPlaced = true;
        FPlacedAt.reset();
        return;
    }
    putBack();
}

QMargins TPreviewForm::managerFrame() const
{
    if (!HandleAllocated())
        return QMargins();
    const QWindow* window = const_cast<TPreviewForm*>(this)->Widget()->windowHandle();
    return window != nullptr && window->isVisible() ? window->frameMargins() : QMargins();
}

TRect TPreviewForm::outerBounds() const
{
    const QMargins m = managerFrame();
    const TRect b = BoundsRect();
    return {b.Left - m.left(), b.Top - m.top(), b.Right + m.right(), b.Bottom + m.bottom()};
}

TRect TPreviewForm::claimedBounds() const
{
    if (!FPlacedAt)
        return outerBounds();
    const QMargins m = managerFrame();
    return {FPlacedAt->X - m.left(), FPlacedAt->Y - m.top(), FPlacedAt->X + Width() + m.right(),
            FPlacedAt->Y + Height() + m.bottom()};
}

void TPreviewForm::place()
{
    const std::vector<TKeepClear> keep = FKeepClear ? FKeepClear() : std::vector<TKeepClear>();
    // The screen of what is kept in view (the program's window), else the
    // middle one.
    TPoint on{Screen->Width() / 2, Screen->Height() / 2};
    for (const auto& set : keep)
        if (!set.Rects.empty()) {
            on = set.Rects.front().CenterPoint();
            break;
        }
    const TRect area = GetMonitorWorkArea(on);
    const QMargins manager = managerFrame();
    FPlacedFrame = manager;
    FPlacedFrameSize = frameSize();
    const int frameWidth = FPlacedFrameSize.width();
    const int frameHeight = FPlacedFrameSize.height();
    FPlacing = true;
    std::vector<TRect> others;
    for (int i = 0; i < Screen->FormCount(); ++i)
        if (const auto* other = dynamic_cast<const TPreviewForm*>(Screen->Forms(i));
            other != nullptr && other != this && other->FShownOnce && other->Visible())
            others.push_back(other->claimedBounds());
    // As wide as the caption needs to show the picture's time whole.
    const String widestTime = MicrosecondsToText(0);
    const int captionWidth = HandleAllocated() ? int(Perform(CM_CAPTIONWIDTH, 0, LPARAM(&widestTime))) : 0;
    const TPreviewPlace p =
        PlacePreview(area, FSourceWidth, FSourceHeight, frameWidth, frameHeight, keep, others, captionWidth);
    FPictureControl->SetScale(p.Scale);
    const int pictureWidth = std::max(1, int(std::floor(FSourceWidth * p.Scale)));
    const int clientWidth = std::max(pictureWidth, p.Outer.Width() - frameWidth);
    FPictureControl->SetLeft((clientWidth - pictureWidth) / 2);
    SetClientWidth(clientWidth);
    SetClientHeight(std::max(1, int(std::floor(FSourceHeight * p.Scale))));
    SetBounds(p.Outer.Left + manager.left(), p.Outer.Top + manager.top(), this->Width(), this->Height());
    FPlacedAt = TPoint{Left(), Top()};
    FPlacing = false;
}

void InstallPreviewForm(TPreviewKeepClear KeepClear)
{
    SetPreviewWindowFactory([KeepClear](std::function<void()> onClosed) -> std::unique_ptr<IPreviewWindow> {
        return std::make_unique<TPreviewForm>(std::move(onClosed), KeepClear);
    });
}
