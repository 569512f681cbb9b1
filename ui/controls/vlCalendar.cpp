// vlCalendar.cpp - the month calendar, its month list and the clock.
#include "ui/controls/vlCalendar.h"

#include <algorithm>
#include <cmath>

#include "platform/controls/Forms.h"
#include "ui/editors/vlEditConsts.h"
#include "ui/editors/vlFormats.h"
#include "ui/foundation/vlLookAndFeelPainters.h"

namespace {

// Scroll intervals of the month list by the pointer's distance beyond it,
// in whole item heights.
constexpr unsigned monthListIntervals[4] = {500, 250, 100, 50};
// Starting interval of both repeat timers. The calendar's arrow timer keeps it, while the month
// list replaces it in MouseMove with an entry of monthListIntervals.
constexpr unsigned arrowRepeatInterval = 200;

// Returns a shifted copy and leaves R as it was. layoutHeader needs this because it builds its
// rectangles from (0, 0) and moves them at the end.
TRect moved(const TRect& R, int DX, int DY) { return Rect(R.Left + DX, R.Top + DY, R.Right + DX, R.Bottom + DY); }

// Text over what is already painted: fills and frames leave a solid brush.
void drawTransparentText(TvlCanvas* ACanvas, const String& AText, const TRect& R, int AFlags, TColor AColor)
{
    ACanvas->Brush()->SetStyle(bsClear);
    ACanvas->Font()->SetColor(AColor);
    ACanvas->DrawText(AText, R, AFlags | vltfVCenter | vltfSingleLine);
}

}  // namespace

// ---------------------------------------------------------------- clock

TvlClock::TvlClock(TComponent* AOwner) : TvlControl(AOwner)
{
    // csOpaque promises that Paint covers the whole client area, so nothing else has to erase
    // behind the clock.
    FControlStyle = TControlStyle{csCaptureMouse, csOpaque};
    SetTabStop(false);
}

void TvlClock::SetMinuteDotColor(TColor Value)
{
    if (FMinuteDotColor == Value)
        return;
    FMinuteDotColor = Value;
    Invalidate();
}

void TvlClock::SetTime(TDateTime Value)
{
    // Keeps the time of day and drops the date. 45000.75 becomes 0.75, which is 18:00. A date
    // before day zero carries its time as the magnitude of the fraction, so -1.25 becomes 0.25,
    // which is 06:00, and hence the fabs.
    Value = std::fabs(Value - std::trunc(Value));
    // The comparison follows the reduction, so a new date with the same time of day causes no
    // repaint.
    if (FTime == Value)
        return;
    FTime = Value;
    Invalidate();
}

void TvlClock::Paint()
{
    const TvlLookAndFeelPainterClass painter = LookAndFeelPainter();
    // clWindow stands for "no colour chosen" and gives way to the painter's content colour, the
    // same rule as in TvlCustomCalendar::backgroundColor.
    const TColor color = Color() == clWindow ? painter->DefaultContentColor() : Color();
    painter->DrawClock(Canvas(), ClientRect(), FTime, color);
}

// ---------------------------------------------------------------- month list

TvlMonthListBox::TvlMonthListBox(TvlCustomCalendar* ACalendar)
    : TvlCustomPopupWindow(ACalendar), FCalendar(ACalendar), FTimer(std::make_unique<TvlTimer>(nullptr))
{
    // The timer runs while the pointer is above or below the list. MouseMove starts it and sets
    // its speed, and CloseUp stops it.
    FTimer->SetEnabled(false);
    FTimer->SetInterval(arrowRepeatInterval);
    FTimer->SetOnTimer(TNotifyEvent(this, &TvlMonthListBox::timerTick));
    Adjustable = false;
    SetPopupBorderStyle(2);
    SetCaptureFocus(false);
    SetIsTopMost(true);
}

TvlMonthListBox::~TvlMonthListBox() = default;

// Chooses between two ways of working. In year mode the list has seven months with their years,
// scrolls, and is used by pressing, dragging and releasing. Otherwise it holds the months of one
// year and is used by a click. Without year arrows it must be year mode, since the list then has
// to reach other years.
bool TvlMonthListBox::IsYearMode() const
{
    return !FCalendar->ArrowsForYear() || FCalendar->YearsInMonthList();
}

// Rows hold no dates of their own: each is worked out from the month shown at popup time plus an
// offset. With May as FCurrentDate and FTopMonthDelta at -3, row 0 is February, row 3 is May and
// row 6 is August. Day and time are reset so that the result is the start of a month.
TDateTime TvlMonthListBox::ItemDate(int AIndex) const
{
    TvlCalendarDateTime parts = FCurrentDate;
    parts.Day = 1;
    parts.Hours = parts.Minutes = parts.Seconds = 0;
    parts.Milliseconds = 0;
    return FCalendar->table()->AddMonthsTo(parts, FTopMonthDelta + AIndex);
}

void TvlMonthListBox::PopupWithFocus(TWinControl* AFocusedControl)
{
    TvlCustomCalendarTable* table = FCalendar->table();
    // A snapshot of the month on show. Rows are counted from it while the list is open, so it must
    // be taken before any ItemDate call below.
    FCurrentDate = table->SplitDate(FCalendar->FirstDate());
    const bool yearMode = IsYearMode();
    // The number of months comes from the calendar table, not from a fixed twelve, because it can
    // depend on the year.
    FItemCount = yearMode ? 7 : table->MonthsOfYear(FCurrentDate.Year);
    SetFont(FCalendar->Font());
    FItemHeight = FCalendar->HeaderHeight() - 2;
    // The extra two pixels are the one-pixel frame on both sides. Paint and MouseMove allow for it
    // by starting the rows at 1.
    SetBounds(Left(), Top(), 6 * FCalendar->ColumnWidth() + 2, FItemCount * FItemHeight + 2);
    // Year mode puts the current month in the middle of the seven rows. Otherwise row 0 has to be
    // month 1: for May the offset is 1 - 5 = -4.
    FTopMonthDelta = yearMode ? -3 : 1 - FCurrentDate.Month;
    // Months before the earliest date the table knows collapse onto it:
    // the list starts at the first month that is its own.
    while (FTopMonthDelta < 0 && ItemDate(0) == ItemDate(1))
        ++FTopMonthDelta;
    // Centres the list on the month caption. In year mode the middle row, normally the current
    // month, so comes to lie over the caption that was pressed.
    const TRect& caption = FCalendar->MonthCaption();
    const TPoint centre = FCalendar->ClientToScreen(
        Point((caption.Left + caption.Right) / 2, (caption.Top + caption.Bottom) / 2));
    FOrigin = Point(centre.X - Width() / 2, centre.Y - Height() / 2);
    // No row is chosen until the pointer moves over one. CloseUp and Click both take a negative
    // index as "leave the calendar's month alone".
    FItemIndex = -1;
    FSign = 0;
    TvlCustomPopupWindow::PopupWithFocus(AFocusedControl);
}

// In year mode the button that opened the list is still down. Capturing the mouse brings the moves
// beyond the list's edges, which drive the scrolling, and the final release to this window.
void TvlMonthListBox::DoShowed()
{
    TvlCustomPopupWindow::DoShowed();
    if (IsYearMode())
        SetMouseCapture(this, true);
}

void TvlMonthListBox::setItemIndex(int Value)
{
    if (FItemIndex == Value)
        return;
    FItemIndex = Value;
    Invalidate();
}

