// Tests of the month calendar, its month list and the clock: the days the
// grid shows, keyboard and mouse moves, the arrows' and the list's timers
// on a driven clock, the buttons and painting.
#include <QApplication>
#include <QGuiApplication>
#include <QImage>
#include <QLocale>
#include <QScreen>
#include <QWindow>
#include <gtest/gtest.h>

#include "tests/harness/XPointer.h"
#include "tests/ui/editors/EditControlFixture.h"
#include "ui/controls/vlCalendar.h"
#include "ui/foundation/vlLookAndFeelPainters.h"

namespace {

// Opens the calendar's protected handlers to the tests by using-declarations, so that they call
// them directly with client coordinates and a shift state, and notes each request to close the
// popup before the real handler runs.
class TestCalendar : public TvlCustomCalendar {
public:
    using TvlCustomCalendar::TvlCustomCalendar;
    using TvlCustomCalendar::DoMouseWheel;
    using TvlCustomCalendar::KeyDown;
    using TvlCustomCalendar::MouseDown;
    using TvlCustomCalendar::MouseMove;
    using TvlCustomCalendar::MouseUp;
    // The reasons HidePopup was given, in the order of the calls. Nothing empties it, so a test
    // that compares the whole vector covers every close since the fixture was built.
    std::vector<int> Hidden;

    void key(uint16_t AKey, TShiftState AShift = {})
    {
        uint16_t k = AKey;
        KeyDown(k, AShift);
    }
    // The halves are rounded down, so even a rectangle one pixel wide gives a point inside it:
    // Left 10 and Right 11 give 10, and Right itself is outside.
    TPoint centre(const TRect& R) const { return Point((R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2); }
    // Press and release fall on the same point, so no drag comes between them. The release carries
    // an empty shift state because the left button is already up by then.
    void click(const TPoint& P)
    {
        MouseDown(mbLeft, {ssLeft}, P.X, P.Y);
        MouseUp(mbLeft, {}, P.X, P.Y);
    }

protected:
    // The reason is noted first and the inherited method still runs, so the tests see the
    // calendar's real closing and not a stub.
    void HidePopup(TObject* Sender, int AReason) override
    {
        Hidden.push_back(AReason);
        TvlCustomCalendar::HidePopup(Sender, AReason);
    }
};

// Gives every calendar test the same "now", the same week start and a laid-out calendar on the
// form. The clock source and the default locale are process-wide, so the destructor has to put
// both back.
struct TCalendarTest : TEditControlFixture {
    TCalendarTest()
    {
        // Saturday 10 February 2024, noon.
        SetClockSource([] { return EncodeDate(2024, 2, 10) + 0.5; });
        // QLocale() copies the current default, so it must be taken before the next line replaces
        // that default.
        Saved = QLocale();
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));  // weeks start on Sunday
        Calendar = new TestCalendar(Form.get());
        Calendar->SetParent(Form.get());
        Calendar->SetLeft(10);
        Calendar->SetTop(10);
        // Most tests read rectangles such as DayRegion without showing the form, so the handle and
        // the layout are made here and the events this queues are handled before a test starts.
        Calendar->HandleNeeded();
        Calendar->CalculateLayout();
        QApplication::processEvents();
    }
    // Runs after a failed or skipped test too, so neither the fixed noon nor a locale set inside a
    // test reaches the tests that follow.
    ~TCalendarTest() override
    {
        SetClockSource({});
        QLocale::setDefault(Saved);
    }
    TestCalendar* Calendar = nullptr;
    QLocale Saved;
};

