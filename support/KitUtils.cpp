/*
 * Carries window positions, sizes and states between a form and a settings storage, and supplies
 * observable points and rectangles, hidden windows, a clock and a reference helper. Storing reads
 * the window's placement, fits its normal bounds to the monitor's work area and writes them as
 * comma-separated texts, once under a name with the desktop size and once under the plain name.
 * Loading prefers the text of the current desktop size, and applies it only when the pixels per
 * inch match and two opposite corners lie on a monitor. Both directions run inside one storage
 * update, which a scope object closes on early returns too.
 */
#include "support/KitUtils.h"

#include <algorithm>
#include <chrono>

#include "platform/rtl/Format.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/TypInfo.h"
#include "support/KitAppStorage.h"
#include "support/SxStrings.h"

// ---------------------------------------------------------------- TKitPoint

const TClassInfo* TKitPoint::ClassInfo() const { return &StaticClassInfo(); }
const TClassInfo& TKitPoint::StaticClassInfo()
{
    // Built at the first call and shared by all points. The entries hold the setters, so a write
    // through this table notifies just as a direct SetX does.
    static const TClassInfo info = TClassInfoBuilder<TKitPoint>("TKitPoint")
                                       .Int("X", &TKitPoint::X, &TKitPoint::SetX, 0)
                                       .Int("Y", &TKitPoint::Y, &TKitPoint::SetY, 0)
                                       .Build();
    return info;
}

void TKitPoint::changed()
{
    if (OnChange)
        OnChange(this);
}

// An equal value returns before the notification, so a handler that writes the same value back
// does not start an endless round.
void TKitPoint::SetX(int Value)
{
    if (Value == FX)
        return;
    FX = Value;
    changed();
}

void TKitPoint::SetY(int Value)
{
    if (Value == FY)
        return;
    FY = Value;
    changed();
}

// Both coordinates are copied before the single notification, so a handler never sees a new X
// beside an old Y. A source of another type is left to the base class.
void TKitPoint::Assign(const TPersistent* Source)
{
    if (auto* p = dynamic_cast<const TKitPoint*>(Source)) {
        FX = p->FX;
        FY = p->FY;
        changed();
        return;
    }
    TPersistent::Assign(Source);
}

// ----------------------------------------------------------------- TKitRect

TKitRect::TKitRect() : FTopLeft(std::make_unique<TKitPoint>()), FBottomRight(std::make_unique<TKitPoint>())
{
    // SetLeft, for example, runs through the point's SetX and changed() into pointChanged, so the
    // rectangle needs no comparison of its own. The points are owned here and their delegates hold
    // this rectangle's address.
    FTopLeft->OnChange = TNotifyEvent(this, &TKitRect::pointChanged);
    FBottomRight->OnChange = TNotifyEvent(this, &TKitRect::pointChanged);
}

TKitRect::~TKitRect() = default;

const TClassInfo* TKitRect::ClassInfo() const { return &StaticClassInfo(); }
const TClassInfo& TKitRect::StaticClassInfo()
{
    using C = TKitRect;
    static const TClassInfo info = TClassInfoBuilder<C>("TKitRect")
                                       .Int("Left", &C::Left, &C::SetLeft, 0)
                                       .Int("Top", &C::Top, &C::SetTop, 0)
                                       .Int("Right", &C::Right, &C::SetRight, 0)
                                       .Int("Bottom", &C::Bottom, &C::SetBottom, 0)
                                       .Build();
    return info;
}

// The sending point is dropped: listeners get the rectangle as sender, whichever corner changed.
void TKitRect::pointChanged(TObject*)
{
    if (OnChange)
        OnChange(this);
}

void TKitRect::Assign(const TPersistent* Source)
{
    if (auto* r = dynamic_cast<const TKitRect*>(Source)) {
        // Values are copied into the existing points, so two rectangles never share a point and
        // the handlers set in the constructor stay in place.
        FTopLeft->Assign(r->TopLeft());
        FBottomRight->Assign(r->BottomRight());
        pointChanged(this);
        return;
    }
    TPersistent::Assign(Source);
}

// ------------------------------------------------------- placement values