void TvlMonthListBox::MouseMove(TShiftState Shift, int X, int Y)
{
    TvlCustomPopupWindow::MouseMove(Shift, X, Y);
    if (ClientRect().Contains(Point(X, Y))) {
        FTimer->SetEnabled(false);
        // Takes off the one-pixel frame before dividing. With rows 16 high, Y = 16 is still row 0
        // and Y = 17 is row 1. On the bottom frame line the division gives one row too many, which
        // the minimum brings back to the last row.
        setItemIndex(FItemHeight > 0 ? std::min((Y - 1) / FItemHeight, FItemCount - 1) : -1);
        return;
    }
    // Outside the list nothing is highlighted, so a release there closes the list without changing
    // the month.
    setItemIndex(-1);
    int distance = 0;
    if (Y < 0) {
        FSign = -1;
        distance = -Y;
    } else if (Y >= ClientHeight()) {
        FSign = 1;
        // Counted so that the first pixel line below the list is at distance 1, matching Y = -1
        // above it.
        distance = Y + 1 - ClientHeight();
    } else {
        // The pointer is beside the list, neither above nor below, so there is no direction to
        // scroll in.
        FTimer->SetEnabled(false);
        return;
    }
    // One step faster for each whole row of distance, up to the fourth entry. With rows 16 high, a
    // distance of 10 gives 500, 20 gives 250, 40 gives 100, and 48 or more gives 50. The inner
    // maximum prevents a division by zero.
    const unsigned interval = monthListIntervals[std::min(distance / std::max(FItemHeight, 1), 3)];
    // The timer is touched only when it is off or its speed changes, so small pointer moves at the
    // same distance do not disturb a running interval.
    if (!FTimer->Enabled() || FTimer->Interval() != interval) {
        FTimer->SetInterval(interval);
        FTimer->SetEnabled(true);
    }
}

// Scrolls by one month in the direction MouseMove left in FSign. Moving the offset is enough,
// because Paint works out the row dates afresh through ItemDate.
void TvlMonthListBox::timerTick(TObject*)
{
    FTopMonthDelta += FSign;
    Invalidate();
}

// Ends the press and drag of year mode wherever the button is let go. CloseUp then takes over the
// highlighted month, if there is one.
void TvlMonthListBox::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    TvlCustomPopupWindow::MouseUp(Button, Shift, X, Y);
    if (IsYearMode())
        CloseUp();
}

void TvlMonthListBox::Click()
{
    TvlCustomPopupWindow::Click();
    if (IsYearMode())
        return;
    // Read before CloseUp, so the choice does not depend on what closing does to the list. CloseUp
    // sets no month outside year mode, which is why it is done here.
    const int index = FItemIndex;
    CloseUp();
    if (index >= 0)
        FCalendar->SetFirstDate(ItemDate(index));
}

// Closes the list and, in year mode, also commits the highlighted month. That holds for each way
// of closing, including the calendar's stopTimers, not just for a mouse release.
void TvlMonthListBox::CloseUp()
{
    // Capture is given back before the visibility test, so it is released even if the window is
    // already hidden.
    if (HasMouseCapture(this))
        SetMouseCapture(this, false);
    // Makes a repeated call harmless: the month is not committed a second time.
    if (!IsVisible())
        return;
    TvlCustomPopupWindow::CloseUp();
    FTimer->SetEnabled(false);
    // Comes after the window has closed and the timer has stopped, so the calendar changes its
    // month with the list out of the way.
    if (IsYearMode() && FItemIndex >= 0)
        FCalendar->SetFirstDate(ItemDate(FItemIndex));
}

void TvlMonthListBox::Paint()
{
    TvlCanvas* canvas = PopupCanvas();
    const TRect client = ClientRect();
    canvas->FrameRect(client, clWindowText);
    const TColor color = FCalendar->backgroundColor();
    canvas->SetFont(Font());
    TvlCustomCalendarTable* table = FCalendar->table();
    for (int i = 0; i < FItemCount; ++i) {
        const TRect r = Rect(1, 1 + i * FItemHeight, client.Right - 1, 1 + (i + 1) * FItemHeight);
        // The highlighted row swaps the two colours: window text as the fill and the calendar's
        // background as the text.
        const bool highlighted = i == FItemIndex;
        canvas->FillRectByColor(r, highlighted ? clWindowText : color);
        const TDateTime date = ItemDate(i);
        String text;
        // A row whose year the table does not accept keeps its fill but stays without text, since
        // the names are asked for only inside this test.
        if (table->AcceptsYear(table->SplitDate(date).Year)) {
            if (IsYearMode())
                GetYearMonthText(table, text, date);
            else
                GetMonthNameOfDate(table, text, date);
        }
        drawTransparentText(canvas, text, r, vltfHCenter, highlighted ? color : clWindowText);
    }
}

// ---------------------------------------------------------------- calendar

TvlCustomCalendar::TvlCustomCalendar(TComponent* AOwner)
    : TvlControl(AOwner), FTimer(std::make_unique<TvlTimer>(nullptr))
{
    FControlStyle = TControlStyle{csCaptureMouse, csOpaque};
    // Starts with today selected and its month on show. FFirstDate holds the first day of a month,
    // and DoSetFirstDate keeps it so; the grid and the month arithmetic rely on that.
    FSelectDate = Date();
    FFirstDate = GetMonthStart(FSelectDate);
    SetBounds(Left(), Top(), 20, 20);
    FTimer->SetEnabled(false);
    FTimer->SetInterval(arrowRepeatInterval);
    FTimer->SetOnTimer(TNotifyEvent(this, &TvlCustomCalendar::timerTick));
    FMonthList = std::make_unique<TvlMonthListBox>(this);
    SetKeys(TvlControlKeys{kAll, kArrows, kChars, kTab});
    // The tag is what buttonClick uses to tell the buttons apart, as they share one handler. Tab
    // stops start off and are switched on by CalculateLayout for the date-time kind.
    auto makeButton = [this](int ATag, int ATabOrder, bool ADefault) {
        auto* button = new TvlButton(this);  // owned by the calendar as its component
        button->SetUseSystemPaint(false);
        button->OnClick = TNotifyEvent(this, &TvlCustomCalendar::buttonClick);
        button->LookAndFeel()->SetMasterLookAndFeel(LookAndFeel());
        button->SetTag(ATag);
        button->SetTabOrder(ATabOrder);
        button->SetDefault(ADefault);
        button->SetTabStop(false);
        button->SetParent(this);
        return button;
    };
    FTodayButton = makeButton(btnToday, 1, false);
    FNowButton = makeButton(btnNow, 2, false);
    FClearButton = makeButton(btnClear, 3, false);
    // The OK button is the default button, so Enter can confirm the choice. CalculateLayout shows
    // it only in the date-time kind.
    FOKButton = makeButton(btnOk, 4, true);
    FClock = new TvlClock(this);  // owned by the calendar as its component
    FClock->LookAndFeel()->SetMasterLookAndFeel(LookAndFeel());
    FClock->SetVisible(false);
    FClock->SetParent(this);
    FTimeEdit = TvlCustomEdit::Create<TvlTimeEdit>(this);  // owned likewise
    FTimeEdit->Properties()->SetCircular(true);
    FTimeEdit->Properties()->OnChange = TNotifyEvent(this, &TvlCustomCalendar::timeChanged);
    FTimeEdit->Style()->LookAndFeel()->SetMasterLookAndFeel(LookAndFeel());
    // Tab order 0 puts the time edit ahead of the buttons, which take 1 to 4.
    FTimeEdit->SetTabOrder(0);
    FTimeEdit->SetTabStop(false);
    FTimeEdit->SetVisible(false);
    FTimeEdit->SetParent(this);
    // Must come last. It sets the captions and runs CalculateLayout, which uses the buttons, the
    // clock and the time edit created above.
    TranslationChanged();
}

