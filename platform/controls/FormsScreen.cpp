// FormsScreen.cpp - the screen: its size, its monitors and their work
// areas, the work area a window moves into when they change, and the
// program's cursor.
#include <QGuiApplication>
#include <QRegion>
#include <QScreen>

#include "platform/controls/Forms.h"
#include "platform/controls/WindowManager.h"
#include "platform/graphics/SysMetrics.h"

// Answers each question about monitors from the toolkit's screen list as it stands at the call;
// the only state kept here is the current cursor. Work areas are handed out as rectangles whose
// right and bottom edges lie just outside the area. When the screens change, a form passes the
// areas from before together with a fresh MonitorWorkAreas list to WorkAreaToMoveInto, and fits
// itself into the area that returns.
TScreen::TScreen(TComponent* AOwner) : TComponent(AOwner) {}

int TScreen::Width() const
{
    const QScreen* s = QGuiApplication::primaryScreen();
    return s != nullptr ? s->geometry().width() : 0;
}

int TScreen::Height() const
{
    const QScreen* s = QGuiApplication::primaryScreen();
    return s != nullptr ? s->geometry().height() : 0;
}

namespace {
QRect desktopRect()
{
    // Starts empty, and uniting with an empty rectangle yields the other one, so without screens
    // all four desktop values are 0.
    QRect r;
    for (const QScreen* s : QGuiApplication::screens())
        r = r.united(s->geometry());
    return r;
}
}  // namespace

int TScreen::DesktopLeft() const { return desktopRect().x(); }
int TScreen::DesktopTop() const { return desktopRect().y(); }
int TScreen::DesktopWidth() const { return desktopRect().width(); }
int TScreen::DesktopHeight() const { return desktopRect().height(); }

// The index counts in the toolkit's screen order; a point in a gap between monitors gives -1.
int TScreen::MonitorIndexFromPoint(TPoint P) const
{
    const QList<QScreen*> screens = QGuiApplication::screens();
    for (int i = 0; i < screens.size(); ++i)
        if (screens[i]->geometry().contains(P.X, P.Y))
            return i;
    return -1;
}

TRect GetMonitorWorkArea(TPoint P)
{
    const QScreen* nearest = nullptr;
    qint64 best = -1;
    for (const QScreen* s : QGuiApplication::screens()) {
        const QRect g = s->geometry();
        // Distance to the monitor's nearest pixel, 0 inside it: with pixels 0 to 1919 across, X =
        // 2000 gives 81. On a tie the earlier screen stays.
        const qint64 dx = P.X < g.left() ? g.left() - P.X : P.X > g.right() ? P.X - g.right() : 0;
        const qint64 dy = P.Y < g.top() ? g.top() - P.Y : P.Y > g.bottom() ? P.Y - g.bottom() : 0;
        if (const qint64 d = dx * dx + dy * dy; best < 0 || d < best) {
            best = d;
            nearest = s;
        }
    }
    if (nearest == nullptr)
        nearest = QGuiApplication::primaryScreen();
    if (nearest == nullptr)
        return Rect(0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
    const QRect a = ScreenWorkArea(nearest);
    // Left plus width, since the toolkit's right() is the last pixel inside: 1919 for a width of
    // 1920 from 0.
    return Rect(a.left(), a.top(), a.left() + a.width(), a.top() + a.height());
}

std::vector<TRect> MonitorWorkAreas()
{
    std::vector<TRect> areas;
    for (const QScreen* s : QGuiApplication::screens()) {
        const QRect a = ScreenWorkArea(s);
        areas.push_back(Rect(a.left(), a.top(), a.left() + a.width(), a.top() + a.height()));
    }
    return areas;
}

std::optional<TRect> WorkAreaToMoveInto(const TRect& Outer, const std::vector<TRect>& Before,
                                        const std::vector<TRect>& After)
{
    if (Outer.IsEmpty() || After.empty())
        return std::nullopt;
    const auto toolkitRect = [](const TRect& R) { return QRect(R.Left, R.Top, R.Width(), R.Height()); };
    const QRegion window(toolkitRect(Outer));
    const auto within = [&](const std::vector<TRect>& Areas) {
        QRegion all;
        for (const TRect& a : Areas)
            if (!a.IsEmpty())
                all += toolkitRect(a);
        return window.intersected(all);
    };
    const QRegion now = within(After);
    // A window moves only if it lost a part that was visible before. With the area's width going
    // from 1920 to 1280, one spanning 1000 to 1500 loses 220 pixels and moves; one already hanging
    // off an unchanged edge stays.
    if (window.subtracted(now).isEmpty() || within(Before).subtracted(now).isEmpty())
        return std::nullopt;
    const TRect* best = nullptr;
    qint64 most = 0;
    for (const TRect& a : After) {
        const QRect part = toolkitRect(a).intersected(toolkitRect(Outer));
        if (const qint64 size = qint64(part.width()) * part.height(); !part.isEmpty() && size > most) {
            most = size;
            best = &a;
        }
    }
    // Nothing of the window is left on any area, so the one nearest its centre is taken.
    if (best == nullptr) {
        const TPoint c = Outer.CenterPoint();
        qint64 nearest = -1;
        for (const TRect& a : After) {
            // Right is exclusive, hence the 1: a centre at 1300 is 21 from pixel 1279 when Right
            // is 1280.
            const qint64 dx = c.X < a.Left ? a.Left - c.X : c.X >= a.Right ? c.X - a.Right + 1 : 0;
            const qint64 dy = c.Y < a.Top ? a.Top - c.Y : c.Y >= a.Bottom ? c.Y - a.Bottom + 1 : 0;
            if (const qint64 d = dx * dx + dy * dy; !a.IsEmpty() && (nearest < 0 || d < nearest)) {
                nearest = d;
                best = &a;
            }
        }
    }
    if (best == nullptr)
        return std::nullopt;
    return *best;
}

void TScreen::SetCursor(TCursor Value)
{
    if (FCursor == Value)
        return;
    // Override cursors stack in the toolkit: the previous one is popped first, so this screen
    // never has more than one there.
    if (FCursor != crDefault)
        QGuiApplication::restoreOverrideCursor();
    FCursor = Value;
    if (Value != crDefault)
        QGuiApplication::setOverrideCursor(ScreenCursor(Value));
}