namespace {
// Listed in the order of TPlacementOption; a new option needs its name at the same position.
constexpr const char* placementOptionNames[] = {"fpState", "fpSize", "fpLocation", "fpActiveControl"};

// The storage update is closed however the body ends.
class TUpdateScope {
public:
    // S must not be null and must outlive the scope, since the destructor calls it again.
    explicit TUpdateScope(TKitCustomAppStorage* S) : FStorage(S) { FStorage->BeginUpdate(); }
    ~TUpdateScope() { FStorage->EndUpdate(); }
    // A copy would call EndUpdate a second time for one BeginUpdate.
    TUpdateScope(const TUpdateScope&) = delete;
    TUpdateScope& operator=(const TUpdateScope&) = delete;

private:
    TKitCustomAppStorage* FStorage;
};

String valuePath(TKitCustomAppStorage* Storage, const String& Path, const char* Name)
{
    (void)Storage;
    return TKitCustomAppStorage::JoinPaths({Path, QString::fromLatin1(Name)});
}

// Callers count words from 1: in "10,20,300,400" word 3 gives 300. A word that is absent or no
// number gives Default, so a damaged text still yields usable values.
int wordOf(const String& Text, int N, int Default)
{
    static const TSysCharSet delimiters = SysCharSetOf(" ,");
    return StrToIntDef(NthWord(N, Text, delimiters), Default);
}

// Without an application or a main form yet, any form counts as the main one, which covers a form
// restored while the program is still starting.
bool isMainForm(const TCustomForm* Form)
{
    return Application == nullptr || Application->MainForm() == nullptr || Application->MainForm() == Form;
}
}  // namespace

const TEnumInfo TPlacementOptionInfo{"TPlacementOption", placementOptionNames};

// A desktop of 1920 by 1080 gives "(1920x1080)", so NormPos is stored as "NormPos(1920x1080)".
// Without a Screen the suffix is "(0x0)".
String ResolutionSuffix()
{
    const int w = Screen != nullptr ? Screen->DesktopWidth() : 0;
    const int h = Screen != nullptr ? Screen->DesktopHeight() : 0;
    return Format(QStringLiteral("(%dx%d)"), {w, h});
}

// A desktop size with no text of its own falls back to the plain name, which holds the text
// written last on whatever desktop.
String ReadPlacementText(TKitCustomAppStorage* Storage, const String& Path)
{
    const String suffixed = Path + ResolutionSuffix();
    if (Storage->ValueStored(suffixed))
        return Storage->ReadString(suffixed, String());
    return Storage->ReadString(Path, String());
}

// Both names are written each time; leaving out the plain one would give a new desktop size
// nothing to start from.
void WritePlacementText(TKitCustomAppStorage* Storage, const String& Path, const String& Text)
{
    Storage->WriteString(Path + ResolutionSuffix(), Text);
    Storage->WriteString(Path, Text);
}

void SetPositionQuietly(TCustomForm* Form, TPosition Position) { Form->SetPosition(Position); }

// Right and Bottom lie just outside the rectangle, hence the 1 taken off: a window filling a
// 1920-pixel monitor from 0 is tested at 1919, as 1920 would already be off it. The two corners
// may be on different monitors.
bool RectOnMonitors(const TRect& R)
{
    return Screen != nullptr && Screen->MonitorIndexFromPoint(R.TopLeft()) >= 0 &&
           Screen->MonitorIndexFromPoint(TPoint{R.Right - 1, R.Bottom - 1}) >= 0;
}