TvlCustomCalendar::~TvlCustomCalendar()
{
    EndMouseTracking(this);
    // A non-zero region means setHotTrackRegion has changed the screen cursor. It is put back
    // here, or the hand would stay after the calendar is gone.
    if (FHotTrackRegion != 0 && Screen != nullptr)
        Screen->SetCursor(FPrevCursor);
    FTimer->SetEnabled(false);
    // The owned controls outlive this part of the calendar: none may call
    // back into it while they go.
    FTimeEdit->Properties()->OnChange = TNotifyEvent();
    for (TvlButton* button : {FTodayButton, FNowButton, FClearButton, FOKButton})
        button->OnClick = TNotifyEvent();
}

TColor TvlCustomCalendar::backgroundColor() const
{
    return Color() == clWindow ? LookAndFeelPainter()->DefaultContentColor() : Color();
}

void TvlCustomCalendar::SetArrowsForYear(bool Value)
{
    if (FArrowsForYear == Value)
        return;
    FArrowsForYear = Value;
    CalculateLayout();
}

void TvlCustomCalendar::SetCalendarButtons(TDateButtons Value)
{
    if (FCalendarButtons == Value)
        return;
    FCalendarButtons = Value;
    CalculateLayout();
}

void TvlCustomCalendar::SetKind(TvlCalendarKind Value)
{
    if (FKind == Value)
        return;
    FKind = Value;
    // The date kind chooses a day with a single press and release, handled in MouseUp. The
    // date-time kind needs a double click or the OK button, so click events are enabled for it
    // alone.
    if (FKind == ckDateTime) {
        FControlStyle.Include(csClickEvents);
        FControlStyle.Include(csDoubleClicks);
    } else {
        FControlStyle.Exclude(csClickEvents);
        FControlStyle.Exclude(csDoubleClicks);
    }
    CalculateLayout();
}

void TvlCustomCalendar::SetFlat(bool Value)
{
    if (FFlat == Value)
        return;
    FFlat = Value;
    CalculateLayout();
}

void TvlCustomCalendar::SetWeekNumbers(bool Value)
{
    if (FWeekNumbers == Value)
        return;
    FWeekNumbers = Value;
    CalculateLayout();
}

// New captions can change the widest button and with it the width of the whole calendar, hence the
// full layout.
void TvlCustomCalendar::TranslationChanged()
{
    FTodayButton->SetCaption(GetResourceString(vlEditConsts::vlSDatePopupToday));
    FNowButton->SetCaption(GetResourceString(vlEditConsts::vlSDatePopupNow));
    FClearButton->SetCaption(GetResourceString(vlEditConsts::vlSDatePopupClear));
    FOKButton->SetCaption(GetResourceString(vlEditConsts::vlSDatePopupOK));
    CalculateLayout();
}

void TvlCustomCalendar::FontChanged()
{
    TvlControl::FontChanged();
    CalculateLayout();
}

void TvlCustomCalendar::BoundsChanged(bool Moved, bool Resized)
{
    TvlControl::BoundsChanged(Moved, Resized);
    // The calendar is always as large as its content.
    if (Resized && !FLayingOut && FColWidth > 0) {
        // Puts back the computed size when someone else resizes the control. FLayingOut marks the
        // inner SetBounds as our own, so it does not come back into this branch. FColWidth above
        // zero means that CalculateLayout has measured the font, without which GetSize has nothing
        // to work with.
        TSize size;
        GetSize(size);
        if (size.cx != Width() || size.cy != Height()) {
            FLayingOut = true;
            SetBounds(Left(), Top(), size.cx, size.cy);
            FLayingOut = false;
        }
    }
}

// Works in a fixed order: measure the font, decide which controls are visible, size the button
// row, then let GetSize derive the total size, and only then place the controls and the header.
// Later steps read fields set by earlier ones, so the order matters.
void TvlCustomCalendar::CalculateLayout()
{
    // SetBounds below leads to BoundsChanged, and changes to the child controls can lead back here
    // too. The flag keeps one layout from starting inside another.
    if (FLayingOut)
        return;
    FLayingOut = true;
    TvlCanvas* canvas = GetActiveCanvas();
    canvas->SetFont(Font());
    const int fontSize = Font()->Size();
    const int zeroWidth = canvas->TextWidth(QStringLiteral("0"));
    const int zeroHeight = canvas->TextHeight(QStringLiteral("0"));
    const int wgHeight = canvas->TextHeight(QStringLiteral("Wg"));
    {
        // Week numbers are drawn at two thirds of the font size, so their column is measured in
        // that size. paintDays uses the same ratio, and the two must stay in step.
        TFont small;
        small.Assign(Font());
        small.SetSize(MulDiv(fontSize, 2, 3));
        canvas->SetFont(&small);
        FWeekNumberWidth = canvas->TextWidth(QStringLiteral("99"));
        canvas->SetFont(Font());
    }
    // The grid is measured in digits: a column is three digits wide, enough for two and some
    // space, and the margin on both sides of the grid is two.
    FColWidth = 3 * zeroWidth;
    FSideWidth = 2 * zeroWidth;
    FRowHeight = zeroHeight + 2;
    FHeaderHeight = zeroHeight + 5;
    if (LookAndFeelPainter()->LookAndFeelStyle() == lfsOffice11)
        --FHeaderHeight;
    FDaysOfWeekHeight = FRowHeight + 1;
    const bool dateTime = FKind == ckDateTime;
    // Visibility has to be settled before the widths are taken and before GetSize, as both count
    // just the visible buttons.
    FTodayButton->SetVisible(FCalendarButtons.Contains(dbToday));
    FNowButton->SetVisible(dateTime && FCalendarButtons.Contains(dbNow));
    FClearButton->SetVisible(FCalendarButtons.Contains(dbClear));
    FOKButton->SetVisible(dateTime);
    FClock->SetVisible(dateTime);
    FTimeEdit->SetVisible(dateTime);
    // The date-time kind's controls take Tab among themselves; the date
    // kind keeps Tab for the calendar.
    for (TWinControl* control : std::initializer_list<TWinControl*>{FTimeEdit, FTodayButton, FNowButton,
                                                                    FClearButton, FOKButton})
        control->SetTabStop(dateTime);
    // Leaving kTab out lets Tab move on to the time edit and the buttons instead of being kept by
    // the calendar.
    SetKeys(dateTime ? TvlControlKeys{kAll, kArrows, kChars} : TvlControlKeys{kAll, kArrows, kChars, kTab});
    int widest = 0;
    for (TvlButton* button : {FTodayButton, FNowButton, FClearButton, FOKButton})
        if (button->Visible())
            widest = std::max(widest, canvas->TextWidth(button->Caption()));
    FButtonWidth = widest + FColWidth;
    FButtonsOffset = fontSize / 2;
    FButtonsHeight = MulDiv(wgHeight, 20, 13) + 1;
    if (dateTime) {
        const int gap = MulDiv(fontSize, 5, 4);
        // The parity term makes the space left beside the buttons even, so b in GetSize and
        // placeDateTimeControls halves it exactly. At font size 10 the gap is 13, the region is 13
        // + 1 + 1 plus the button height, and b is 14 / 2 = 7. At size 8 the gap is 10 and b is 5.
        FButtonsRegionHeight = gap + 1 + (gap % 2 != 0 ? 1 : 0) + FButtonsHeight;
    } else {
        FButtonsRegionHeight = MulDiv(fontSize, 3, 4) + MulDiv(wgHeight, 20, 13) + FButtonsOffset;
    }
    // The edit's font must be set before GetSize, which uses both the height and the width of the
    // edit.
    if (dateTime)
        FTimeEdit->Style()->SetFont(Font());
    TSize size;
    GetSize(size);
    SetBounds(Left(), Top(), size.cx, size.cy);
    // Placement follows SetBounds because it reads the final Width and Height, and follows GetSize
    // because it reads FClockSize and FSpaceWidth.
    if (dateTime)
        placeDateTimeControls();
    else
        placeButtons();
    layoutHeader();
    FLayingOut = false;
    Invalidate();
}