TEST_F(TCalendarTest, TheGridStartsAtTheWeekOfTheFirstAndShowsAWholeWeekBeforeAMonthStartingTheWeek)
{
    struct Row {
        QLocale::Language language;
        QLocale::Country country;
        int year, month;
        TDateTime first;
    };
    // The grid goes back from the 1st to the start of its week, and by a full seven days when the
    // 1st is itself that start. In the first row Thursday 1 February goes back four days to Sunday
    // 28 January; in the second, Sunday 1 September goes back seven to 25 August.
    const Row rows[] = {
        {QLocale::English, QLocale::UnitedStates, 2024, 2, EncodeDate(2024, 1, 28)},   // Thursday the 1st
        {QLocale::English, QLocale::UnitedStates, 2024, 9, EncodeDate(2024, 8, 25)},   // Sunday the 1st
        {QLocale::German, QLocale::Germany, 2024, 2, EncodeDate(2024, 1, 29)},
        {QLocale::German, QLocale::Germany, 2024, 4, EncodeDate(2024, 3, 25)},         // Monday the 1st
        {QLocale::German, QLocale::Germany, 2023, 12, EncodeDate(2023, 11, 27)},
    };
    for (const Row& r : rows) {
        // The calendar is not told of the new locale, so the week start has to be taken from the
        // default locale when the month is set or the first day is asked for.
        QLocale::setDefault(QLocale(r.language, r.country));
        // A day in mid-month shows that SetFirstDate brings any date back to the 1st, even though
        // another day was given.
        Calendar->SetFirstDate(EncodeDate(r.year, r.month, 17));
        EXPECT_EQ(Calendar->FirstDate(), EncodeDate(r.year, r.month, 1));
        EXPECT_EQ(Calendar->GetFirstVisibleDate(), r.first) << r.year << "-" << r.month;
        // Six weeks of seven days are shown whatever the month's length, so the last day is 6 * 7
        // - 1 = 41 days after the first.
        EXPECT_EQ(Calendar->GetLastVisibleDate(), r.first + 41);
    }
}

TEST_F(TCalendarTest, DateAtPosMapsCellsAndNothingElse)
{
    Calendar->SetFirstDate(EncodeDate(2024, 2, 1));
    const TRect& region = Calendar->DayRegion();
    // The day names take the first row of the region, so the cells begin one row height and one
    // pixel below its top.
    const int rowTop = region.Top + Calendar->RowHeight() + 1;
    // Multiplying before dividing keeps the rounding small: a column of 20 pixels gives 40 / 3 =
    // 13, where 20 / 3 * 2 would give 12 and put the points near the margin off by one.
    const int left = region.Left + 2 * Calendar->ColumnWidth() / 3;  // two "0" widths of margin
    const TDateTime first = EncodeDate(2024, 1, 28);
    EXPECT_EQ(Calendar->DateAtPos(Point(left + 1, rowTop + 1)), first);
    // Row 2, column 3 is day 2 * 7 + 3 = 17 counted from 28 January, which is 14 February.
    EXPECT_EQ(Calendar->DateAtPos(Point(left + 3 * Calendar->ColumnWidth() + 1, rowTop + 2 * Calendar->RowHeight() + 1)),
              first + 17);
    EXPECT_EQ(Calendar->DateAtPos(Point(left - 1, rowTop + 1)), vlNullDate);        // the side margin
    EXPECT_EQ(Calendar->DateAtPos(Point(left + 1, rowTop - 2)), vlNullDate);        // the day names
    // The grid has rows 0 to 5, so a point six row heights down is just past the last one and has
    // no date.
    EXPECT_EQ(Calendar->DateAtPos(Point(left + 1, rowTop + 6 * Calendar->RowHeight())), vlNullDate);
    EXPECT_EQ(Calendar->DateAtPos(Point(-1, rowTop + 1)), vlNullDate);
}

TEST_F(TCalendarTest, KeysMoveTheSelectionAndTheMonthFollows)
{
    Calendar->SetSelectDate(EncodeDate(2024, 2, 10));
    struct Step {
        uint16_t key;
        TShiftState shift;
        TDateTime expected;
    };
    // The steps build on each other: each starts from the date the one before left, so a step put
    // in or taken out changes all that follow. Page Down from 31 January shows the clamp, since
    // February 2024 has no 31st and gives the 29th. Up from 1 March goes back seven days to 23
    // February.
    const Step steps[] = {
        {VK_END, {ssCtrl}, EncodeDate(2024, 2, 29)},  // a leap February
        {VK_HOME, {ssCtrl}, EncodeDate(2024, 2, 1)},
        {VK_LEFT, {}, EncodeDate(2024, 1, 31)},
        {VK_NEXT, {}, EncodeDate(2024, 2, 29)},
        {VK_RIGHT, {}, EncodeDate(2024, 3, 1)},
        {VK_UP, {}, EncodeDate(2024, 2, 23)},
        {VK_DOWN, {ssAlt}, EncodeDate(2024, 2, 23)},  // Alt+Down is the popup's
        {VK_DOWN, {}, EncodeDate(2024, 3, 1)},
        {VK_HOME, {}, EncodeDate(2024, 2, 25)},       // Sunday of that week
        {VK_END, {}, EncodeDate(2024, 3, 2)},
        {VK_PRIOR, {}, EncodeDate(2024, 2, 2)},
        {VK_END, {ssCtrl, ssShift}, EncodeDate(2024, 2, 3)},  // not Ctrl alone: the week's end
    };
    for (const Step& s : steps) {
        Calendar->key(s.key, s.shift);
        EXPECT_EQ(Calendar->SelectDate(), s.expected) << s.key;
        // The shown month has to follow the selection across a month's edge, as when Left goes
        // from 1 February to 31 January.
        EXPECT_EQ(Calendar->FirstDate(), GetMonthStart(s.expected)) << s.key;
    }
}

