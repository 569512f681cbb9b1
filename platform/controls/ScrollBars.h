// ScrollBars.h - the scroll bars of list and text controls: bars of our own
// with the classic geometry (an arrow of SM_CXHSCROLL at each end, a thumb
// sized by the page) that the control's content follows, and the window
// queries over them (bar rectangle, thumb extent, range and position).
#pragma once
#include <cstdint>

#include "platform/controls/Controls.h"

class QAbstractScrollArea;

enum : int { SB_HORZ = 0, SB_VERT = 1 };
// The request codes of WM_HSCROLL / WM_VSCROLL (low word of WParam; the
// high word carries the position for SB_THUMBTRACK and SB_THUMBPOSITION).
enum : uint16_t {
    SB_LINEUP = 0, SB_LINELEFT = 0, SB_LINEDOWN = 1, SB_LINERIGHT = 1, SB_PAGEUP = 2, SB_PAGELEFT = 2,
    SB_PAGEDOWN = 3, SB_PAGERIGHT = 3, SB_THUMBPOSITION = 4, SB_THUMBTRACK = 5, SB_TOP = 6, SB_BOTTOM = 7,
    SB_ENDSCROLL = 8
};
enum : uint32_t { SIF_RANGE = 0x1, SIF_PAGE = 0x2, SIF_POS = 0x4, SIF_DISABLENOSCROLL = 0x8, SIF_TRACKPOS = 0x10,
                  SIF_ALL = 0x17 };
// nMax is the last unit of the content; positions run from nMin to
// nMax - nPage + 1.
struct SCROLLINFO {
    uint32_t cbSize = 28;
    uint32_t fMask = 0;
    int nMin = 0;
    int nMax = 0;
    uint32_t nPage = 0;
    int nPos = 0;
    int nTrackPos = 0;
};
enum : int32_t { OBJID_HSCROLL = -6, OBJID_VSCROLL = -5 };
enum : uint32_t { STATE_SYSTEM_UNAVAILABLE = 0x1, STATE_SYSTEM_PRESSED = 0x8, STATE_SYSTEM_INVISIBLE = 0x8000 };
// rcScrollBar in screen coordinates; the thumb's extent along the bar,
// relative to the bar; rgstate[0] the bar's state.
struct SCROLLBARINFO {
    uint32_t cbSize = 60;
    TRect rcScrollBar;
    int dxyLineButton = 0;
    int xyThumbTop = 0;
    int xyThumbBottom = 0;
    int reserved = 0;
    uint32_t rgstate[6] = {};
};
// The window style bits the queries below report.
enum : uint32_t { WS_VISIBLE = 0x10000000, WS_DISABLED = 0x08000000, WS_VSCROLL = 0x00200000,
                  WS_HSCROLL = 0x00100000 };
enum : int { GWL_STYLE = -16 };
// Non-client hit-test codes of the bars.
enum : LRESULT { HTHSCROLL = 6, HTVSCROLL = 7 };

// One scroll bar of a windowed control. Its messages run through
// WindowProc, which a skinner may take over as it takes a control's: WM_PAINT
// (WParam a DC over the bar, (0, 0) its top-left) paints it, and the mouse
// messages (bar coordinates) drive it; the default procedure paints the
// classic look and tracks the pointer itself: an arrow or the track steps
// (again while held), the thumb is dragged. Every step reaches the control
// as WM_HSCROLL / WM_VSCROLL through its WindowProc, after the content has
// moved. A drag ends on the release, or when the pointer is lost
// (WM_CANCELMODE: the window is deactivated or the bar hidden).
class TControlScrollBar : public TMessageReceiver {
public:
    TControlScrollBar(TWinControl* AControl, int AKind);
    ~TControlScrollBar() override;

    TWndMethod WindowProc;
    void WndProc(TMessage& Message);
    void ReceiveMessage(TMessage& Message) override { WindowProc(Message); }

    TWinControl* Control() const { return FControl; }
    // SB_HORZ or SB_VERT.
    int Kind() const { return FKind; }
    // Range, page and position (every field, whatever fMask asks).
    SCROLLINFO ScrollInfo() const;
    // Shown while the control shows it, usable while there is something to
    // scroll and the control is enabled.
    bool BarVisible() const;
    bool BarEnabled() const;
    // The bar's rectangle in screen coordinates and in the control's
    // window coordinates.
    TRect ScreenRect() const;
    TRect WindowRect() const;
    // The bar's length along its axis, its arrows' length (halved on a bar
    // shorter than two arrows) and the thumb's extent relative to the bar
    // (both 0 when no thumb fits or nothing scrolls).
    int Length() const;
    int ArrowLength() const;
    void ThumbExtent(int& Top, int& Bottom) const;
    // The part at P (bar coordinates, along the axis): SB_LINEUP, SB_PAGEUP,
    // SB_THUMBTRACK, SB_PAGEDOWN, SB_LINEDOWN.
    int HitTest(TPoint P) const;
    // The part the default tracking holds pressed, -1 when none.
    int TrackPart() const { return FTrackPart; }
    void Invalidate();
    // Moves to Pos as the user would (clamped); the control hears Code.
    void ScrollTo(int Pos, uint16_t Code);

protected:
    virtual QWidget* BarWidget() const = 0;
    virtual int Minimum() const = 0;
    virtual int Maximum() const = 0;  // the last position
    virtual int PageStep() const = 0;
    virtual int SingleStep() const = 0;
    virtual int Position() const = 0;
    virtual void SetPosition(int Value) = 0;
    virtual void StartRepeat() = 0;
    virtual void StopRepeat() = 0;
    void Repeat();

private:
    void paintClassic(HDC DC);
    void press(TPoint P);
    void drag(TPoint P);
    void endTracking(bool Released);
    void step(int Part);
    void notify(uint16_t Code, int Pos);

    TWinControl* FControl;
    int FKind;
    int FTrackPart = -1;
    int FDragOffset = 0;   // pointer minus thumb top at the press
    int FTrackPos = 0;
    TPoint FLastPoint;
};

// Gives a control's scroll area our own bars in place of the toolkit's;
// the area owns them.
void InstallControlScrollBars(TWinControl* Control, QAbstractScrollArea* Area);
// The control's bar of that kind (nullptr when it has none of ours).
TControlScrollBar* FindControlScrollBar(HWND Wnd, int Bar);

// The bar's geometry and state; false for a window without that bar.
bool GetScrollBarInfo(HWND Wnd, int32_t idObject, SCROLLBARINFO& Info);
bool GetScrollInfo(HWND Wnd, int Bar, SCROLLINFO& Info);
// GWL_STYLE: WS_VISIBLE, WS_DISABLED and the bars shown; 0 for no window.
uint32_t GetWindowLong(HWND Wnd, int Index);
bool IsWindowVisible(HWND Wnd);