int TvlCustomCalendar::GetTimeRegionOffset() const { return Font()->Size() / 2; }

TPoint TvlCustomCalendar::GetDateTimeMargins() const
{
    const int margin = MulDiv(Font()->Size(), 3, 4);
    return Point(margin, margin);
}

// Returns the size of the content and, although const, also stores FClockSize, FDateRegionWidth
// and FSpaceWidth for the placement methods. It needs the metrics and button visibility that
// CalculateLayout sets first.
void TvlCustomCalendar::GetSize(TSize& ASize) const
{
    const bool office11 = LookAndFeelPainter()->LookAndFeelStyle() == lfsOffice11;
    const bool dateTime = FKind == ckDateTime;
    // The Now button is left out of the test because it is shown only in the date-time kind, which
    // has a button row anyway.
    const bool hasButtons = dateTime || FCalendarButtons.Contains(dbToday) || FCalendarButtons.Contains(dbClear);
    // Six week rows are reserved whatever the month, so the calendar keeps its height while
    // scrolling.
    int height = FDaysOfWeekHeight + 6 * FRowHeight + FHeaderHeight + 1;
    if (hasButtons)
        height += FButtonsRegionHeight;
    const TPoint margins = GetDateTimeMargins();
    // The date-time kind has a second band above the month header, for the chosen date and time,
    // with a margin below it.
    if (dateTime)
        height += margins.Y + FHeaderHeight + GetTimeRegionOffset();
    else
        height += 1;
    // Room for the two pixels by which layoutHeader moves the header down in this style.
    if (office11 && !dateTime)
        height += 2;
    const int dateRegionWidth = (FWeekNumbers ? FWeekNumberWidth + 5 : 0) + 2 * FSideWidth + 7 * FColWidth;
    int width = dateRegionWidth;
    auto* self = const_cast<TvlCustomCalendar*>(this);
    if (dateTime) {
        const int b = (FButtonsRegionHeight - FButtonsHeight - 1) / 2;
        // The clock is a square as high as what remains between the top band and the time edit,
        // with three gaps of b. It is held at zero when nothing remains, and must be known before
        // the width is worked out in the next step.
        self->FClockSize = std::max(height - (FHeaderHeight + margins.Y + FButtonsRegionHeight +
                                              FTimeEdit->Height() + 3 * b), 0);
        width += 2 * margins.X + FColWidth + 2 * b + std::max(FClockSize, timeEditWidth());
    }
    int visibleButtons = 0;
    for (TvlButton* button : {FTodayButton, FNowButton, FClearButton, FOKButton})
        if (button->Visible())
            ++visibleButtons;
    // The row holds the visible buttons with a column width between them and at both ends.
    const int buttonsWidth = FColWidth + (FButtonWidth + FColWidth) * visibleButtons;
    self->FDateRegionWidth = dateRegionWidth;
    self->FSpaceWidth = 0;
    if (buttonsWidth > width) {
        // When the buttons need more width than the days, the surplus is shared out as blank
        // space. The date kind splits it between its two sides, so 300 against 260 gives 20 each.
        // The date-time kind splits it in four: left of the days, on both sides of the dividing
        // line, and right of the clock.
        self->FSpaceWidth = (buttonsWidth - width) / (dateTime ? 4 : 2);
        width = buttonsWidth;
    }
    ASize = TSize{width, height};
}

// Measures the edit for a sample time and adds one digit of slack. It leaves the calendar's font
// selected on the canvas.
int TvlCustomCalendar::timeEditWidth() const
{
    TvlCanvas* canvas = const_cast<TvlCustomCalendar*>(this)->GetActiveCanvas();
    canvas->SetFont(Font());
    const TSize size = FTimeEdit->ActiveProperties()->GetEditSize(canvas, FTimeEdit->Style(), false,
                                                                  Variant(0.0), TvlEditMeasureParams{});
    return size.cx + canvas->TextWidth(QStringLiteral("0"));
}

void TvlCustomCalendar::placeDateTimeControls()
{
    const int w = Width();
    const int h = Height();
    const TPoint margins = GetDateTimeMargins();
    const int b = (FButtonsRegionHeight - FButtonsHeight - 1) / 2;
    const int d = MulDiv(Font()->Size(), 5, 4);
    std::vector<TvlButton*> shown;
    for (TvlButton* button : {FTodayButton, FNowButton, FClearButton, FOKButton})
        if (button->Visible())
            shown.push_back(button);
    // Below the one-pixel line of the row there are b pixels above the buttons and b below, as the
    // region is 2 * b + 1 plus their height.
    const int y = h + b - FButtonsRegionHeight + 1;
    const int step = d + FButtonWidth + 1;
    const int lastX = w - d - FButtonWidth - 1;
    for (size_t i = 0; i < shown.size(); ++i) {
        // The last visible button, which is OK in this kind, stands at the right edge. With two
        // buttons the other goes directly to its left. With more, the rest are lined up from the
        // left: for d = 10 and a button width of 60 they start at 10, 81 and so on.
        int x = lastX;
        if (i + 1 < shown.size())
            x = shown.size() == 2 ? lastX - step : d + int(i) * step;
        shown[i]->SetBounds(x, y, FButtonWidth + 1, FButtonsHeight);
    }
    const int editWidth = timeEditWidth();
    const int areaWidth = 2 * b + std::max(FClockSize, editWidth);
    // The clock is placed from the right edge, leaving the margin, the gap b and one share of the
    // spare width.
    const int clockLeft = w - margins.X - b - FClockSize - FSpaceWidth;
    // The clock area ends where the clock does, a gap b beyond it.
    const int areaLeft = clockLeft + FClockSize + b - areaWidth;
    // The edit is centred in the area and sits b pixels above the button row. The area takes the
    // wider of clock and edit, so a wide edit extends it to the left.
    FTimeEdit->SetBounds(areaLeft + (areaWidth - editWidth) / 2, h - FButtonsRegionHeight - FTimeEdit->Height() - b,
                         editWidth, FTimeEdit->Height());
    FClock->SetBounds(clockLeft, margins.Y + FHeaderHeight + b, FClockSize, FClockSize);
}