void StoreWindowPlacement(TCustomForm* Form, TKitCustomAppStorage* Storage, const String& Path,
                          TPlacementOptions Options)
{
    if (Options == TPlacementOptions{fpActiveControl} || Form == nullptr || Storage == nullptr)
        return;
    TUpdateScope update(Storage);
    WINDOWPLACEMENT p;
    GetWindowPlacement(Form->Handle(), &p);
    // ApplicationMinimized is true only when a main form exists, so together the two tests mean
    // that Form is that main form and is minimised.
    if (isMainForm(Form) && ApplicationMinimized())
        p.showCmd = SW_SHOWMINIMIZED;
    // The window system uses the minimised position only when this flag is set. It is stored with
    // Flags, so the load hands it back to SetWindowPlacement.
    if (Form->FormStyle() == fsMDIChild && Form->WindowState() == wsMinimized)
        p.flags |= WPF_SETMINPOSITION;
    if (Options.Contains(fpState))
        Storage->WriteInteger(valuePath(Storage, Path, "ShowCmd"), int(p.showCmd));
    if (Options.Contains(fpSize) || Options.Contains(fpLocation)) {
        Storage->WriteInteger(valuePath(Storage, Path, "Flags"), int(p.flags));
        // The load compares this with its own value and drops bounds measured at another density.
        Storage->WriteInteger(valuePath(Storage, Path, "PixelsPerInch"), Screen != nullptr ? Screen->PixelsPerInch() : 96);
        WritePlacementText(Storage, valuePath(Storage, Path, "MinMaxPos"),
                           Format(QStringLiteral("%d,%d,%d,%d"), {p.ptMinPosition.X, p.ptMinPosition.Y,
                                                                  p.ptMaxPosition.X, p.ptMaxPosition.Y}));
        // The place stored for the next start is one a window can have on
        // the screen: inside the work area of its monitor, moved in and no
        // larger (a window left past the edge, or a normal size the window
        // system gave too large, would come back past the screen).
        TRect r = p.rcNormalPosition;
        // The centre chooses the monitor, so a window lying across two is fitted to the one that
        // holds its middle.
        const TRect work = GetMonitorWorkArea(TPoint{r.Left + r.Width() / 2, r.Top + r.Height() / 2});
        if (!work.IsEmpty() && r.Width() > 0 && r.Height() > 0) {
            // Limiting the size first keeps the upper bound of each clamp from falling below the
            // lower one, which std::clamp requires. With a work area from 0 to 1920, a window 400
            // wide at 1800 moves to 1520 and ends at 1920.
            const int w = std::min(r.Width(), work.Width()), h = std::min(r.Height(), work.Height());
            const int left = std::clamp(r.Left, work.Left, work.Right - w);
            const int top = std::clamp(r.Top, work.Top, work.Bottom - h);
            r = Rect(left, top, left + w, top + h);
        }
        // A window a smaller screen holds smaller for now keeps the size its
        // user gave it: the next start on a screen with room opens at that
        // size (and on a small one fits it again). A window at its own size
        // is stored no larger than the work area, as above.
        const TRect own = Form->OwnNormalBounds();
        const TRect& normal = p.rcNormalPosition;
        // Say the form's own width is 1200 but the screen holds it at 1000: the stored width
        // becomes 1200, from the fitted left edge, and may reach past the work area.
        const bool heldSmaller = own.Width() > normal.Width() || own.Height() > normal.Height();
        if (heldSmaller)
            r = Bounds(r.Left, r.Top, std::max(r.Width(), own.Width()), std::max(r.Height(), own.Height()));
        WritePlacementText(Storage, valuePath(Storage, Path, "NormPos"),
                           Format(QStringLiteral("%d,%d,%d,%d"), {r.Left, r.Top, r.Right, r.Bottom}));
    }
}