TEST_F(TCalendarTest, AHeldArrowRepeatsEvery200MsUntilReleased)
{
    Calendar->SetFirstDate(EncodeDate(2024, 2, 1));
    // With the year arrows on there are four arrows, 0 to 3. As used below, 0 goes a month back, 1
    // a month on and 2 a year back.
    ASSERT_EQ(Calendar->LastArrowIndex(), 3);
    const TPoint next = Calendar->centre(Calendar->ArrowRect(1));
    // The press itself moves one month at once; the timer only adds the repeats, so March is shown
    // before the clock has moved.
    Calendar->MouseDown(mbLeft, {ssLeft}, next.X, next.Y);
    EXPECT_EQ(Calendar->FirstDate(), EncodeDate(2024, 3, 1));
    // One millisecond short of the interval must not move the month. The next millisecond
    // completes the 200 and brings April.
    Clock.Advance(199);
    EXPECT_EQ(Calendar->FirstDate(), EncodeDate(2024, 3, 1));
    Clock.Advance(1);
    EXPECT_EQ(Calendar->FirstDate(), EncodeDate(2024, 4, 1));
    // Two more intervals pass in one step and each has to count: April goes to May and then to
    // June.
    Clock.Advance(400);
    EXPECT_EQ(Calendar->FirstDate(), EncodeDate(2024, 6, 1));
    Calendar->MouseUp(mbLeft, {}, next.X, next.Y);
    EXPECT_FALSE(Clock.IsRunning(Calendar->RepeatTimer()->EventID()));
    // A timer still running would tick five times in this second and leave June behind.
    Clock.Advance(1000);
    EXPECT_EQ(Calendar->FirstDate(), EncodeDate(2024, 6, 1));
    EXPECT_TRUE(Calendar->Hidden.empty());  // an arrow does not close the popup

    // The year arrows move by years; without them two arrows move months.
    const TPoint yearBack = Calendar->centre(Calendar->ArrowRect(2));
    Calendar->click(yearBack);
    EXPECT_EQ(Calendar->FirstDate(), EncodeDate(2023, 6, 1));
    Calendar->SetArrowsForYear(false);
    EXPECT_EQ(Calendar->LastArrowIndex(), 1);
    // The arrow's rectangle is asked for again after the year arrows went, because a point kept
    // from the four-arrow layout could miss it.
    Calendar->click(Calendar->centre(Calendar->ArrowRect(0)));
    EXPECT_EQ(Calendar->FirstDate(), EncodeDate(2023, 5, 1));
}

TEST_F(TCalendarTest, ADayClickSelectsWithoutMovingTheMonthAndTakesTheDate)
{
    Calendar->SetFirstDate(EncodeDate(2024, 2, 1));
    int changes = 0;
    Calendar->OnDateChanged = TNotifyEvent::FromFunction([&](TObject*) { ++changes; });
    const TRect& region = Calendar->DayRegion();
    const int left = region.Left + 2 * Calendar->ColumnWidth() / 3;
    // The point lies two pixels into the first column and below the day names, so it hits the
    // grid's first day, which belongs to the month before the one shown.
    const TPoint firstCell(left + 2, region.Top + Calendar->RowHeight() + 3);  // 28 January
    Calendar->click(firstCell);
    EXPECT_EQ(Calendar->SelectDate(), EncodeDate(2024, 1, 28));
    EXPECT_EQ(Calendar->FirstDate(), EncodeDate(2024, 2, 1));
    // Press and release together make one change, not one each.
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(Calendar->Hidden, std::vector<int>{4});

    // A drag with the button held selects the day under the pointer.
    Calendar->MouseDown(mbLeft, {ssLeft}, firstCell.X, firstCell.Y);
    // ssLeft in the shift state is what makes this move a drag. One column to the right of 28
    // January is the 29th.
    Calendar->MouseMove({ssLeft}, firstCell.X + Calendar->ColumnWidth(), firstCell.Y);
    EXPECT_EQ(Calendar->SelectDate(), EncodeDate(2024, 1, 29));
    Calendar->MouseUp(mbLeft, {}, firstCell.X + Calendar->ColumnWidth(), firstCell.Y);
}