// Spreads one or two buttons with equal gaps. With a width of 200 and buttons of 60, two of them
// leave gaps of 80 / 3 = 26, so they start at 26 and 114. A single one is centred at 70. The
// divisor comes from whether the other button is visible.
void TvlCustomCalendar::placeButtons()
{
    const int w = Width();
    const bool today = FTodayButton->Visible();
    const bool clear = FClearButton->Visible();
    const int y = ClientHeight() + FButtonsOffset - FButtonsRegionHeight;
    FTodayButton->SetBounds((w - FButtonWidth * (1 + int(clear))) / (2 + int(clear)), y, FButtonWidth + 1,
                            FButtonsHeight);
    FClearButton->SetBounds(w - FButtonWidth - (w - FButtonWidth * (1 + int(today))) / (2 + int(today)), y,
                            FButtonWidth + 1, FButtonsHeight);
}

// Computes the rectangles that painting and hit testing share, so what is drawn is also what
// reacts to the mouse. Arrows 0 and 1 step by month, 2 and 3 by year. GetSize must have set
// FDateRegionWidth and FSpaceWidth before.
void TvlCustomCalendar::layoutHeader()
{
    const bool office11 = LookAndFeelPainter()->LookAndFeelStyle() == lfsOffice11;
    const bool dateTime = FKind == ckDateTime;
    // One pixel of inset for the frame round the header, which the flat date kind does not have.
    const int i = FFlat && !dateTime ? 0 : 1;
    const TRect o = office11 && !dateTime ? Rect(2, 2, 2, 0) : Rect(0, 0, 0, 0);
    const int right = FDateRegionWidth - i - o.Right;
    FArrowRects[0] = Rect(o.Left + i, o.Top + i, o.Left + i + FColWidth - 2, o.Top + FHeaderHeight - 1);
    // An empty year caption marks the layout without year arrows. captionAt tests for it before it
    // reports a hit on the year.
    FYearCaption = TRect{};
    if (!FArrowsForYear) {
        // Arrow loops stop at this index, so the cleared rectangles 2 and 3 are neither drawn nor
        // hit.
        FLastArrowIndex = 1;
        FArrowRects[1] = Rect(right - (FColWidth - 2), FArrowRects[0].Top, right, FArrowRects[0].Bottom);
        FArrowRects[2] = FArrowRects[3] = TRect{};
        FMonthCaption = Rect(FArrowRects[0].Right, o.Top, FArrowRects[1].Left, o.Top + FHeaderHeight);
    } else {
        FLastArrowIndex = 3;
        TvlCanvas* canvas = GetActiveCanvas();
        canvas->SetFont(Font());
        TvlCustomCalendarTable* table = this->table();
        const TvlCalendarDateTime first = table->SplitDate(FFirstDate);
        int m = 0;
        // Takes the widest month name of the year, so the arrows stay in place while scrolling
        // from a short name to a long one.
        for (int month = 1; month <= table->MonthsOfYear(first.Year); ++month) {
            String name;
            GetMonthNameOfCalendarMonth(first.Year, month, table, name);
            m = std::max(m, canvas->TextWidth(name));
        }
        String yearText;
        GetYearText(table, yearText, FFirstDate);
        const int y = canvas->TextWidth(yearText);
        // What is left of the band after both texts and four arrows of FColWidth - 2 each, hence
        // the 8 given back.
        const int spare = FDateRegionWidth - 2 * i - o.Left - o.Right - m - y - 4 * FColWidth + 8;
        FArrowRects[3] = Rect(right - (FColWidth - 2), FArrowRects[0].Top, right, FArrowRects[0].Bottom);
        // Shares the spare width in proportion to the texts. With a month text of 60, a year text
        // of 30 and 30 to spare, the month gets 20 of it and its caption is 80 wide, which leaves
        // 40 for the year. The test avoids a division by zero when both texts are empty.
        const int left1 = FArrowRects[0].Right + m + (m + y > 0 ? spare * m / (m + y) : 0);
        FArrowRects[1] = Rect(left1, FArrowRects[0].Top, left1 + FColWidth - 2, FArrowRects[0].Bottom);
        FArrowRects[2] = Rect(FArrowRects[1].Right, FArrowRects[0].Top, FArrowRects[1].Right + FColWidth - 2,
                              FArrowRects[0].Bottom);
        FMonthCaption = Rect(FArrowRects[0].Right, o.Top, FArrowRects[1].Left, o.Top + FHeaderHeight);
        FYearCaption = Rect(FArrowRects[2].Right, o.Top, FArrowRects[3].Left, o.Top + FHeaderHeight);
    }
    FHeaderRect = Rect(0, 0, dateTime ? FDateRegionWidth : Width() - FSpaceWidth, o.Top + FHeaderHeight);
    FDayRegion = Rect(0, FHeaderRect.Bottom + 1, FDateRegionWidth,
                      FHeaderRect.Bottom + 1 + FDaysOfWeekHeight + 6 * FRowHeight + 1);
    // Laid out from (0, 0), then moved to the grid's origin: in the
    // date-time kind below the band that shows the chosen date and time.
    int dx = FSpaceWidth;
    int dy = 0;
    FDateTimeHeader = TRect{};
    if (dateTime) {
        const TPoint margins = GetDateTimeMargins();
        FDateTimeHeader = office11 ? Rect(2, 2, Width() - 2, FHeaderHeight) : Rect(0, 0, Width(), FHeaderHeight);
        dx += margins.X;
        dy = margins.Y + FDateTimeHeader.Bottom;
    }
    for (TRect& r : FArrowRects)
        if (!r.IsEmpty())
            r = moved(r, dx, dy);
    FMonthCaption = moved(FMonthCaption, dx, dy);
    if (!FYearCaption.IsEmpty())
        FYearCaption = moved(FYearCaption, dx, dy);
    FDayRegion = moved(FDayRegion, dx, dy);
    // In the date kind the header background spans the whole control, so it is not shifted with
    // the arrows and captions, which do move in by FSpaceWidth.
    FHeaderRect = dateTime ? moved(FHeaderRect, dx, dy) : Rect(0, 0, Width(), FHeaderRect.Bottom);
}

// ---- dates

TDateTime TvlCustomCalendar::GetFirstVisibleDate() const
{
    // For a month that starts on the third day of the week the index is 2, so the grid begins two
    // days earlier.
    const int index = GetDayIndexInWeek(FFirstDate);
    TDateTime result = FFirstDate - index;
    // A month that starts the week gets a whole week of the one before, unless
    // nothing lies before it.
    if (index == 0 && GetMinDate() < FFirstDate)
        result -= 7;
    return result;
}

// Six rows of seven days make 42, so the last is 41 days after the first.
TDateTime TvlCustomCalendar::GetLastVisibleDate() const { return GetFirstVisibleDate() + 41; }

TDateTime TvlCustomCalendar::GetLastDateOfMonth() const
{
    // Goes by way of the first day of the next month, which avoids needing the month's length.
    return table()->AddMonthsToDate(FFirstDate, 1) - 1;
}

// Turns a point into the day of the grid below it, or vlNullDate for a point outside the days,
// such as the week numbers or the side margins. It does not check that the day is a valid date;
// Select does that.
TDateTime TvlCustomCalendar::DateAtPos(const TPoint& P) const
{
    if (!ClientRect().Contains(P))
        return vlNullDate;
    const int left = FDayRegion.Left + (FWeekNumbers ? FWeekNumberWidth + 5 : 0) + FSideWidth;
    const int top = FDayRegion.Top + FDaysOfWeekHeight;
    if (FColWidth <= 0 || FRowHeight <= 0 || P.X < left || P.X >= left + 7 * FColWidth || P.Y < top ||
        P.Y >= top + 6 * FRowHeight)
        return vlNullDate;
    // Whole rows count seven days and whole columns one. With columns 21 wide and rows 15 high, a
    // point 50 right and 20 down is in row 1, column 2, and gives the first visible day plus 9.
    return GetFirstVisibleDate() + 7 * ((P.Y - top) / FRowHeight) + (P.X - left) / FColWidth;
}