void LoadWindowPlacement(TCustomForm* Form, TKitCustomAppStorage* Storage, const String& Path,
                         TPlacementOptions Options)
{
    if (Options == TPlacementOptions{fpActiveControl} || Form == nullptr || Storage == nullptr)
        return;
    TUpdateScope update(Storage);
    WINDOWPLACEMENT p;
    // Starting from the current placement keeps whatever the options or the storage do not supply.
    GetWindowPlacement(Form->Handle(), &p);
    // SetWindowPlacement also applies showCmd, so a form not yet visible would otherwise appear
    // here, before its state is set below.
    if (!Form->Visible())
        p.showCmd = SW_HIDE;
    const bool withSize = Options.Contains(fpSize), withLocation = Options.Contains(fpLocation);
    if (withSize || withLocation) {
        bool found = false;
        p.flags = UINT(Storage->ReadInteger(valuePath(Storage, Path, "Flags"), int(p.flags)));
        String text = ReadPlacementText(Storage, valuePath(Storage, Path, "MinMaxPos"));
        if (!text.isEmpty()) {
            found = true;
            // The text holds the minimised position in words 1 and 2 and the maximised position in
            // words 3 and 4; each pair follows its own option.
            if (withLocation)
                p.ptMinPosition = TPoint{wordOf(text, 1, 0), wordOf(text, 2, 0)};
            if (withSize)
                p.ptMaxPosition = TPoint{wordOf(text, 3, 0), wordOf(text, 4, 0)};
        }
        text = ReadPlacementText(Storage, valuePath(Storage, Path, "NormPos"));
        if (!text.isEmpty()) {
            found = true;
            // A minimised or maximised form answers with its normal bounds.
            const TRect cur = Form->NormalBounds();
            TRect& r = p.rcNormalPosition;
            r.Left = withLocation ? wordOf(text, 1, cur.Left) : cur.Left;
            r.Top = withLocation ? wordOf(text, 2, cur.Top) : cur.Top;
            if (withSize) {
                // The stored right edge is shifted by the distance between the used and the stored
                // left edge, which keeps the stored width. With "100,50,500,350" and only the size
                // wanted on a form at left 10, Right is 500 + 10 - 100 = 410, so the width is
                // still 400.
                r.Right = wordOf(text, 3, cur.Width()) + r.Left - wordOf(text, 1, cur.Left);
                r.Bottom = wordOf(text, 4, cur.Height()) + r.Top - wordOf(text, 2, cur.Top);
            } else {
                r.Right = cur.Width() + r.Left;
                r.Bottom = cur.Height() + r.Top;
            }
        }
        const int ppi = Screen != nullptr ? Screen->PixelsPerInch() : 96;
        // A missing value reads as the current density and is accepted; a different one cancels
        // the restore of the bounds, though the state below is still applied.
        if (found)
            found = Storage->ReadInteger(valuePath(Storage, Path, "PixelsPerInch"), ppi) == ppi;
        const TRect& r = p.rcNormalPosition;
        if (found && r.Left < r.Right && RectOnMonitors(r)) {
            if (!Form->ComponentState().Contains(csDesigning)) {
                const TPosition pos = Form->Position();
                // Position must stop claiming what was just restored. With only the size restored,
                // poDefault becomes poDefaultPosOnly, leaving the place to the system; with only
                // the location, it becomes poDefaultSizeOnly.
                if (withSize && withLocation)
                    SetPositionQuietly(Form, poDesigned);
                else if (withSize) {
                    if (pos == poDefault)
                        SetPositionQuietly(Form, poDefaultPosOnly);
                } else if (pos == poDefault)
                    SetPositionQuietly(Form, poDefaultSizeOnly);
                else if (pos != poDesigned)
                    SetPositionQuietly(Form, poDesigned);
            }
            SetWindowPlacement(Form->Handle(), &p);
        }
    }
    if (Options.Contains(fpState)) {
        // This is the state used when no ShowCmd is stored, as the 0 read then matches no case. It
        // has to come after the bounds: outside the designer, a successful restore has moved
        // Position off poDefault, so such a normal main form is not maximised by default.
        TWindowState state = wsNormal;
        if (isMainForm(Form) &&
            (Form->FormStyle() == fsMDIForm || (Form->FormStyle() == fsNormal && Form->Position() == poDefault)))
            state = wsMaximized;
        switch (Storage->ReadInteger(valuePath(Storage, Path, "ShowCmd"), 0)) {
        case SW_SHOWNORMAL: case SW_SHOW: case SW_RESTORE: state = wsNormal; break;
        case SW_SHOWMINIMIZED: case SW_MINIMIZE: case SW_SHOWMINNOACTIVE: state = wsMinimized; break;
        case SW_SHOWMAXIMIZED: state = wsMaximized; break;
        default: break;
        }
        if (state == wsMinimized && isMainForm(Form)) {
            // The application as a whole is minimised, after the restore has ended.
            PostMessage(Form->Handle(), WM_SYSCOMMAND, SC_MINIMIZE, 0);
            return;
        }
        Form->SetWindowState(state);
    }
    Form->Update();
}

// ------------------------------------------------------------- utilities

std::unique_ptr<TMessageWindow> AllocateUtilityWindow(TWndMethod Method, const String&)
{
    return AllocateHWnd(std::move(Method));
}

void DeallocateUtilityWindow(std::unique_ptr<TMessageWindow>& Window) { Window.reset(); }

int64_t TimeRunning()
{
    using namespace std::chrono;
    // The count starts at the clock's own epoch, so only the difference of two results means
    // anything; changes to the system time do not affect it.
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

bool ApplicationMinimized()
{
    // HandleAllocated is asked before Handle, so the handle is read only once it exists.
    return Application != nullptr && Application->MainForm() != nullptr &&
           Application->MainForm()->HandleAllocated() && IsIconic(Application->MainForm()->Handle());
}

bool ReplaceComponentReference(TComponent* This, TComponent* NewReference, TComponent*& Reference)
{
    if (This == nullptr || NewReference == Reference)
        return false;
    // The old component stops reporting to This before the pointer is overwritten, as its address
    // is lost afterwards. Either side may be null: setting a first reference only adds a
    // notification, clearing one only removes it.
    if (Reference != nullptr)
        Reference->RemoveFreeNotification(This);
    Reference = NewReference;
    if (NewReference != nullptr)
        NewReference->FreeNotification(This);
    return true;
}