TEST_F(TCalendarTest, ButtonsSetTheDateAndClearIsCentredAlone)
{
    int changes = 0;
    Calendar->OnDateChanged = TNotifyEvent::FromFunction([&](TObject*) { ++changes; });
    Calendar->ClearButton()->PerformClick();
    EXPECT_EQ(Calendar->SelectDate(), vlNullDate);
    Calendar->TodayButton()->PerformClick();
    // The fixed clock stands at noon, but Today gives the bare date: the comparison is exact, so a
    // leftover half day would fail it.
    EXPECT_EQ(Calendar->SelectDate(), EncodeDate(2024, 2, 10));
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(Calendar->Hidden, (std::vector<int>{4, 4}));

    // Taken while the button row is still there, for comparison once the last button has gone.
    const int heightWithButtons = Calendar->Height();
    Calendar->SetCalendarButtons(TDateButtons{dbClear});
    EXPECT_FALSE(Calendar->TodayButton()->Visible());
    const TvlButton* clear = Calendar->ClearButton();
    // Compares the gap left of the button with the gap right of it. An odd remainder cannot be
    // halved evenly: 200 wide with a button of 75 leaves 125, so 62 and 63, hence the tolerance.
    EXPECT_LE(std::abs(clear->Left() - (Calendar->Width() - clear->Left() - clear->Width())), 2);
    Calendar->SetCalendarButtons(TDateButtons{});
    EXPECT_LT(Calendar->Height(), heightWithButtons);
    // Week numbers widen the grid.
    const int width = Calendar->Width();
    Calendar->SetWeekNumbers(true);
    EXPECT_GT(Calendar->Width(), width);
}

TEST_F(TCalendarTest, TheWheelOverACaptionScrollsMonthsOrYears)
{
    Calendar->SetFirstDate(EncodeDate(2024, 2, 1));
    // The wheel handler takes a screen position, unlike the mouse handlers used elsewhere, so the
    // captions' centres are converted first.
    const TPoint month = Calendar->ClientToScreen(Calendar->centre(Calendar->MonthCaption()));
    const TPoint year = Calendar->ClientToScreen(Calendar->centre(Calendar->YearCaption()));
    // One notch is 120. Turning down, a negative delta, goes forward in time and turning up goes
    // back: February to March over the month, then 2024 to 2023 over the year. True says that the
    // calendar used the turn.
    EXPECT_TRUE(Calendar->DoMouseWheel({}, -120, month));
    EXPECT_EQ(Calendar->FirstDate(), EncodeDate(2024, 3, 1));
    EXPECT_TRUE(Calendar->DoMouseWheel({}, 120, year));
    EXPECT_EQ(Calendar->FirstDate(), EncodeDate(2023, 3, 1));
}