void TvlCustomCalendar::DoSetFirstDate(TDateTime Value)
{
    // An invalid date leaves the month as it is, which stops scrolling at the ends of the valid
    // range.
    if (!IsDateValueValid(Value))
        return;
    const TDateTime first = GetMonthStart(DatePartOf(Value));
    if (first == FFirstDate)
        return;
    FFirstDate = first;
    // With year arrows the positions depend on the month names and the year text, so a new month
    // may move them. FColWidth is zero or less as long as nothing has been measured.
    if (FArrowsForYear && FColWidth > 0)
        layoutHeader();
    Invalidate();
}

// Changes the selection without calling DateChanged; that is left to the caller. vlNullDate is
// accepted and clears the selection, while other invalid dates are ignored. AFollow also moves the
// view to the date's month. The mouse handlers pass false, so the grid does not shift under the
// pointer during a press or drag.
void TvlCustomCalendar::Select(TDateTime ADate, bool AFollow)
{
    if (ADate == FSelectDate || (ADate != vlNullDate && !IsDateValueValid(ADate)))
        return;
    FSelectDate = ADate;
    if (AFollow && ADate != vlNullDate)
        DoSetFirstDate(DatePartOf(ADate));
    // The date-time kind also shows the selection in its top band, so it needs a full repaint.
    // Otherwise the day rows are enough.
    if (AFollow || FKind == ckDateTime)
        Invalidate();
    else
        InvalidateRect(Rect(FDayRegion.Left, FDayRegion.Top + FDaysOfWeekHeight, FDayRegion.Right, FDayRegion.Bottom),
                       false);
}

// The handler is foreign code and may destroy the calendar. Callers that go on afterwards hold a
// TvlObjectGuard and test it first.
void TvlCustomCalendar::DateChanged()
{
    if (OnDateChanged)
        OnDateChanged(this);
}

void TvlCustomCalendar::HidePopup(TObject*, int)
{
    stopTimers();
}

void TvlCustomCalendar::stopTimers()
{
    FTimer->SetEnabled(false);
    FMonthList->Timer()->SetEnabled(false);
    // In year mode this CloseUp still takes over the highlighted month.
    if (FMonthList->IsVisible())
        FMonthList->CloseUp();
}

void TvlCustomCalendar::scroll(int AArrow)
{
    TvlCustomCalendarTable* table = this->table();
    switch (AArrow) {
    case 0: SetFirstDate(table->AddMonthsToDate(FFirstDate, -1)); break;
    case 1: SetFirstDate(table->AddMonthsToDate(FFirstDate, 1)); break;
    case 2: SetFirstDate(table->AddYearsToDate(FFirstDate, -1)); break;
    case 3: SetFirstDate(table->AddYearsToDate(FFirstDate, 1)); break;
    default: break;
    }
}

// Goes by the arrows in use only and returns -1 when the point is on none of them.
int TvlCustomCalendar::arrowAt(const TPoint& P) const
{
    for (int i = 0; i <= FLastArrowIndex; ++i)
        if (FArrowRects[i].Contains(P))
            return i;
    return -1;
}

// Returns 1 for the month caption, 2 for the year caption and 0 for neither. FHotTrackRegion uses
// the same values.
uint8_t TvlCustomCalendar::captionAt(const TPoint& P) const
{
    if (FMonthCaption.Contains(P))
        return 1;
    if (!FYearCaption.IsEmpty() && FYearCaption.Contains(P))
        return 2;
    return 0;
}

void TvlCustomCalendar::timerTick(TObject*)
{
    // The arrow under the pointer, as it was last seen.
    const int arrow = arrowAt(FMousePos);
    if (arrow >= 0)
        scroll(arrow);
}

// The clock holds the time of day in the date-time kind; a time part in the selected date is not
// used.
TDateTime TvlCustomCalendar::withClockTime(TDateTime ADate) const { return DateWithTimeOfDay(ADate, FClock->Time()); }

void TvlCustomCalendar::buttonClick(TObject* Sender)
{
    // DateChanged runs a handler that may destroy the calendar, so HidePopup is called only after
    // asking the guard.
    const TvlObjectGuard link(this);
    TDateTime value = vlNullDate;
    switch (static_cast<TComponent*>(Sender)->Tag()) {
    // In the date-time kind Today changes the day and keeps the time on the clock, whereas Now
    // replaces both.
    case btnToday: value = FKind == ckDateTime ? withClockTime(Date()) : Date(); break;
    case btnNow: value = Now(); break;
    case btnOk: value = FSelectDate == vlNullDate ? vlNullDate : withClockTime(DatePartOf(FSelectDate)); break;
    // The Clear button ends up here with vlNullDate, which Select takes as clearing the selection.
    default: break;
    }
    // Brings the clock and the edit in line with the value before it is selected, so all three
    // show the same time.
    if (value != vlNullDate && FKind == ckDateTime) {
        FClock->SetTime(value);
        FTimeEdit->SetTime(value);
    }
    Select(value, true);
    DateChanged();
    if (!link.Destroyed())
        HidePopup(this, 4);
}

void TvlCustomCalendar::timeChanged(TObject*)
{
    // The edit leads and the clock follows. Besides the clock, only the top band shows the time,
    // so only that is repainted.
    FClock->SetTime(FTimeEdit->Time());
    InvalidateRect(FDateTimeHeader, false);
}

// ---- keyboard, mouse

void TvlCustomCalendar::KeyDown(uint16_t& Key, TShiftState Shift)
{
    TvlCustomCalendarTable* table = this->table();
    // Without a selection the keys move from today.
    const TDateTime date = FSelectDate == vlNullDate ? Date() : FSelectDate;
    const bool ctrlAlone = Shift == TShiftState{ssCtrl};
    TDateTime target = vlNullDate;
    switch (Key) {
    case VK_PRIOR: target = table->AddMonthsToDate(date, -1); break;
    case VK_NEXT: target = table->AddMonthsToDate(date, 1); break;
    case VK_LEFT: target = date - 1; break;
    case VK_RIGHT: target = date + 1; break;
    case VK_UP:
        // Alt with Up or Down does not move the date. Like the other keys, it is passed on to the
        // base class at the end.
        if (Shift != TShiftState{ssAlt})
            target = date - 7;
        break;
    case VK_DOWN:
        if (Shift != TShiftState{ssAlt})
            target = date + 7;
        break;
    case VK_HOME:
        // Ctrl goes to the start of the month, any other state to the start of the week. End
        // mirrors this: on the third day of a week, with index 2, it adds 6 - 2 = 4 days.
        target = ctrlAlone ? GetMonthStart(date) : date - GetDayIndexInWeek(date);
        break;
    case VK_END:
        target = ctrlAlone ? table->AddMonthsToDate(GetMonthStart(date), 1) - 1
                           : date + 6 - GetDayIndexInWeek(date);
        break;
    default: break;
    }
    // The view follows here, so a step past the end of the month brings up the next one.
    if (target != vlNullDate)
        Select(target, true);
    TvlControl::KeyDown(Key, Shift);
}

