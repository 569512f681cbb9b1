/*
 * Draws the skin's bitmaps with integer arithmetic and packs them, together with a description,
 * into one skin file. Nearly every sheet goes through strip(), which makes one image for all
 * frames and calls a painter with each frame's origin and its number, counted from 1. The painter
 * turns that number into a state, takes colours by it and paints through Pixels, where whatever is
 * left unpainted keeps the key colour. SkinBitmaps gathers the finished sheets in file order and
 * BuildSkinFile encodes them, while ResourceBitmaps returns a separate set that shares the track
 * drawing. The order of states differs from sheet to sheet, so a frame number means something only
 * together with the function that draws it.
 */
#include "tools/skingen/SkinGen.h"

#include "tools/skinpack/SkinPack.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <functional>

namespace skingen {
namespace {

// The program's colours.
const QRgb Key = qRgb(255, 0, 255);
// Header and HeaderIdle fill the caption strip, side borders, bottom edge, text background and
// resting caption buttons alike. The pieces meet without a visible seam only while they all use
// the same two colours.
const QRgb Header = qRgb(30, 58, 90);
const QRgb HeaderHot = qRgb(52, 86, 124);
const QRgb HeaderDown = qRgb(18, 38, 62);
const QRgb HeaderIdle = qRgb(96, 110, 128);
const QRgb Face = qRgb(243, 243, 243);
const QRgb White = qRgb(255, 255, 255);
const QRgb Accent = qRgb(0, 120, 215);
const QRgb AccentHot = qRgb(0, 90, 158);
const QRgb AccentDown = qRgb(0, 60, 110);
const QRgb AccentPale = qRgb(229, 241, 251);
const QRgb AccentSoft = qRgb(204, 228, 247);
const QRgb Line = qRgb(173, 173, 173);
const QRgb LineLight = qRgb(204, 204, 204);
const QRgb Ink = qRgb(32, 32, 32);
const QRgb InkGrey = qRgb(160, 160, 160);
const QRgb CloseHot = qRgb(196, 43, 28);
const QRgb CloseDown = qRgb(150, 30, 20);
const QRgb IdleGlyph = qRgb(200, 205, 212);

// A small pixel painter: integer geometry only.
struct Pixels {
    QImage image;
    // Starts as a solid field of the fill colour, so a painter has to draw only the shape. RGB32
    // pixels read back fully opaque, as qRgb makes them, which lets a pixel be compared directly
    // with Key.
    Pixels(int w, int h, QRgb fill = Key) : image(w, h, QImage::Format_RGB32) { image.fill(fill); }
    // Every other painting method ends here, so this one test clips them all. It clips to the
    // whole image and not to a frame: in a strip, a shape drawn too wide spills into the
    // neighbouring frame.
    void dot(int x, int y, QRgb c)
    {
        if (x >= 0 && y >= 0 && x < image.width() && y < image.height())
            image.setPixel(x, y, c);
    }
    // Covers x to x + w - 1 and y to y + h - 1. A zero or negative width or height paints nothing.
    void fill(int x, int y, int w, int h, QRgb c)
    {
        for (int j = y; j < y + h; ++j)
            for (int i = x; i < x + w; ++i)
                dot(i, j, c);
    }
    // The four lines lie inside the w x h area, so the frame takes one pixel from each side of the
    // inside.
    void frame(int x, int y, int w, int h, QRgb c)
    {
        fill(x, y, w, 1, c);
        fill(x, y + h - 1, w, 1, c);
        fill(x, y, 1, h, c);
        fill(x + w - 1, y, 1, h, c);
    }
    // A box with a border and its four corner pixels cut to the key colour.
    void box(int x, int y, int w, int h, QRgb border, QRgb inside, bool round = true)
    {
        // The inside is laid over the full area first, then the border and last the corners, each
        // painting over the one before. The cut corners are set to Key even when the box is drawn
        // on another colour.
        fill(x, y, w, h, inside);
        frame(x, y, w, h, border);
        if (round)
            for (auto [i, j] : {std::pair{x, y}, {x + w - 1, y}, {x, y + h - 1}, {x + w - 1, y + h - 1}})
                dot(i, j, Key);
    }
    // Bresenham's line with both end points painted. From (3, 6) to (5, 8), dx is 2, dy is -2 and
    // err starts at 0, so each round steps both ways and the pixels are (3, 6), (4, 7) and (5, 8).
    void line(int x0, int y0, int x1, int y1, QRgb c)
    {
        const int dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
        const int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
        int err = dx + dy;
        for (;;) {
            // Painting comes before the end test, so a line whose ends coincide still gives one
            // pixel.
            dot(x0, y0, c);
            if (x0 == x1 && y0 == y1)
                return;
            // Taken once for both tests: the x step changes err, and the y test must still see the
            // value from before it, or diagonal steps would go wrong.
            const int e2 = 2 * err;
            if (e2 >= dy) {
                err += dy;
                x0 += sx;
            }
            if (e2 <= dx) {
                err += dx;
                y0 += sy;
            }
        }
    }
    // A disc of radius r (in half pixels) centred in the w x h cell at x, y.
    void disc(int x, int y, int size, int r2, QRgb c)
    {
        for (int j = 0; j < size; ++j)
            for (int i = 0; i < size; ++i) {
                // Distances from the centre are doubled so that they stay whole for odd and even
                // sizes: with size 13, i = 0 gives -12 and i = 6 gives 0. r2 is therefore the
                // square of the radius in half pixels; 169 means 13 half pixels, or 6.5 pixels.
                const int dx = 2 * i + 1 - size, dy = 2 * j + 1 - size;
                if (dx * dx + dy * dy <= r2)
                    dot(x + i, y + j, c);
            }
    }
    void copy(const QImage& from, int x, int y)
    {
        for (int j = 0; j < from.height(); ++j)
            for (int i = 0; i < from.width(); ++i)
                dot(x + i, y + j, from.pixel(i, j));
    }
};

enum class Arrow { Left, Right, Up, Down };

// A filled chevron-like triangle pointing one way, centred in the cell.
void arrow(Pixels& p, int x, int y, int w, int h, Arrow a, QRgb c, int size = 4)
{
    const int cx = x + w / 2, cy = y + h / 2;
    for (int k = 0; k < size; ++k) {
        // Each step away from the base narrows the bar by one pixel on both sides, ending in a
        // single pixel. With size 4 the bars are 7, 5, 3 and 1 long; pointing down in a 9 x 9 cell
        // they fill rows 2 to 5, the widest from column 1 to 7.
        const int span = size - 1 - k;
        switch (a) {
        case Arrow::Down: p.fill(cx - span, cy - size / 2 + k, 2 * span + 1, 1, c); break;
        case Arrow::Up: p.fill(cx - span, cy + size / 2 - k, 2 * span + 1, 1, c); break;
        case Arrow::Right: p.fill(cx - size / 2 + k, cy - span, 1, 2 * span + 1, c); break;
        case Arrow::Left: p.fill(cx + size / 2 - k, cy - span, 1, 2 * span + 1, c); break;
        }
    }
}

// A strip of `frames` frames of w x h, side by side (or stacked), each
// drawn by `draw(p, x, y, frame)` with the frame counted from 1.
QImage strip(int w, int h, int frames, const std::function<void(Pixels&, int, int, int)>& draw, bool stacked = false,
             QRgb background = Key)
{
    // The background covers all frames at once, before any is drawn. Two stacked frames of 60 x 30
    // make a 60 x 60 image, the second starting at row 30; side by side they would make 120 x 30.
    Pixels p(stacked ? w : w * frames, stacked ? h * frames : h, background);
    for (int f = 1; f <= frames; ++f)
        draw(p, stacked ? 0 : (f - 1) * w, stacked ? (f - 1) * h : 0, f);
    return p.image;
}

// Picks the colour for a frame counted from 1. A number past the end takes the last colour and one
// below 1 the first. The list must hold at least one colour, because clamp needs an upper bound
// that is not below the lower.
QRgb pick(int f, std::initializer_list<QRgb> colours)
{
    return *(colours.begin() + std::clamp(f - 1, 0, int(colours.size()) - 1));
}

// The caption strip: dark header, active frame above the inactive one.
// It is drawn between the side borders, so the window's rounded corners
// are the sides' (a corner cut here would leave a notch beside them).
QImage top()
{
    return strip(
        60, 30, 2,
        [](Pixels& p, int x, int y, int f) {
            const QRgb c = f == 1 ? Header : HeaderIdle;
            p.fill(x, y, 60, 30, c);
            p.fill(x, y + 29, 60, 1, f == 1 ? HeaderDown : qRgb(80, 92, 108));
        },
        true);
}

// Stacked like top(): rows 0 to 3 are the active frame and rows 4 to 7 the inactive one, each with
// its darker line in its last row.
QImage bottom()
{
    return strip(
        60, 4, 2,
        [](Pixels& p, int x, int y, int f) {
            p.fill(x, y, 60, 4, f == 1 ? Header : HeaderIdle);
            p.fill(x, y + 3, 60, 1, f == 1 ? HeaderDown : qRgb(80, 92, 108));
        },
        true);
}

// A side border; its top four rows (kept unstretched by the description's
// margins) hold the window's rounded top corner in the key colour.
QImage side(bool left)
{
    return strip(4, 30, 2, [left](Pixels& p, int x, int y, int f) {
        p.fill(x, y, 4, 30, f == 1 ? Header : HeaderIdle);
        // The dark line is the outer column: the first one on the left border, the last one on the
        // right.
        p.fill(left ? x : x + 3, y, 1, 30, f == 1 ? HeaderDown : qRgb(80, 92, 108));
        for (int j = 0; j < 4; ++j)
            for (int i = 0; i < 4; ++i) {
                // Distance to the centre of a corner circle of radius 4; pixels beyond it are cut.
                // In row 0 dy is 4 and even dx = 1 gives 17, so all four go; row 1 loses two, rows
                // 2 and 3 one each. The right border mirrors the columns with x + 3 - i. This must
                // follow the fills, which would paint the corner over again.
                const int dx = 4 - i, dy = 4 - j;
                if (dx * dx + dy * dy > 16)
                    p.dot(left ? x + i : x + 3 - i, y + j, Key);
            }
    });
}

QImage textBack()
{
    return strip(20, 30, 2, [](Pixels& p, int x, int y, int f) { p.fill(x, y, 20, 30, f == 1 ? Header : HeaderIdle); });
}

enum class Glyph { Close, Maximise, Restore, Minimise };

// The glyphs stay within cx - 5 to cx + 4 and cy - 5 to cy + 4, ten pixels each way, so the centre
// lies just right of and below the true middle. Callers must leave that much room around the
// centre they pass.
void captionGlyph(Pixels& p, int cx, int cy, Glyph g, QRgb c)
{
    switch (g) {
    case Glyph::Close:
        p.line(cx - 5, cy - 5, cx + 4, cy + 4, c);
        p.line(cx - 5, cy + 4, cx + 4, cy - 5, c);
        break;
    case Glyph::Maximise: p.frame(cx - 5, cy - 5, 10, 10, c); break;
    case Glyph::Restore:
        p.frame(cx - 5, cy - 3, 8, 8, c);
        // Only the top and right edges of the rear window are drawn, as the front one hides the
        // rest.
        p.fill(cx - 3, cy - 5, 8, 1, c);
        p.fill(cx + 4, cy - 5, 1, 8, c);
        break;
    case Glyph::Minimise: p.fill(cx - 5, cy, 10, 1, c); break;
    }
}

// Caption buttons: normal, hot, pressed, inactive window.
QImage captionButton(Glyph g)
{
    return strip(46, 30, 4, [g](Pixels& p, int x, int y, int f) {
        const bool close = g == Glyph::Close;
        // Only the close button turns red when hot or pressed. Normal and inactive backgrounds
        // equal the caption's own colours, so there the glyph alone shows.
        const QRgb back = pick(f, {Header, close ? CloseHot : HeaderHot, close ? CloseDown : HeaderDown, HeaderIdle});
        p.fill(x, y, 46, 30, back);
        captionGlyph(p, x + 23, y + 15, g, f == 4 ? IdleGlyph : White);
    });
}

// Push buttons: normal, pressed, disabled, hot, focused.
QImage buttons()
{
    return strip(24, 22, 5, [](Pixels& p, int x, int y, int f) {
        const QRgb border = pick(f, {Line, Accent, LineLight, Accent, Accent});
        const QRgb inside = pick(f, {qRgb(253, 253, 253), AccentSoft, qRgb(240, 240, 240), AccentPale, White});
        p.box(x, y, 24, 22, border, inside);
        // Focused has the same border colour as pressed and hot; this second ring just inside
        // makes the border two pixels thick and tells it apart.
        if (f == 5)
            p.frame(x + 1, y + 1, 22, 20, Accent);
    });
}

// Check boxes: unchecked, checked, unchecked disabled, checked disabled.
QImage checks()
{
    return strip(13, 13, 4, [](Pixels& p, int x, int y, int f) {
        // Frame 4 is both checked and disabled, so the two flags are worked out separately: frames
        // 2 and 4 carry the mark, frames 3 and 4 are greyed.
        const bool on = f == 2 || f == 4, off = f >= 3;
        if (on) {
            p.box(x, y, 13, 13, off ? LineLight : Accent, off ? LineLight : Accent, false);
            const QRgb mark = off ? qRgb(240, 240, 240) : White;
            // The tick runs from (3, 6) down to (5, 8) and up to (9, 4). The second pair of lines
            // repeats it one row lower to make the stroke two pixels thick.
            p.line(x + 3, y + 6, x + 5, y + 8, mark);
            p.line(x + 5, y + 8, x + 9, y + 4, mark);
            p.line(x + 3, y + 7, x + 5, y + 9, mark);
            p.line(x + 5, y + 9, x + 9, y + 5, mark);
        } else {
            p.box(x, y, 13, 13, off ? LineLight : qRgb(96, 96, 96), off ? qRgb(240, 240, 240) : White, false);
        }
    });
}

QImage radios()
{
    return strip(13, 13, 4, [](Pixels& p, int x, int y, int f) {
        const bool on = f == 2 || f == 4, off = f >= 3;
        // The discs go from largest to smallest, each covering the middle of the one before. Their
        // radii are 13, 11 and 6 half pixels, which leaves a ring one pixel wide and, along the
        // middle row, a dot seven pixels wide from column 3 to 9.
        p.disc(x, y, 13, 169, off ? LineLight : (on ? Accent : qRgb(96, 96, 96)));
        p.disc(x, y, 13, 121, off ? qRgb(240, 240, 240) : White);
        if (on)
            p.disc(x, y, 13, 36, off ? LineLight : Accent);
    });
}

// Tabs: normal, selected, hot, disabled, focused.
QImage tabs()
{
    return strip(30, 24, 5, [](Pixels& p, int x, int y, int f) {
        const QRgb inside = pick(f, {qRgb(235, 235, 235), White, AccentPale, qRgb(245, 245, 245), White});
        p.fill(x, y, 30, 24, inside);
        const QRgb border = f == 4 ? qRgb(225, 225, 225) : LineLight;
        // Lines go on the top, left and right only; without one at the bottom the tab is open
        // towards what lies below it.
        p.fill(x, y, 30, 1, border);
        p.fill(x, y, 1, 24, border);
        p.fill(x + 29, y, 1, 24, border);
        // The accent bar replaces the top border, two rows for selected and three for focused, so
        // it has to come after the border lines. The corner cuts then come after the bar, which
        // would otherwise fill them.
        if (f == 2 || f == 5)
            p.fill(x, y, 30, f == 5 ? 3 : 2, Accent);
        p.dot(x, y, Key);
        p.dot(x + 29, y, Key);
    });
}

QImage flatPane(int w, int h, QRgb border, QRgb inside)
{
    // Square corners and a full fill mean that no key colour is left in the result.
    Pixels p(w, h);
    p.box(0, 0, w, h, border, inside, false);
    return p.image;
}

// Status bar panels: lowered, raised, no bevel.
QImage statusEdges()
{
    return strip(12, 20, 3, [](Pixels& p, int x, int y, int f) {
        p.fill(x, y, 12, 20, Face);
        // Dark top and left lines make the panel look sunk, dark bottom and right lines raised.
        // The raised frame's white top row is drawn last and so owns the top right corner. Frame 3
        // stays plain.
        if (f == 1) {
            p.fill(x, y, 12, 1, Line);
            p.fill(x, y, 1, 20, Line);
        } else if (f == 2) {
            p.fill(x, y + 19, 12, 1, Line);
            p.fill(x + 11, y, 1, 20, Line);
            p.fill(x, y, 12, 1, White);
        }
    });
}

// Tool buttons: normal, hot, pressed, disabled, checked.
QImage toolbars()
{
    return strip(22, 22, 5, [](Pixels& p, int x, int y, int f) {
        // Normal and disabled are flat fills up to the edge; the other three are boxes with cut
        // corners. Checked shares its inside with hot and its border with pressed.
        switch (f) {
        case 1: p.fill(x, y, 22, 22, Face); break;
        case 2: p.box(x, y, 22, 22, AccentSoft, AccentPale); break;
        case 3: p.box(x, y, 22, 22, Accent, AccentSoft); break;
        case 4: p.fill(x, y, 22, 22, qRgb(238, 238, 238)); break;
        default: p.box(x, y, 22, 22, Accent, AccentPale); break;
        }
    });
}

// Combo button: normal, pressed, disabled, hot. The button closes the edit
// field's frame round it (the border colours of the field's own states),
// so the arrow sits inside the box.
QImage comboButton()
{
    return strip(17, 21, 4, [](Pixels& p, int x, int y, int f) {
        // The border list equals the one in sunkEdge(), state by state. Change both together, or
        // the button and the field will show different outlines.
        p.box(x, y, 17, 21, pick(f, {qRgb(122, 122, 122), Accent, LineLight, qRgb(51, 51, 51)}),
              pick(f, {Face, AccentSoft, qRgb(240, 240, 240), AccentPale}), false);
        // Recolours the left border as a divider, in rows 1 to 19 only. Rows 0 and 20 keep the
        // border colour, so the outline runs on unbroken from the field.
        p.fill(x, y + 1, 1, 19, pick(f, {LineLight, Accent, qRgb(225, 225, 225), AccentSoft}));
    });
}

// Edit fields: normal, focused, disabled, hot.
QImage sunkEdge()
{
    return strip(20, 21, 4, [](Pixels& p, int x, int y, int f) {
        const QRgb border = pick(f, {qRgb(122, 122, 122), Accent, LineLight, qRgb(51, 51, 51)});
        p.box(x, y, 20, 21, border, f == 3 ? qRgb(240, 240, 240) : White, false);
        // Row 19 lies directly above the bottom border in row 20, so the focused field gets a
        // bottom edge two pixels thick.
        if (f == 2)
            p.fill(x + 1, y + 19, 18, 1, Accent);
    });
}

// Small glyphs: the drop-down arrow in four states, then the size grip.
QImage extraImages()
{
    return strip(9, 9, 5, [](Pixels& p, int x, int y, int f) {
        if (f < 5) {
            arrow(p, x, y, 9, 9, Arrow::Down, pick(f, {qRgb(51, 51, 51), Accent, InkGrey, Ink}));
            return;
        }
        // The grip is a triangle of 2 x 2 dots, with one, two and three dots in rows starting at
        // 1, 4 and 7. Each row starts at column 7 and grows leftwards, so the triangle fills the
        // lower right corner.
        for (int k = 0; k < 3; ++k)
            for (int j = 0; j <= k; ++j)
                p.fill(x + 7 - 3 * j, y + 1 + 3 * k, 2, 2, InkGrey);
    });
}

// Column headers: normal, hot, pressed, disabled, sorted.
QImage headerbar()
{
    return strip(20, 22, 5, [](Pixels& p, int x, int y, int f) {
        p.fill(x, y, 20, 22, pick(f, {White, AccentPale, AccentSoft, qRgb(250, 250, 250), Face}));
        // The divider sits in the last column and covers rows 3 to 18, leaving a gap above and
        // below it.
        p.fill(x + 19, y + 3, 1, 16, qRgb(229, 229, 229));
        p.fill(x, y + 21, 20, 1, f == 5 ? Accent : qRgb(229, 229, 229));
    });
}

// Menu items: normal, separator, disabled, selected, checked.
QImage menuItem()
{
    return strip(20, 22, 5, [](Pixels& p, int x, int y, int f) {
        switch (f) {
        case 1: p.fill(x, y, 20, 22, White); break;
        case 2:
            // A separator shows only the frame's last rows (as many as the
            // item is high, 8 for a plain menu): its line lies among them.
            p.fill(x, y, 20, 22, White);
            // With an 8 pixel item the rows shown are 14 to 21, and row 18 is the fifth of them,
            // about the middle. Moving the line above row 14 would make it vanish there.
            p.fill(x, y + 18, 20, 1, qRgb(200, 200, 200));
            break;
        case 3: p.fill(x, y, 20, 22, qRgb(250, 250, 250)); break;
        case 4: p.box(x, y, 20, 22, Accent, AccentSoft, false); break;
        default: p.box(x, y, 20, 22, AccentSoft, AccentPale, false); break;
        }
    });
}

// Scroll bar parts: four arrows (left, right, up, down) in four states
// (normal, pressed, disabled, hot), then seven grip and corner cells.
QImage scrollbar()
{
    return strip(17, 17, 23, [](Pixels& p, int x, int y, int f) {
        if (f <= 16) {
            // The first 16 frames run through the four states of one direction before the next
            // begins. Frame 7 gives 6 / 4 = 1 and 6 % 4 = 2, the disabled right arrow.
            const Arrow a = std::array{Arrow::Left, Arrow::Right, Arrow::Up, Arrow::Down}[size_t((f - 1) / 4)];
            const int state = (f - 1) % 4;
            p.fill(x, y, 17, 17, std::array{qRgb(240, 240, 240), qRgb(96, 96, 96), qRgb(240, 240, 240),
                                            qRgb(218, 218, 218)}[size_t(state)]);
            arrow(p, x, y, 17, 17, a,
                  std::array{qRgb(96, 96, 96), White, qRgb(191, 191, 191), Ink}[size_t(state)]);
            return;
        }
        // Each cell is 12 levels darker than the last, from 250 at frame 17 to 178 at frame 23.
        // The lines are 60 darker still, at least 118, so no channel leaves its range.
        const int shade = 250 - 12 * (f - 17);
        p.fill(x, y, 17, 17, qRgb(shade, shade, shade));
        // Three lines, seven pixels wide, in rows 6, 8 and 10 from column 5, which centres them in
        // the 17 x 17 cell.
        for (int k = 0; k < 3; ++k)
            p.fill(x + 5, y + 6 + 2 * k, 7, 1, qRgb(shade - 60, shade - 60, shade - 60));
    });
}

// Scroll tracks: normal, pressed, disabled, hot.
QImage scrollTrack(bool horizontal)
{
    // 17 is the bar's thickness and 20 the length of the piece. scrollThumb() uses the same sizes,
    // so the thumb and track images match.
    const int w = horizontal ? 20 : 17, h = horizontal ? 17 : 20;
    return strip(w, h, 4, [w, h](Pixels& p, int x, int y, int f) {
        p.fill(x, y, w, h, pick(f, {qRgb(240, 240, 240), qRgb(218, 218, 218), qRgb(248, 248, 248), qRgb(232, 232, 232)}));
    });
}

// Scroll thumbs: normal, hot, pressed.
QImage scrollThumb(bool horizontal)
{
    const int w = horizontal ? 20 : 17, h = horizontal ? 17 : 20;
    return strip(w, h, 3, [w, h, horizontal](Pixels& p, int x, int y, int f) {
        const QRgb c = pick(f, {qRgb(194, 194, 194), qRgb(166, 166, 166), qRgb(96, 96, 96)});
        // The thumb is narrower than its track: four pixels stay in the key colour along each side
        // and one at each end, leaving a body of 18 x 9 or 9 x 18.
        if (horizontal)
            p.box(x + 1, y + 4, w - 2, h - 8, c, c);
        else
            p.box(x + 4, y + 1, w - 8, h - 2, c, c);
    });
}

// Slider thumbs: normal, hot, pressed, disabled, focused. `point` is the
// side the tip points to (none for the plain thumbs).
QImage sliderThumb(int w, int h, int point)
{
    return strip(w, h, 5, [w, h, point](Pixels& p, int x, int y, int f) {
        const QRgb c = pick(f, {Accent, AccentHot, AccentDown, LineLight, Accent});
        // Four pixels are set aside for the tip on the side named by point: 1 left, 2 right, 3
        // top, 4 bottom. The body shrinks for all four but moves only for left and top. A 20 x 11
        // thumb with point 1 has a body 16 wide starting at column 4, and tip columns 0 to 3 that
        // are 1, 3, 5 and 7 high.
        const int tip = point == 0 ? 0 : 4;
        const int bx = x + (point == 1 ? tip : 0), by = y + (point == 3 ? tip : 0);
        const int bw = w - (point == 1 || point == 2 ? tip : 0), bh = h - (point == 3 || point == 4 ? tip : 0);
        p.box(bx, by, bw, bh, c, c);
        for (int k = 0; k < tip; ++k) {
            const int span = k;  // the tip widens towards the body
            switch (point) {
            case 1: p.fill(x + k, y + h / 2 - span, 1, 2 * span + 1, c); break;
            case 2: p.fill(x + w - 1 - k, y + h / 2 - span, 1, 2 * span + 1, c); break;
            case 3: p.fill(x + w / 2 - span, y + k, 2 * span + 1, 1, c); break;
            case 4: p.fill(x + w / 2 - span, y + h - 1 - k, 2 * span + 1, 1, c); break;
            default: break;
            }
        }
        // Focused has the same colour as normal, so this white square is all that tells them
        // apart. It is centred on the whole cell, tip included.
        if (f == 5)
            p.fill(x + w / 2 - 1, y + h / 2 - 1, 3, 3, White);
    });
}

// Up-down halves: first half then second, each normal, pressed, hot, disabled.
QImage upDown(int w, int h, bool glyphs, bool horizontal)
{
    return strip(w, h, 8, [w, h, glyphs, horizontal](Pixels& p, int x, int y, int f) {
        // Frames 1 to 4 are the first half's states and 5 to 8 the second's. Frame 7 gives state
        // 2, hot, for the second half.
        const int state = (f - 1) % 4;
        const bool second = f > 4;
        // Backgrounds and arrows are separate sheets of equal frame size and order. The arrow
        // sheet keeps the key colour around its glyphs, and horizontal matters only there.
        if (!glyphs) {
            const QRgb back = std::array{Face, AccentSoft, AccentPale, qRgb(240, 240, 240)}[size_t(state)];
            p.box(x, y, w, h, state == 3 ? LineLight : (state == 0 ? Line : Accent), back, false);
            // This one centre pixel is the sole difference between a background frame and the same
            // state of the other half.
            if (second)
                p.dot(x + w / 2, y + h / 2, back == Face ? qRgb(238, 238, 238) : White);
            return;
        }
        const Arrow a = horizontal ? (second ? Arrow::Right : Arrow::Left) : (second ? Arrow::Down : Arrow::Up);
        arrow(p, x, y, w, h, a, std::array{qRgb(51, 51, 51), Accent, Ink, InkGrey}[size_t(state)], 3);
    });
}

// Gives both the skin entries and the separate resources their tracks, so a change here alters
// both sets.
QImage track(bool vertical)
{
    const int w = vertical ? 6 : 12, h = vertical ? 12 : 6;
    Pixels p(w, h);
    p.box(0, 0, w, h, Line, qRgb(220, 220, 220));
    return p.image;
}

// The child-window buttons: minimise, restore, close, each normal, hot,
// pressed, disabled.
QImage mdiControls()
{
    return strip(16, 14, 12, [](Pixels& p, int x, int y, int f) {
        // Four states for each of three buttons: frame 10 gives 9 / 4 = 2 and 9 % 4 = 1, the hot
        // close button.
        const int state = (f - 1) % 4;
        const Glyph g = std::array{Glyph::Minimise, Glyph::Restore, Glyph::Close}[size_t((f - 1) / 4)];
        const bool close = g == Glyph::Close;
        p.fill(x, y, 16, 14,
               std::array{Face, close ? CloseHot : AccentPale, close ? CloseDown : AccentSoft, Face}[size_t(state)]);
        // The glyph is drawn on a key-coloured scratch image and copied without its key pixels, so
        // the button's background stays visible around it. Centred at 6, it covers 1 to 10 there
        // and lands on columns 3 to 12 and rows 2 to 11 of the cell.
        Pixels glyph(12, 12, Key);
        // White is used only on the red of a hot or pressed close button. Normal and disabled
        // share one background, so the grey glyph alone marks disabled.
        captionGlyph(glyph, 6, 6, g, state == 3 ? InkGrey : ((state == 1 || state == 2) && close ? White : Ink));
        for (int j = 0; j < 12; ++j)
            for (int i = 0; i < 12; ++i)
                if (glyph.image.pixel(i, j) != Key)
                    p.dot(x + 2 + i, y + 1 + j, glyph.image.pixel(i, j));
    });
}

// Menu bar: normal and selected.
QImage menuBar()
{
    return strip(10, 20, 2, [](Pixels& p, int x, int y, int f) {
        p.fill(x, y, 10, 20, f == 1 ? Face : AccentSoft);
        p.fill(x, y + 19, 10, 1, f == 1 ? qRgb(229, 229, 229) : Accent);
    });
}

QImage progressBar()
{
    // Frame 1 is the empty trough and frame 2 the solid filled part, in the same accent and height
    // as chunk.bmp.
    return strip(12, 14, 2, [](Pixels& p, int x, int y, int f) {
        if (f == 1)
            p.box(x, y, 12, 14, LineLight, qRgb(230, 230, 230), false);
        else
            p.fill(x, y, 12, 14, Accent);
    });
}

QImage groupBoxEdge()
{
    // Only the outline is painted; the inside keeps the key colour.
    return strip(12, 12, 2, [](Pixels& p, int x, int y, int f) {
        p.frame(x, y, 12, 12, f == 1 ? qRgb(220, 220, 220) : qRgb(235, 235, 235));
    });
}

QImage flat(int w, int h, QRgb c)
{
    Pixels p(w, h, c);
    return p.image;
}

// Sixteen-pixel menu glyphs (restore, maximise, minimise, close) on white.
QImage menuGlyphs()
{
    Pixels p(64, 16, White);
    // This order differs from that of the enum, so it is spelled out. Each glyph is centred in its
    // own 16 pixel cell: the third has its centre at 40 and covers columns 35 to 44.
    const Glyph order[] = {Glyph::Restore, Glyph::Maximise, Glyph::Minimise, Glyph::Close};
    for (int i = 0; i < 4; ++i)
        captionGlyph(p, 16 * i + 8, 8, order[i], Ink);
    return p.image;
}

// Media player glyphs: play, pause, stop, next, previous, step, back,
// record, eject; each enabled, disabled and coloured.
std::vector<Art> mediaGlyphs()
{
    // The position in this list is the case number in the switch below, so names and cases must be
    // reordered together.
    const char* buttons[] = {"MPPLAY", "MPPAUSE", "MPSTOP", "MPNEXT", "MPPREV", "MPSTEP", "MPBACK", "MPRECORD", "MPEJECT"};
    const char* states[] = {"EN", "DI", "CL"};
    const QRgb inks[] = {Ink, InkGrey, Accent};
    std::vector<Art> out;
    for (int b = 0; b < 9; ++b)
        for (int s = 0; s < 3; ++s) {
            // These images have a plain grey background instead of the key colour.
            Pixels p(16, 16, qRgb(192, 192, 192));
            // The coloured record glyph is red; the other coloured glyphs use the accent.
            const QRgb c = b == 7 && s == 2 ? CloseHot : inks[s];
            switch (b) {
            case 0: arrow(p, 0, 0, 16, 16, Arrow::Right, c, 6); break;
            case 1:
                p.fill(4, 3, 3, 10, c);
                p.fill(9, 3, 3, 10, c);
                break;
            case 2: p.fill(4, 4, 8, 8, c); break;
            case 3:
                // The cell is shifted left to make room for the bar: the triangle covers columns 4
                // to 8 and the bar 11 and 12. The previous glyph shifts the other way.
                arrow(p, -2, 0, 16, 16, Arrow::Right, c, 5);
                p.fill(11, 3, 2, 10, c);
                break;
            case 4:
                arrow(p, 2, 0, 16, 16, Arrow::Left, c, 5);
                p.fill(3, 3, 2, 10, c);
                break;
            case 5:
                // Two smaller triangles at columns 3 to 6 and 8 to 11, with one free column
                // between them.
                arrow(p, -3, 0, 16, 16, Arrow::Right, c, 4);
                arrow(p, 2, 0, 16, 16, Arrow::Right, c, 4);
                break;
            case 6:
                arrow(p, -2, 0, 16, 16, Arrow::Left, c, 4);
                arrow(p, 3, 0, 16, 16, Arrow::Left, c, 4);
                break;
            case 7: p.disc(0, 0, 16, 100, c); break;
            default:
                arrow(p, 0, -2, 16, 16, Arrow::Up, c, 6);
                p.fill(3, 11, 10, 2, c);
                break;
            }
            // Joins button and state, as in MPPLAY_DI, giving three images in a row for each
            // button.
            out.push_back({QString::fromLatin1(buttons[b]) + u'_' + QString::fromLatin1(states[s]), p.image});
        }
    return out;
}

}  // namespace

// Draws every sheet anew on each call. The order of this list is the order of the entries in the
// skin file, so moving a line changes the file's bytes.
std::vector<Art> SkinBitmaps()
{
    auto art = [](const char* name, QImage image) { return Art{QString::fromLatin1(name), std::move(image)}; };
    return {
        art("top.bmp", top()),
        art("bottom.bmp", bottom()),
        art("left.bmp", side(true)),
        art("right.bmp", side(false)),
        art("textback.bmp", textBack()),
        art("close.bmp", captionButton(Glyph::Close)),
        art("maximise.bmp", captionButton(Glyph::Maximise)),
        art("restore.bmp", captionButton(Glyph::Restore)),
        art("minimise.bmp", captionButton(Glyph::Minimise)),
        art("buttons.bmp", buttons()),
        art("check.bmp", checks()),
        art("radio.bmp", radios()),
        art("progress.bmp", progressBar()),
        art("chunk.bmp", flat(8, 14, Accent)),
        art("menubar.bmp", menuBar()),
        art("groupboxedge.bmp", groupBoxEdge()),
        art("groupbox.bmp", flat(20, 18, Face)),
        art("tabs.bmp", tabs()),
        art("tabborder.bmp", flatPane(12, 12, LineLight, White)),
        art("statusbar.bmp", statusEdges()),
        art("tabpane.bmp", flatPane(12, 12, LineLight, White)),
        art("toolbars.bmp", toolbars()),
        art("combobutton.bmp", comboButton()),
        art("sunkedge.bmp", sunkEdge()),
        art("extra.bmp", extraImages()),
        art("headerbar.bmp", headerbar()),
        art("menuitem.bmp", menuItem()),
        art("menubg.bmp", flatPane(20, 20, LineLight, White)),
        art("scrollbar.bmp", scrollbar()),
        art("hscroll.bmp", scrollTrack(true)),
        art("vscroll.bmp", scrollTrack(false)),
        art("hthumb.bmp", scrollThumb(true)),
        art("vthumb.bmp", scrollThumb(false)),
        art("thumbhorz.bmp", sliderThumb(11, 20, 0)),
        art("thumbvert.bmp", sliderThumb(20, 11, 0)),
        art("thumbleft.bmp", sliderThumb(20, 11, 1)),
        art("thumbright.bmp", sliderThumb(20, 11, 2)),
        art("thumbup.bmp", sliderThumb(11, 20, 3)),
        art("thumbdown.bmp", sliderThumb(11, 20, 4)),
        art("updownh.bmp", upDown(16, 16, false, true)),
        art("updownhglyph.bmp", upDown(16, 16, true, true)),
        art("updownv.bmp", upDown(16, 10, false, false)),
        art("updownvglyph.bmp", upDown(16, 10, true, false)),
        art("track.bmp", track(false)),
        art("trackvert.bmp", track(true)),
        art("mdicontrols.bmp", mdiControls()),
    };
}

std::vector<Art> ResourceBitmaps()
{
    std::vector<Art> out{{QStringLiteral("TARNOVEMENU"), menuGlyphs()},
                         {QStringLiteral("TRACK"), track(false)},
                         {QStringLiteral("TRACKVERT"), track(true)}};
    // The returned vector lives until the loop ends, so its elements can be moved out instead of
    // copied.
    for (Art& glyph : mediaGlyphs())
        out.push_back(std::move(glyph));
    return out;
}

QByteArray BuildSkinFile(const QByteArray& description)
{
    // The description goes in as it is, without being read here. A bitmap renamed in SkinBitmaps,
    // or given other frames, needs the matching change in the description.
    std::vector<skinpack::SkinEntry> entries{{"skin.ini", description}};
    for (const Art& art : SkinBitmaps())
        entries.push_back({art.Name.toLatin1(), skinpack::WriteBmp(art.Image)});
    return skinpack::PackSkinFile(skinpack::WriteContainer(entries), skinpack::LzhufMode::Greedy);
}

}  // namespace skingen
