// PreviewForm.h - the preview window of a conversion task: a stay-on-top tool
// window showing the last frame, with the frame's time as its caption.
#pragma once
#include <optional>
#include <QMargins>
#include <QSize>
#include <functional>
#include <memory>
#include <vector>

#include "engine/Previewer.h"
#include "platform/controls/Controls.h"
#include "platform/controls/Forms.h"
#include "platform/controls/WindowManager.h"
#include "platform/graphics/Bitmap.h"

// The frame, drawn at (0, 0) at the shape it is seen at; pressing anywhere
// in it drags the window.
class TPreviewPicture : public TCustomControl {
public:
    explicit TPreviewPicture(TComponent* AOwner);
    String ClassName() const override { return String::fromLatin1("TPreviewPicture"); }
    TBitmap& Picture() { return FPicture; }
    // The shape (width over height) the picture is drawn at, its height
    // kept; 0: its size's.
    void SetDisplayAspect(double Value) { FDisplayAspect = Value; }
    // Below 1 every frame is drawn smaller by that factor.
    double Scale() const { return FScale; }
    void SetScale(double Value) { FScale = Value; }
    // Where every frame is drawn from the left (beside it, black): a window
    // wider than its first picture for its caption's sake shows it centred.
    void SetLeft(int Value) { FLeft = Value; }

protected:
    void Paint() override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;

private:
    TBitmap FPicture;
    double FScale = 1.0;
    double FDisplayAspect = 0.0;
    int FLeft = 0;
};

// Where a preview goes: its window with every frame (Outer) and the factor
// its picture is drawn at (at most 1).
struct TPreviewPlace {
    TRect Outer;
    double Scale = 1.0;
};
// The place in Area for a picture of SourceWidth x SourceHeight whose frames
// add FrameWidth x FrameHeight: beside the first set of KeepClear, the
// picture as large as it is or as its share of the area allows; beside a
// later set (over a part of the program's window) at a useful size, which
// covers less and leaves room for the previews after it, or beside a set
// that Shrinks smaller, down to a picture of 64 px on its longer side;
// beside Others (the previews shown), as near the first set as can be. With
// room for no set, it keeps clear of Others only; with no room beside them
// either, it is centred in Area at the size that fits. The window is never narrower than
// MinWidth (its caption's text needs that much), where Area is that wide;
// the picture keeps its size in it.
TPreviewPlace PlacePreview(const TRect& Area, int SourceWidth, int SourceHeight, int FrameWidth, int FrameHeight,
                           const std::vector<TKeepClear>& KeepClear, const std::vector<TRect>& Others,
                           int MinWidth = 0);

class TPreviewForm : public TForm, public IPreviewWindow {
public:
    // onClosed runs when the user closes the window.
    explicit TPreviewForm(std::function<void()> onClosed, TPreviewKeepClear keepClear = {});
    String ClassName() const override { return String::fromLatin1("TPreviewForm"); }

    void PaintFrame(const QImage& picture, int frameNumber, int64_t pts, double displayAspect = 0.0) override;
    // Left off the work areas by a change of the screens: placed again by
    // its rule.
    void WorkAreaChanged(const std::vector<TRect>& Before) override;
    int FrameNumber() const { return FFrameNumber; }
    TPreviewPicture* Picture() const { return FPictureControl; }
    // The user pressed on the window: from now on it takes the input focus
    // as any window does, and takes it now.
    void AcceptFocus();

protected:
    // A frame that comes around the window after it was placed (a skin's)
    // makes it larger where it stands: placed again for it.
    void Resize() override;
    // A window manager that puts the window by a placing rule of its own
    // when it maps it (fluxbox does, whatever place the window asks for)
    // would leave it over the program's list: placed again until the
    // window manager shows it where it was placed. Moved after that, by its
    // user or by the window manager, it stays where it is moved.
    void BoundsChanged(bool Moved, bool Resized) override;
    // Until the user presses on it, the window refuses the input focus:
    // window managers that focus every new window whatever it asks (fluxbox,
    // icewm) would give it the keys the user types into another window.
    void AdjustWindowFlags(Qt::WindowFlags& Flags) const override;

private:
    void closeQuery(TObject* Sender, bool& CanClose);
    // Its placing is done once the window shows where it was placed, with
    // the window manager's frame known to the placing (or once the window
    // manager would not have it there, or its user moved it); until then
    // a window manager's move of it is put back.
    void checkPlaced();
    // After a change of the work areas, a window manager that fits its
    // windows to the new screen may move or size the window again, after
    // the place the change gave it and without telling it (icewm does,
    // over its own task bar): until its user moves it, a window the X
    // server shows off the work areas is placed again, a few times at most.
    void keepOnWorkArea();
    // Placed again by its own rule, after a window manager's move while
    // the window was being mapped, or for a frame the placing did not know.
    void putBack();
    // The frames' size around the client area as the window stands now.
    QSize frameSize() const;
    // Sizes the window for the first frame, Width x Height as it is seen,
    // within the work area (scaling the picture when it is larger) and
    // places it beside what must stay in view and the other previews when
    // there is room.
    void fitFirstFrame(int Width, int Height);
    // Places the window, its frames (a skin's, a window manager's) included,
    // for the source size.
    void place();
    // The window manager's frame around the window, once it manages it.
    QMargins managerFrame() const;
    // The window on the screen with the window manager's frame.
    TRect outerBounds() const;
    // Where the window stands for the previews placed after it: where it
    // was placed, while a window manager's move of it is still to be put
    // back; where it stands once its user moved it.
    TRect claimedBounds() const;

    std::function<void()> FOnClosed;
    TPreviewKeepClear FKeepClear;
    int FSourceWidth = 0;
    int FSourceHeight = 0;
    QMargins FPlacedFrame;  // the manager's frame the last placing knew
    QSize FPlacedFrameSize;  // every frame's size the last placing knew
    bool FPlacing = false;
    std::optional<TPoint> FPlacedAt;  // where the last placing put the window
    // Placed again while it was being mapped: so few times, that a manager
    // that will not have it there does not move it to and fro.
    int FPutBacks = 0;
    bool FPutBackAsked = false;  // one is queued
    bool FReplaceAsked = false;  // a placing after a change of size is queued
    bool FPlaced = false;  // its placing is done (see checkPlaced)
    int FWorkAreaRefits = 0;  // placings left to keepOnWorkArea
    // Hears the window manager's moves of the window and of its frame, and
    // its mapping and framing of the window.
    std::unique_ptr<TWindowPlaceWatch> FPlaceWatch;
    TPreviewPicture* FPictureControl;  // owned by the form
    bool FShownOnce = false;
    bool FRefusesFocus = true;
    int FFrameNumber = 0;
};

// Makes previewers show TPreviewForm windows, leaving KeepClear in view.
void InstallPreviewForm(TPreviewKeepClear KeepClear = {});