void TvlCustomCalendar::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    const TvlObjectGuard link(this);
    TvlControl::MouseDown(Button, Shift, X, Y);
    // The base call may run an event handler that destroys the calendar, so no member is touched
    // before this test.
    if (link.Destroyed() || Button != mbLeft)
        return;
    FMousePos = Point(X, Y);
    const TDateTime date = DateAtPos(FMousePos);
    if (date != vlNullDate) {
        Select(date, false);
        return;
    }
    const int arrow = arrowAt(FMousePos);
    if (arrow >= 0) {
        // The first step comes at once and the timer adds the rest while the button stays down.
        scroll(arrow);
        FTimer->SetEnabled(true);
        return;
    }
    if (captionAt(FMousePos) == 1)
        FMonthList->PopupWithFocus(nullptr);
}

void TvlCustomCalendar::MouseMove(TShiftState Shift, int X, int Y)
{
    // Stored before the early return below, because timerTick looks up the arrow under this
    // position.
    FMousePos = Point(X, Y);
    UpdateHotTrack(FMousePos);
    // While an arrow is held, the move must not select days the pointer passes over.
    if (FTimer->Enabled())
        return;
    TvlControl::MouseMove(Shift, X, Y);
    if (Shift.Contains(ssLeft)) {
        const TDateTime date = DateAtPos(FMousePos);
        if (date != vlNullDate)
            Select(date, false);
    }
}

void TvlCustomCalendar::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    const TvlObjectGuard link(this);
    TvlControl::MouseUp(Button, Shift, X, Y);
    if (link.Destroyed())
        return;
    // This release ends a press on an arrow. It must not count as a click that chooses a day or
    // closes the popup.
    if (FTimer->Enabled()) {
        FTimer->SetEnabled(false);
        return;
    }
    const TPoint p = Point(X, Y);
    if (FKind == ckDate && Button == mbLeft && ClientRect().Contains(p) && captionAt(p) == 0 &&
        arrowAt(p) < 0) {
        // A release on a day reports the choice. One on an empty part of the calendar closes the
        // popup without reporting anything.
        if (DateAtPos(p) != vlNullDate)
            DateChanged();
        if (!link.Destroyed())
            HidePopup(this, 4);
    } else if (FKind == ckDateTime && FSelectDate != vlNullDate) {
        // MouseDown and MouseMove selected without following. Now that the button is up, the view
        // can move to the month of a day picked from a neighbouring month.
        SetFirstDate(DatePartOf(FSelectDate));
    }
}

void TvlCustomCalendar::DblClick()
{
    const TvlObjectGuard link(this);
    TvlControl::DblClick();
    if (link.Destroyed() || FKind != ckDateTime)
        return;
    const TDateTime date = DateAtPos(FMousePos);
    if (date == vlNullDate)
        return;
    Select(date, false);
    DateChanged();
    if (!link.Destroyed())
        HidePopup(this, 4);
}

bool TvlCustomCalendar::DoMouseWheel(TShiftState Shift, int WheelDelta, TPoint MousePos)
{
    const TPoint p = ScreenToClient(MousePos);
    const uint8_t caption = captionAt(p);
    // The wheel acts only over a caption and while the month list is closed; otherwise the base
    // class gets it.
    if (caption == 0 || FMonthList->IsVisible())
        return TvlControl::DoMouseWheel(Shift, WheelDelta, MousePos);
    TvlCustomCalendarTable* table = this->table();
    // Turning the wheel up goes back in time, turning it down goes forward.
    const int step = WheelDelta > 0 ? -1 : 1;
    SetFirstDate(caption == 1 ? table->AddMonthsToDate(FFirstDate, step) : table->AddYearsToDate(FFirstDate, step));
    return true;
}

void TvlCustomCalendar::UpdateHotTrack(const TPoint& P)
{
    uint8_t region = 0;
    // No caption is hot while the list is open or a control holds the mouse, for instance during a
    // press on an arrow.
    if (!FMonthList->IsVisible() && GetCaptureControl() == nullptr)
        region = captionAt(P);
    setHotTrackRegion(region);
}

void TvlCustomCalendar::setHotTrackRegion(uint8_t ARegion)
{
    if (ARegion == FHotTrackRegion)
        return;
    // A hot caption opens the month list: the pointer shows it can be clicked.
    if (FHotTrackRegion == 0 && Screen != nullptr) {
        // The cursor is remembered only on entering from outside the captions. Passing from month
        // to year must not store the hand as the one to restore.
        FPrevCursor = Screen->Cursor();
        Screen->SetCursor(crHandPoint);
    } else if (ARegion == 0 && Screen != nullptr)
        Screen->SetCursor(FPrevCursor);
    FHotTrackRegion = ARegion;
    InvalidateRect(FHeaderRect, false);
}

void TvlCustomCalendar::MouseEnter(TControl* AControl)
{
    TvlControl::MouseEnter(AControl);
    // Tracking makes sure the pointer's departure is noticed, so that the hot caption and the
    // cursor can be reset.
    BeginMouseTracking(this, ClientRect(), this);
}

void TvlCustomCalendar::MouseLeave(TControl* AControl)
{
    TvlControl::MouseLeave(AControl);
    MouseLeave();
}

void TvlCustomCalendar::MouseLeave() { setHotTrackRegion(0); }

// ---- painting

void TvlCustomCalendar::Paint()
{
    TvlCanvas* canvas = Canvas();
    // The control is declared opaque, so it must fill its whole area itself before the parts are
    // drawn over it.
    canvas->FillRectByColor(ClientRect(), backgroundColor());
    canvas->SetFont(Font());
    if (FKind == ckDateTime)
        paintDateTimeParts(canvas);
    paintHeader(canvas);
    paintDays(canvas);
    if (FKind == ckDate && (FTodayButton->Visible() || FClearButton->Visible())) {
        // The dividing line of the date kind, one pixel above the button region that GetSize added
        // at the bottom.
        const int y = ClientHeight() - FButtonsRegionHeight - 1;
        canvas->FillRectByColor(Rect(FDayRegion.Left, y, FDayRegion.Right, y + 1), clBtnShadow);
    }
}

void TvlCustomCalendar::paintDateTimeParts(TvlCanvas* ACanvas)
{
    const TvlLookAndFeelPainterClass painter = LookAndFeelPainter();
    ACanvas->FillRectByColor(FDateTimeHeader, painter->DefaultHeaderColor());
    if (FSelectDate != vlNullDate) {
        String text;
        DateTimeToTextEx(false, true, false, text, withClockTime(DatePartOf(FSelectDate)));
        drawTransparentText(ACanvas, text, FDateTimeHeader, vltfHCenter, painter->DefaultHeaderTextColor());
    }
    // The button row, and the line between the days and the clock.
    const TRect row = Rect(0, ClientHeight() - FButtonsRegionHeight, ClientWidth(), ClientHeight());
    ACanvas->FillRectByColor(row, painter->DefaultHeaderColor());
    if (!FFlat)
        ACanvas->DrawEdge(row, false, false);
    // Half a column and one share of the spare width to the right of the days, which puts the line
    // in the gap before the clock.
    const int x = FDayRegion.Right + FColWidth / 2 + FSpaceWidth;
    ACanvas->FillRectByColor(Rect(x, FDayRegion.Top, x + 1, FTimeEdit->Top() + FTimeEdit->Height()),
                             clBtnShadow);
}