// A caption under the pointer turns hot and the pointer shows a hand; off the
// captions the pointer is what it was before.
TEST_F(TCalendarTest, AHotCaptionShowsTheHandAndLeavingPutsThePointerBack)
{
    Form->Show();
    QWidget* w = Calendar->Widget();
    // Read before the first move, since it is the value the pointer has to return to at the end.
    const TCursor before = Screen->Cursor();
    const TPoint month = Calendar->centre(Calendar->MonthCaption());
    Mouse(w, QEvent::MouseMove, QPoint(month.X, month.Y), Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(Calendar->HotTrackRegion(), 1);
    EXPECT_EQ(Screen->Cursor(), crHandPoint);
    const TPoint year = Calendar->centre(Calendar->YearCaption());
    // Going straight from one caption to the other must not store the hand as the pointer to
    // return to; if it did, the last check would find crHandPoint instead of the first pointer.
    Mouse(w, QEvent::MouseMove, QPoint(year.X, year.Y), Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(Calendar->HotTrackRegion(), 2);
    EXPECT_EQ(Screen->Cursor(), crHandPoint);
    const TRect& days = Calendar->DayRegion();
    Mouse(w, QEvent::MouseMove, QPoint(days.Left + 5, days.Bottom - 5), Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(Calendar->HotTrackRegion(), 0);
    EXPECT_EQ(Screen->Cursor(), before);
}

TEST_F(TCalendarTest, TheMonthListOpensOnTheCaptionAndScrollsFasterFartherAway)
{
    Form->Show();
    QApplication::processEvents();
    Calendar->SetFirstDate(EncodeDate(2024, 5, 1));
    // The button is left down on purpose: the list opens on the press, and the moves and the
    // release that follow go to the list as one drag.
    Calendar->MouseDown(mbLeft, {ssLeft}, Calendar->centre(Calendar->MonthCaption()).X,
                        Calendar->centre(Calendar->MonthCaption()).Y);
    TvlMonthListBox* list = Calendar->MonthList();
    ASSERT_TRUE(list->IsVisible());
    ASSERT_TRUE(list->IsYearMode());
    // The shown month with three on either side: for May 2024 that is February to August.
    EXPECT_EQ(list->ItemCount(), 7);
    EXPECT_EQ(list->ItemIndex(), -1);
    EXPECT_EQ(list->ItemDate(0), EncodeDate(2024, 2, 1));  // three months before
    EXPECT_EQ(list->ItemHeight(), Calendar->HeaderHeight() - 2);
    // The 2 leaves one pixel of border above and one below the items, which is why the item
    // positions further down start at 1.
    EXPECT_EQ(list->Height(), 7 * list->ItemHeight() + 2);

    const int h = list->ClientHeight();
    const int ih = list->ItemHeight();
    // The id is read once and used throughout, so a change of interval has to keep the same timer.
    const uintptr_t timer = list->Timer()->EventID();
    // The interval depends on how many whole item heights the pointer is outside: none gives 500
    // ms, one 250, two 100, three or more 50. y = h is already outside, as the client area ends at
    // h - 1, and distances above the list count the same way.
    const std::pair<int, long long> distances[] = {
        {h, 500}, {h + ih, 250}, {h + 2 * ih, 100}, {h + 3 * ih, 50}, {h + 10 * ih, 50}, {-1, 500}, {-2 * ih, 100}};
    for (const auto& [y, interval] : distances) {
        list->MouseMove({ssLeft}, 5, y);
        EXPECT_EQ(list->Timer()->Interval(), unsigned(interval)) << y;
        EXPECT_TRUE(Clock.IsRunning(timer)) << y;
        EXPECT_EQ(list->ItemIndex(), -1);
    }
    // Held below: one month on per tick.
    list->MouseMove({ssLeft}, 5, h + 2 * ih);
    // Read after the table's moves and compared only as a difference. The clock does not advance
    // during that loop, so none of its intervals has scrolled the list.
    const int delta = list->TopMonthDelta();
    Clock.Advance(100);
    EXPECT_EQ(list->TopMonthDelta(), delta + 1);
    Clock.Advance(200);
    EXPECT_EQ(list->TopMonthDelta(), delta + 3);
    // Back inside: scrolling stops and the item under the pointer lights.
    list->MouseMove({ssLeft}, 5, 1 + ih + 1);
    EXPECT_FALSE(Clock.IsRunning(timer));
    // y = 1 + ih + 1 is the border, one whole item and one pixel more, so it falls in the second
    // item.
    EXPECT_EQ(list->ItemIndex(), 1);
    // Taken before the release closes the list. Three ticks moved the first item from February to
    // May, so item 1 is June.
    const TDateTime chosen = list->ItemDate(1);
    list->MouseUp(mbLeft, {}, 5, 1 + ih + 1);
    EXPECT_FALSE(list->IsVisible());
    EXPECT_EQ(Calendar->FirstDate(), chosen);
    EXPECT_EQ(chosen, EncodeDate(2024, 6, 1));
}

TEST_F(TCalendarTest, InMonthModeTheListShowsTheYearsMonthsAndAClickTakesOne)
{
    Form->Show();
    QApplication::processEvents();
    Calendar->SetYearsInMonthList(false);
    Calendar->SetFirstDate(EncodeDate(2024, 1, 1));
    const TPoint caption = Calendar->centre(Calendar->MonthCaption());
    Calendar->MouseDown(mbLeft, {ssLeft}, caption.X, caption.Y);
    TvlMonthListBox* list = Calendar->MonthList();
    ASSERT_TRUE(list->IsVisible());
    EXPECT_FALSE(list->IsYearMode());
    EXPECT_EQ(list->ItemCount(), 12);
    EXPECT_EQ(list->ItemIndex(), -1);
    EXPECT_EQ(list->ItemDate(0), EncodeDate(2024, 1, 1));
    EXPECT_EQ(list->ItemDate(11), EncodeDate(2024, 12, 1));
    // Past the border and four items, so item 4 is lit, which is May in a list that starts with
    // January. Click takes the item lit by this move, so the move has to come first.
    list->MouseMove({}, 5, 1 + 4 * list->ItemHeight() + 2);
    list->Click();
    EXPECT_FALSE(list->IsVisible());
    EXPECT_EQ(Calendar->FirstDate(), EncodeDate(2024, 5, 1));
}

TEST_F(TCalendarTest, PaintingMarksTheSelectionAndToday)
{
    // Fixes the colour of the cells' background, which the pixel inside today's frame is compared
    // with.
    Calendar->SetColor(clWindow);
    Calendar->SetSelectDate(EncodeDate(2024, 2, 14));
    QImage image(Calendar->Width(), Calendar->Height(), QImage::Format_RGB32);
    // Magenta stands for "not painted": a pixel that still has it at the end was missed by the
    // painting.
    image.fill(Qt::magenta);
    Calendar->PaintTo(image);
    auto rgb = [](TColor AColor) {
        // ColorToRGB turns system colours such as clHighlight into real ones. The channels are
        // then packed anew, because a TColor keeps red in its lowest byte and a QRgb keeps blue
        // there.
        const TColor v = ColorToRGB(AColor);
        return qRgb(GetRValue(v), GetGValue(v), GetBValue(v));
    };
    const TRect& region = Calendar->DayRegion();
    const int left = region.Left + 2 * Calendar->ColumnWidth() / 3;
    const int top = region.Top + Calendar->RowHeight() + 1;
    // 14 February: row 2, column 3; 10 February (today): row 1, column 6.
    const TPoint selected(left + 3 * Calendar->ColumnWidth() + 1, top + 2 * Calendar->RowHeight() + 1);
    EXPECT_EQ(image.pixel(selected.X, selected.Y), rgb(clHighlight));
    // This is the cell's very corner, where the frame runs, without the extra pixel used for the
    // selected cell. One pixel further in there must be background again, so today is framed and
    // not filled.
    const TPoint today(left + 6 * Calendar->ColumnWidth(), top + Calendar->RowHeight());
    EXPECT_EQ(image.pixel(today.X, today.Y), rgb(clMaroon));
    EXPECT_EQ(image.pixel(today.X + 1, today.Y + 1), rgb(clWindow));
    // Scans one line across the middle of the whole control, so gaps in the side margins are
    // caught as well as those between the cells.
    for (int x = 0; x < image.width(); ++x)
        ASSERT_NE(image.pixel(x, image.height() / 2), qRgb(255, 0, 255)) << x;
}

TEST(ClockTest, KeepsOnlyTheTimeOfDay)
{
    TvlClock clock(nullptr);
    clock.SetTime(1.75);
    EXPECT_DOUBLE_EQ(clock.Time(), 0.75);
    // The whole days go and the sign with them. In a negative TDateTime the fraction still counts
    // forward from midnight, so -2.25 is six in the morning, 0.25 and not 0.75.
    clock.SetTime(-2.25);
    EXPECT_DOUBLE_EQ(clock.Time(), 0.25);
    clock.SetMinuteDotColor(clRed);
    EXPECT_EQ(clock.MinuteDotColor(), clRed);
}

}  // namespace

namespace {

TEST_F(TCalendarTest, TheDateTimeKindAddsClockTimeEditorNowAndOKAndTakesTheTime)
{
    Calendar->SetCalendarButtons(TDateButtons{dbClear, dbNow});
    Calendar->SetKind(ckDateTime);
    EXPECT_TRUE(Calendar->NowButton()->Visible());
    // OK is not in the button set given above: the kind brings it, while Now and Clear come from
    // the set.
    EXPECT_TRUE(Calendar->OKButton()->Visible());
    EXPECT_TRUE(Calendar->Clock()->Visible());
    EXPECT_TRUE(Calendar->TimeEdit()->Visible());
    EXPECT_FALSE(Calendar->TodayButton()->Visible());
    // Tab moves among the calendar's controls.
    EXPECT_TRUE(Calendar->TimeEdit()->TabStop());
    EXPECT_TRUE(Calendar->OKButton()->TabStop());
    // While the calendar claims Tab as a key of its own the focus cannot go on to the time editor
    // and the buttons, so this kind has to give it up.
    EXPECT_FALSE(Calendar->Keys().Contains(kTab));
    // Now, Clear, OK from left to right, the last one at the right edge;
    // the clock and the time editor right of the days, the editor below.
    const TvlButton* now = Calendar->NowButton();
    const TvlButton* clear = Calendar->ClearButton();
    TvlButton* ok = Calendar->OKButton();
    EXPECT_LT(now->Left(), clear->Left());
    EXPECT_LT(clear->Left(), ok->Left());
    // The gap between the buttons follows the font size: size 8 gives 8 * 5 / 4 = 10 pixels.
    const int d = MulDiv(Calendar->Font()->Size(), 5, 4);
    EXPECT_EQ(ok->Left(), Calendar->Width() - d - Calendar->ButtonWidth() - 1);
    // All but the last from the left edge.
    EXPECT_EQ(now->Left(), d);
    EXPECT_EQ(clear->Left() - now->Left(), d + Calendar->ButtonWidth() + 1);
    EXPECT_EQ(now->Top(), ok->Top());
    EXPECT_GE(Calendar->Clock()->Left(), Calendar->DayRegion().Right);
    EXPECT_GT(Calendar->Clock()->Width(), 0);
    EXPECT_EQ(Calendar->Clock()->Width(), Calendar->Clock()->Height());
    EXPECT_GE(Calendar->TimeEdit()->Top(), Calendar->Clock()->Top() + Calendar->Clock()->Height());
    EXPECT_LE(Calendar->TimeEdit()->Top() + Calendar->TimeEdit()->Height(), now->Top());
    EXPECT_GE(Calendar->DayRegion().Top, Calendar->DateTimeHeader().Bottom);

    // The clock follows the time editor.
    Calendar->TimeEdit()->SetTime(EncodeTime(9, 30, 0, 0));
    // Times are fractions of a day, so they are compared with a tolerance; 1e-9 of a day is less
    // than a tenth of a millisecond.
    EXPECT_NEAR(Calendar->Clock()->Time(), EncodeTime(9, 30, 0, 0), 1e-9);

    int changes = 0;
    Calendar->OnDateChanged = TNotifyEvent::FromFunction([&](TObject*) { ++changes; });
    // Selecting a day in code must not count as a change: the handler is already set, and the
    // total of two below is made up by OK and Now alone.
    Calendar->SetSelectDate(EncodeDate(2024, 2, 14));
    ok->PerformClick();
    // OK joins the selected day and the editor's time into one value.
    EXPECT_NEAR(Calendar->SelectDate(), EncodeDate(2024, 2, 14) + EncodeTime(9, 30, 0, 0), 1e-9);
    Calendar->NowButton()->PerformClick();
    EXPECT_NEAR(Calendar->SelectDate(), EncodeDate(2024, 2, 10) + 0.5, 1e-9);
    // Now also writes its time to the editor, so a later OK would not bring back 9:30.
    EXPECT_NEAR(Calendar->TimeEdit()->Time(), 0.5, 1e-9);
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(Calendar->Hidden, (std::vector<int>{4, 4}));

    // A click selects without closing; a double click takes the day.
    const TPoint day = Calendar->centre(Calendar->DayRegion());
    Calendar->click(day);
    EXPECT_EQ(changes, 2);
    // The double click goes through the widget as a real Qt event. sendEvent returns only after it
    // has been handled, so the checks can follow at once.
    QMouseEvent dbl(QEvent::MouseButtonDblClick, QPointF(day.X, day.Y), QPointF(day.X, day.Y),
                    Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(Calendar->Widget(), &dbl);
    EXPECT_EQ(changes, 3);
    EXPECT_EQ(Calendar->Hidden.back(), 4);

    // Back to the date kind: the date-time parts go.
    Calendar->SetKind(ckDate);
    EXPECT_FALSE(Calendar->OKButton()->Visible());
    EXPECT_FALSE(Calendar->Clock()->Visible());
    EXPECT_TRUE(Calendar->Keys().Contains(kTab));
}

// The calendar on a real X server: what the screen shows of its header.
struct CalendarX11 : TCalendarTest {
    void SetUp() override
    {
        // A skip in SetUp keeps the test body from running, so without a usable X server nothing
        // is grabbed from the screen.
        if (const QString why = xpointer::Unavailable(); !why.isEmpty())
            GTEST_SKIP() << why.toStdString();
    }
};

// Each arrow is a small button in the header: a line closes it at the
// bottom, and in the flat date kind, whose band has no frame above the
// arrows, at the top too. Read down the arrow's second column as the
// screen shows it: 'L' a line, '.' the header's face, '?' anything else.
TEST_F(CalendarX11, TheArrowsShowTheirLinesOnScreen)
{
    struct TCase {
        const char* Name;
        TvlLookAndFeelKind Look;
        TvlCalendarKind Kind;
        bool Flat;
        bool ArrowsForYear;
        bool TopLine;
    };
    // The top line is expected only where the look is flat and the kind is ckDate; the raised case
    // and the date-time case each change one of the two.
    const TCase cases[] = {
        {"flat date, four arrows", lfFlat, ckDate, true, true, true},
        {"flat date, two arrows", lfUltraFlat, ckDate, true, false, true},
        {"raised date", lfStandard, ckDate, false, true, false},
        {"flat date and time", lfFlat, ckDateTime, true, true, false},
        {"Office 11 date", lfOffice11, ckDate, true, true, true},
    };
    ASSERT_TRUE(xpointer::WaitFor([&] { return Form->Widget()->windowHandle()->isExposed(); }));
    auto rgb = [](TColor AColor) {
        const TColor v = ColorToRGB(AColor);
        return qRgb(GetRValue(v), GetGValue(v), GetBValue(v));
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Calendar->LookAndFeel()->SetKind(c.Look);
        Calendar->SetKind(c.Kind);
        Calendar->SetFlat(c.Flat);
        Calendar->SetArrowsForYear(c.ArrowsForYear);
        Calendar->CalculateLayout();
        // Asked for again in each case, since the painter and its colours depend on the look just
        // set.
        const TvlLookAndFeelPainterClass painter = Calendar->LookAndFeel()->Painter();
        const QRgb line = rgb(painter->DefaultCalendarColorH());
        const QRgb face = rgb(painter->DefaultHeaderColor());
        // With equal colours a line could not be told from the face, and the patterns below would
        // mean nothing.
        ASSERT_NE(line, face);
        const int last = c.ArrowsForYear ? 3 : 1;
        std::vector<std::string> expected;
        for (int i = 0; i <= last; ++i) {
            const TRect& r = Calendar->ArrowRect(i);
            ASSERT_GE(r.Height(), 5) << i;
            // For an arrow six pixels high this gives "L....L" with a top line and ".....L"
            // without one.
            std::string column(r.Height(), '.');
            column.front() = c.TopLine ? 'L' : '.';
            column.back() = 'L';
            expected.push_back(column);
        }
        std::vector<std::string> seen;
        // Takes a new picture on each call and leaves its columns in seen, so after the last try
        // seen holds what the screen really showed.
        auto look = [&] {
            const QPoint at = Calendar->Widget()->mapToGlobal(QPoint(0, 0));
            // Window 0 is the whole screen, so the picture is what the server displays and not
            // what the widget would paint into an image. That is why the position has to be
            // global.
            const QImage image = QGuiApplication::primaryScreen()
                                     ->grabWindow(0, at.x(), at.y(), Calendar->Width(), Calendar->Height())
                                     .toImage();
            seen.clear();
            for (int i = 0; i <= last; ++i) {
                const TRect& r = Calendar->ArrowRect(i);
                std::string column;
                for (int y = r.Top; y < r.Bottom; ++y) {
                    const QRgb p = image.pixel(r.Left + 1, y);
                    column += p == line ? 'L' : p == face ? '.' : '?';
                }
                seen.push_back(column);
            }
            return seen == expected;
        };
        // The repaint reaches the screen some time after the settings change, so the picture is
        // taken until it matches. The result is not used here, because the next line compares
        // again and prints both patterns when they differ.
        xpointer::WaitFor(look);
        EXPECT_EQ(seen, expected);
    }
}

}  // namespace