void TvlCustomCalendar::paintHeader(TvlCanvas* ACanvas)
{
    const TvlLookAndFeelPainterClass painter = LookAndFeelPainter();
    ACanvas->FillRectByColor(FHeaderRect, painter->DefaultHeaderColor());
    // A flat date band has no frame above its arrows, so they get a line of
    // their own there; every arrow is closed by a line at its bottom.
    const bool topLine = FFlat && FKind == ckDate;
    for (int i = 0; i <= FLastArrowIndex; ++i) {
        const TRect& r = FArrowRects[i];
        ACanvas->FillRectByColor(r, painter->DefaultHeaderColor());
        if (topLine)
            ACanvas->FillRectByColor(Rect(r.Left, r.Top, r.Right, r.Top + 1), painter->DefaultCalendarColorH());
        ACanvas->FillRectByColor(Rect(r.Left, r.Bottom - 1, r.Right, r.Bottom), painter->DefaultCalendarColorH());
        // Even arrows go back and odd ones forward, the same pairing that scroll uses.
        const TvlArrowDirection direction = i % 2 == 0 ? adLeft : adRight;
        painter->DrawArrow(ACanvas, Rect(r.Left + 2, r.Top + 2, r.Right - 2, r.Bottom - 2), direction,
                           painter->DefaultHeaderTextColor());
    }
    TvlCustomCalendarTable* table = this->table();
    auto caption = [&](const String& AText, const TRect& R, uint8_t ARegion) {
        drawTransparentText(ACanvas, AText, R, vltfHCenter,
                            FHotTrackRegion == ARegion ? painter->DefaultCalendarColorD()
                                                       : painter->DefaultHeaderTextColor());
    };
    String text;
    if (FArrowsForYear) {
        GetMonthNameOfDate(table, text, FFirstDate);
        caption(text, FMonthCaption, 1);
        GetYearText(table, text, FFirstDate);
        caption(text, FYearCaption, 2);
    } else {
        GetYearMonthText(table, text, FFirstDate);
        caption(text, FMonthCaption, 1);
    }
    const bool office11 = painter->LookAndFeelStyle() == lfsOffice11;
    if (!FFlat)
        ACanvas->DrawEdge(FHeaderRect, false, false);
    else if (FKind == ckDateTime)
        ACanvas->FrameRect(FHeaderRect, office11 ? Color() : clBtnShadow);
    else if (office11) {
        // The band's inner frame, in the background colour round the band.
        const TRect r = Rect(FHeaderRect.Left, FHeaderRect.Top - 2, FHeaderRect.Right, FHeaderRect.Bottom + 1);
        ACanvas->FrameRect(r, backgroundColor(), 2);
    } else
        ACanvas->FillRectByColor(Rect(FHeaderRect.Left, FHeaderRect.Bottom - 1, FHeaderRect.Right, FHeaderRect.Bottom),
                                 clBtnText);
}

void TvlCustomCalendar::paintDays(TvlCanvas* ACanvas)
{
    const TvlLookAndFeelPainterClass painter = LookAndFeelPainter();
    TvlCustomCalendarTable* table = this->table();
    const int weekColumn = FWeekNumbers ? FWeekNumberWidth + 5 : 0;
    const int left = FDayRegion.Left + weekColumn + FSideWidth;
    const int nameTop = FDayRegion.Top;
    const int start = vlFormatController()->GetStartOfWeek();
    for (int c = 0; c < 7; ++c) {
        String name;
        // Wraps the sum into 1 to 7. A start of 1 gives 1 to 7 in order; a start of 0 gives 7
        // first, then 1 to 6.
        GetDayOfWeekName((start + c + 6) % 7 + 1, name);
        // The three pixels kept free on the right match those of the day numbers, so names and
        // numbers line up.
        const TRect r = Rect(left + c * FColWidth, nameTop, left + (c + 1) * FColWidth - 3, nameTop + FRowHeight);
        drawTransparentText(ACanvas, name, r, vltfRight, painter->DefaultContentTextColor());
    }
    const int lineY = nameTop + FDaysOfWeekHeight - 1;
    ACanvas->FillRectByColor(Rect(left, lineY - 1, left + 7 * FColWidth, lineY), painter->DefaultCalendarColorH());
    // The second line, one pixel lower, lights the first.
    TColor second = painter->DefaultCalendarColorI();
    if (second == clNone || second == clDefault)
        second = backgroundColor();
    ACanvas->FillRectByColor(Rect(left, lineY, left + 7 * FColWidth, lineY + 1), second);
    if (FWeekNumbers) {
        const int x = FDayRegion.Left + weekColumn - 1;
        ACanvas->FillRectByColor(Rect(x, nameTop + FDaysOfWeekHeight, x + 1, nameTop + FDaysOfWeekHeight + 6 * FRowHeight),
                                 painter->DefaultCalendarColorH());
    }
    const TDateTime first = GetFirstVisibleDate();
    const TDateTime today = Date();
    // With nothing selected, today gets the selection colours. A selection may carry a time, which
    // is cut off because the cells are compared as whole days.
    const TDateTime selected = FSelectDate == vlNullDate ? today : DatePartOf(FSelectDate);
    const int month = table->SplitDate(FFirstDate).Month;
    const int top = nameTop + FDaysOfWeekHeight;
    for (int row = 0; row < 6; ++row) {
        const TDateTime rowStart = first + 7 * row;
        // The first day of a row can lie outside the valid range, and then no week number is
        // worked out.
        if (FWeekNumbers && IsDateValueValid(rowStart)) {
            TFont small;
            small.Assign(Font());
            small.SetSize(MulDiv(Font()->Size(), 2, 3));
            ACanvas->SetFont(&small);
            const int week = table->WeekOfDate(vlFormatController()->GetStartOfWeek(), 0, rowStart);
            drawTransparentText(ACanvas, IntToStr(week),
                                Rect(FDayRegion.Left, top + row * FRowHeight, FDayRegion.Left + weekColumn - 2,
                                     top + (row + 1) * FRowHeight),
                                vltfHCenter, painter->DefaultContentTextColor());
            // The day cells that follow need the full-size font again.
            ACanvas->SetFont(Font());
        }
        for (int c = 0; c < 7; ++c) {
            const TDateTime date = rowStart + c;
            TRect r = Rect(left + c * FColWidth, top + row * FRowHeight, left + (c + 1) * FColWidth,
                           top + (row + 1) * FRowHeight);
            const bool isSelected = date == selected;
            ACanvas->FillRectByColor(r, isSelected ? painter->DefaultSelectionColor() : backgroundColor());
            if (date == today) {
                ACanvas->FrameRect(r, painter->DefaultCalendarColorK());
                // Shrinks the cell after framing it, so the text below is placed inside the frame.
                InflateRect(r, -1, -1);
            }
            String text;
            // Days outside the valid range keep their cell but show no number.
            if (IsDateValueValid(date))
                GetDayNumberText(text, date);
            // The order of the tests sets the priority: selected first, then a day of another
            // month, then today. Today in a neighbouring month is therefore drawn as a foreign
            // day, though still with its frame.
            TColor color = painter->DefaultContentTextColor();
            if (isSelected)
                color = painter->DefaultSelectionTextColor();
            else if (table->SplitDate(date).Month != month)
                color = painter->DefaultCalendarColorE();
            else if (date == today)
                color = painter->DefaultCalendarColorL();
            drawTransparentText(ACanvas, text, Rect(r.Left, r.Top, r.Right - 3, r.Bottom), vltfRight, color);
        }
    }
}
