// Tests of the record navigator: the button model and its notifications,
// enabling from a fake data side, the click protocol with the delete
// question, the layout, the press repeat on a driven clock and painting.
#include <QImage>
#include <gtest/gtest.h>

#include "platform/controls/Dialogs.h"
#include "tests/ui/foundation/ControlFixtures.h"
#include "ui/controls/vlNavigator.h"
#include "ui/editors/vlEditConsts.h"
#include "ui/foundation/vxCore.h"

namespace {

// Plays the data side in the navigator tests. A test sets the public fields, the button model
// reads them through the getters when it works out which buttons are enabled, and a click that
// passes the event handlers and the delete question ends in DoAction. Host hands this object to
// the model through OnGetControl, so tests can swap or remove it at run time. Layout, press repeat
// and painting then run on a view info over the same host.
class FakeData : public IvlNavigator {
public:
    bool CanAppend() const override { return Append; }
    bool CanDelete() const override { return Delete; }
    bool CanEdit() const override { return Edit; }
    bool CanInsert() const override { return Insert; }
    bool IsActive() const override { return Active; }
    bool IsBof() const override { return Bof; }
    bool IsBookmarkAvailable() const override { return Bookmark; }
    bool IsEditing() const override { return Editing; }
    bool IsEof() const override { return Eof; }
    void ClearBookmark() override { Bookmark = false; }
    void DoAction(int AButtonIndex) override { Actions.push_back(AButtonIndex); }
    // With no notifier, changing a field here tells nobody. The tests therefore ask the buttons
    // again after each change.
    TvlNavigatorControlNotifier* GetNotifier() const override { return nullptr; }
    bool IsEnabled() const override { return true; }

    // The defaults describe an active data side in the middle of its records, not editing and
    // without a bookmark, so a test sets just the fields its case differs in.
    bool Append = true, Delete = true, Edit = true, Insert = true, Active = true, Bof = false, Bookmark = false,
         Editing = false, Eof = false;
    // Keeps the button indexes in the order they arrive, which lets a test check sequence and
    // repeat count together.
    std::vector<int> Actions;
};

// Answers the delete question with a set result and counts it.
class FakeDialogs : public IDialogService {
public:
    // The file, folder and message box questions answer as if cancelled; the delete question goes
    // through MessageDlg.
    bool ExecuteOpen(TOpenDialog&) override { return false; }
    bool BrowseForFolder(const String&, String&) override { return false; }
    int MessageBox(const String&, const String&, UINT) override { return IDCANCEL; }
    // The kind of question and its buttons are checked here on each call, so a test that deletes a
    // record needs to look at the count and the text alone.
    TModalResult MessageDlg(const String& Msg, TMsgDlgType Type, TMsgDlgButtons Buttons) override
    {
        ++Asked;
        LastText = Msg;
        EXPECT_EQ(Type, mtConfirmation);
        EXPECT_EQ(Buttons, (TMsgDlgButtons{mbOK, mbCancel}));
        return Answer;
    }
    int Asked = 0;
    String LastText;
    // Deletion goes ahead by default; a test sets mrCancel to refuse it.
    TModalResult Answer = mrOk;
};

// A host with a window, a canvas over an image and counters of what it hears.
class Host : public IvlNavigatorOwner {
public:
    // The control gets its parent, size and window handle before the button model is built on this
    // host. The canvas draws into Image through DC, so the tests can read back the painted pixels.
    explicit Host(TWinControl* AParent) : Control(std::make_unique<TCustomControl>(nullptr)), Image(400, 40, QImage::Format_RGB32)
    {
        Control->SetParent(AParent);
        Control->SetBounds(0, 0, 400, 40);
        Control->HandleNeeded();
        // Magenta marks pixels nobody has painted; the painting test counts what is left of it.
        Image.fill(Qt::magenta);
        Canvas.SetHandle(&DC);
        Buttons = std::make_unique<TvlNavigatorControlButtons>(this);
        // The function reads Data at each call, so setting Data to nullptr later takes the data
        // side away from a model that already exists.
        Buttons->OnGetControl = TvlNavigatorGetControlEvent::FromFunction([this] { return Data; });
    }
    // Detaches the canvas from the device context while both still exist.
    ~Host() override { Canvas.SetHandle(nullptr); }

    void NavigatorChanged(int AChangeType) override { Kinds.push_back(AChangeType); }
    TRect GetNavigatorBounds() const override { return NavBounds; }
    TvlCustomNavigatorButtons* GetNavigatorButtons() const override { return Buttons.get(); }
    TCanvas* GetNavigatorCanvas() const override { return const_cast<TCanvas*>(&Canvas); }
    TWinControl* GetNavigatorControl() const override { return Control.get(); }
    bool GetNavigatorFocused() const override { return false; }
    TvlLookAndFeel* GetNavigatorLookAndFeel() const override { return const_cast<TvlLookAndFeel*>(&Look); }
    TComponent* GetNavigatorOwner() const override { return Control.get(); }
    bool GetNavigatorShowHint() const override { return false; }
    bool GetNavigatorTabStop() const override { return false; }
    void RefreshNavigator() override { ++Refreshes; }
    void NavigatorStateChanged() override { ++StateChanges; }

    std::unique_ptr<TCustomControl> Control;
    QImage Image;
    // DC points at Image, so Image has to be declared first: members are built in declaration
    // order and destroyed in reverse.
    TDeviceContext DC{&Image};
    TCanvas Canvas;
    TvlLookAndFeel Look{nullptr};
    // Declared after the control, canvas and look, so the model is destroyed before the parts its
    // host methods return.
    std::unique_ptr<TvlNavigatorControlButtons> Buttons;
    IvlNavigator* Data = nullptr;
    TRect NavBounds = Rect(0, 0, 400, 24);
    // The change kinds in order of arrival. The model test gets 1 for visibility, 2 for enabling
    // or image, and 0 for a hint or the delete confirmation.
    std::vector<int> Kinds;
    int StateChanges = 0;
    int Refreshes = 0;
};

// Replaces the real mouse button state with a field, so a test can hold the left button down while
// the driven clock runs, or release it without sending MouseUp.
class TestViewInfo : public TvlNavigatorViewInfo {
public:
    using TvlNavigatorViewInfo::TvlNavigatorViewInfo;
    TShiftState Shift;

protected:
    TShiftState GetShiftState() const override { return Shift; }
};

struct NavigatorTest : TControlUnitFixture {
    // The navigator's unit is initialized before the host is built, because the host creates a
    // button model at once. Data is connected last and is read when a button asks for it.
    NavigatorTest()
    {
        AddvlNavigatorUnit(More);
        More.Initialize();
        App->SetDialogService(&Dialogs);
        host = std::make_unique<Host>(Form.get());
        host->Data = &data;
    }
    ~NavigatorTest() override
    {
        // The host goes first, while the form and the navigator's unit are still up. The dialog
        // service is then taken out of App before the Dialogs member it points to is destroyed.
        host.reset();
        App->SetDialogService(nullptr);
        More.Finalize();
    }
    // Takes the effective state, which combines the button's own setting, the data side and the
    // host control. Position i in the result is button index i.
    std::vector<bool> enabled() const
    {
        std::vector<bool> r;
        for (int i = 0; i < NavigatorButtonCount; ++i)
            r.push_back(host->Buttons->Buttons(i)->IsEnabled());
        return r;
    }
    TStartupList More;
    FakeDialogs Dialogs;
    FakeData data;
    std::unique_ptr<Host> host;
};

// Checks the defaults first, then makes six setter calls and compares the whole list of
// notifications, so an extra or missing one fails as well.
TEST_F(NavigatorTest, ModelShowsFifteenButtonsAndReportsChangesByKind)
{
    TvlNavigatorControlButtons* b = host->Buttons.get();
    int visible = 0;
    for (int i = 0; i < NavigatorButtonCount; ++i)
        visible += b->Buttons(i)->Visible();
    EXPECT_EQ(visible, 15);
    EXPECT_FALSE(b->Append()->Visible());
    // Append is hidden by default, and that default does not count as a value that was set.
    EXPECT_FALSE(b->Append()->VisibleNeedsStoring());
    EXPECT_EQ(b->Next()->GetHint(), String::fromLatin1("Next record"));
    EXPECT_EQ(b->Filter()->GetHint(), String::fromLatin1("Filter data"));

    b->Append()->SetVisible(true);
    EXPECT_TRUE(b->Append()->VisibleNeedsStoring());
    b->Next()->SetHint(String::fromLatin1("Onward|Moves to the next record"));
    // The same hint again must not notify: the six calls from SetVisible to SetConfirmDelete leave
    // five entries, 1, 0, 2, 2, 0, with one 0 for the two hints.
    b->Next()->SetHint(String::fromLatin1("Onward|Moves to the next record"));
    b->Append()->SetEnabled(false);
    b->Insert()->SetImageIndex(3);
    b->SetConfirmDelete(false);
    EXPECT_EQ(host->Kinds, (std::vector<int>{1, 0, 2, 2, 0}));
    // Visibility and the enabling or image of a visible button change the state.
    EXPECT_EQ(host->StateChanges, 3);
    // The short hint is the part before the bar.
    EXPECT_EQ(GetShortHint(b->Next()->GetHint()), String::fromLatin1("Onward"));

    // A second model on the same host shows that Assign carries over the visibility, the mark that
    // it was set, and the delete confirmation.
    TvlNavigatorControlButtons copy(host.get());
    copy.Assign(b);
    EXPECT_TRUE(copy.Append()->Visible());
    EXPECT_TRUE(copy.Append()->VisibleNeedsStoring());
    EXPECT_FALSE(copy.ConfirmDelete());
}

// The sixteen buttons are published by name; a button's Visible is stored
// only once it was set, so an untouched button keeps its own default.
TEST_F(NavigatorTest, ButtonsArePublishedAndVisibleIsStoredOnceSet)
{
    TvlNavigatorControlButtons* b = host->Buttons.get();
    EXPECT_EQ(GetObjectProp(b, QStringLiteral("Append")), b->Buttons(7));
    EXPECT_EQ(GetObjectProp(b, QStringLiteral("Filter")), b->Buttons(15));
    EXPECT_FALSE(IsStoredProp(b->Buttons(7), QStringLiteral("Visible")));
    // The dotted path goes through the published Append button to its Visible property. Setting it
    // this way also makes the value count as stored.
    SetOrdProp(b, QStringLiteral("Append.Visible"), 1);
    EXPECT_TRUE(b->Buttons(7)->Visible());
    EXPECT_TRUE(IsStoredProp(b->Buttons(7), QStringLiteral("Visible")));
    SetStrProp(b, QStringLiteral("Delete.Hint"), QStringLiteral("Gone"));
    SetOrdProp(b, QStringLiteral("Prior.Enabled"), 0);
    SetOrdProp(b, QStringLiteral("Next.ImageIndex"), 3);
    EXPECT_EQ(b->Buttons(8)->Hint(), QStringLiteral("Gone"));
    EXPECT_FALSE(b->Buttons(2)->Enabled());
    EXPECT_EQ(b->Buttons(3)->ImageIndex(), 3);
    // Assigning a button copies its settings into the slot.
    SetObjectProp(b, QStringLiteral("First"), b->Buttons(2));
    // Slot 2 is Prior, disabled above through its property path, so slot 0 now reads disabled too.
    EXPECT_FALSE(b->Buttons(0)->Enabled());
}

TEST_F(NavigatorTest, EnablingFollowsTheDataSide)
{
    using V = std::vector<bool>;
    // 0-2 back, 3-5 forward, insert, append, delete, edit, post, cancel, refresh, save, goto, filter
    data.Active = false;
    // Without an active data side just the filter button, index 15, stays enabled.
    EXPECT_EQ(enabled(), V({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}));
    data.Active = true;
    data.Bof = true;
    // At the first record the three back buttons are off. Post and cancel are off because nothing
    // is being edited, and goto is off because there is no bookmark.
    EXPECT_EQ(enabled(), V({0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 0, 0, 1, 1, 0, 1}));
    data.Bof = false;
    data.Eof = true;
    data.Editing = true;
    data.Bookmark = true;
    data.Insert = false;
    // At the end while editing, the forward buttons are off, and so is edit, since editing is
    // under way. Post, cancel and goto come on. Insert follows its own flag and append stays
    // enabled.
    EXPECT_EQ(enabled(), V({1, 1, 1, 0, 0, 0, 0, 1, 1, 0, 1, 1, 1, 1, 1, 1}));
    // A button's own Enabled wins; no data side or a disabled host: nothing.
    host->Buttons->Refresh()->SetEnabled(false);
    EXPECT_FALSE(host->Buttons->Refresh()->IsEnabled());
    host->Control->SetEnabled(false);
    EXPECT_EQ(enabled(), V(16, false));
    host->Control->SetEnabled(true);
    host->Data = nullptr;
    EXPECT_EQ(enabled(), V(16, false));
    // A click without a data side must do no harm; it still refreshes the host, for the first time
    // in this test.
    host->Buttons->Next()->Click();
    EXPECT_EQ(host->Refreshes, 1);
}

TEST_F(NavigatorTest, ClickProtocolAndTheDeleteQuestion)
{
    TvlNavigatorControlButtons* b = host->Buttons.get();
    b->Next()->Click();
    EXPECT_EQ(data.Actions, std::vector<int>{NBDI_NEXT});
    // OnButtonClick setting ADone keeps the default action back.
    std::vector<int> seen;
    b->SetOnButtonClick(TvlNavigatorButtonClickEvent::FromFunction([&](TObject* Sender, int AIndex, bool& ADone) {
        EXPECT_EQ(Sender, b);
        seen.push_back(AIndex);
        // Last is reported as done, so its default action is held back; First is not, so its index
        // reaches the data side after the event.
        ADone = AIndex == NBDI_LAST;
    }));
    b->Last()->Click();
    b->First()->Click();
    EXPECT_EQ(seen, (std::vector<int>{NBDI_LAST, NBDI_FIRST}));
    EXPECT_EQ(data.Actions, (std::vector<int>{NBDI_NEXT, NBDI_FIRST}));
    // A button's own OnClick replaces both.
    int own = 0;
    b->Prior()->SetOnClick(TNotifyEvent::FromFunction([&](TObject* Sender) {
        EXPECT_EQ(Sender, b->Prior());
        ++own;
    }));
    b->Prior()->Click();
    EXPECT_EQ(own, 1);
    EXPECT_EQ(seen.size(), 2u);
    // Disconnects the handler so that the delete clicks below go straight to the default action.
    b->SetOnButtonClick(TvlNavigatorButtonClickEvent());

    data.Actions.clear();
    // The baseline for the three delete clicks that follow. Each refreshes the host, the cancelled
    // one included, hence refreshes + 3 at the end.
    const int refreshes = host->Refreshes;
    Dialogs.Answer = mrCancel;
    b->Delete()->Click();
    EXPECT_EQ(Dialogs.Asked, 1);
    EXPECT_EQ(Dialogs.LastText, String::fromLatin1("Delete record?"));
    EXPECT_TRUE(data.Actions.empty());
    Dialogs.Answer = mrOk;
    b->Delete()->Click();
    EXPECT_EQ(data.Actions, std::vector<int>{NBDI_DELETE});
    b->SetConfirmDelete(false);
    b->Delete()->Click();
    // With the confirmation off the third click deletes without asking, so the count stays at 2
    // while a second action is recorded.
    EXPECT_EQ(Dialogs.Asked, 2);
    EXPECT_EQ(data.Actions.size(), 2u);
    EXPECT_EQ(host->Refreshes, refreshes + 3);

    data.Bookmark = true;
    // The request travels through OnGetControl to ClearBookmark on the fake.
    b->ReleaseBookmark();
    EXPECT_FALSE(data.Bookmark);
}

TEST_F(NavigatorTest, SpareWidthIsSharedAndTheRemainderDropped)
{
    // Three buttons whose natural width is 20.
    TRect borders;
    host->Look.GetAvailablePainterForType(totButton)->GetButtonGroupBorders(3, 1, borders);
    TImageList images(nullptr);
    // The natural width is the image plus the side borders plus 1, so subtracting the borders from
    // 19 gives 20 whatever the painter's borders are.
    images.SetWidth(19 - borders.Left - borders.Right);
    images.SetHeight(10);
    host->Buttons->SetImages(&images);
    for (int i = 0; i < NavigatorButtonCount; ++i) {
        host->Buttons->Buttons(i)->SetVisible(i < 3);
        host->Buttons->Buttons(i)->SetImageIndex(0);
    }
    TvlNavigatorViewInfo v(host.get(), true);
    ASSERT_EQ(v.Count(), 0);
    int w = 100, h = 0;
    v.CalculateBounds(w, h, false);
    // Three buttons need 60 of the 100 pixels. The spare 40 gives each 13 more, so they are 33
    // wide and take 99; the last pixel is dropped and w is lowered to match.
    EXPECT_EQ(w, 99);
    EXPECT_EQ(h, borders.Top + borders.Bottom + 1);
    ASSERT_EQ(v.Count(), 3);
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(v.Items(k)->Bounds, Rect(33 * k, 0, 33 * (k + 1), h)) << k;
    w = 50;
    v.CalculateBounds(w, h, false);
    // A width of 50 is below the natural 60, so w is raised and the buttons keep their 20 pixels.
    EXPECT_EQ(w, 60);
    EXPECT_EQ(v.Items(2)->Bounds.Right, 60);
    // The image list is local to this test while the model lives on in the fixture, so the model
    // must let go of it here.
    host->Buttons->SetImages(nullptr);
}

TEST_F(NavigatorTest, PriorAndNextRepeatAt400ThenEvery100Ms)
{
    TestViewInfo v(host.get(), true);
    v.Calculate();
    // Searches by button index because hidden buttons have no item: with Append hidden, positions
    // after it no longer equal the index. A button that is not shown gives (-1, -1).
    auto centre = [&](int AIndex) {
        for (int k = 0; k < v.Count(); ++k)
            if (v.Items(k)->Button->Index() == AIndex) {
                const TRect r = v.Items(k)->Bounds;
                return Point((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
            }
        return Point(-1, -1);
    };
    const TPoint next = centre(NBDI_NEXT);
    v.Shift = {ssLeft};
    v.MouseMove(next.X, next.Y);
    v.MouseDown(next.X, next.Y);
    // The press itself does nothing; the first action comes from the timer at 400 ms.
    EXPECT_TRUE(data.Actions.empty());
    Clock.Advance(399);
    EXPECT_TRUE(data.Actions.empty());
    Clock.Advance(1);
    EXPECT_EQ(data.Actions.size(), 1u);
    Clock.Advance(200);
    // Two more periods of 100 ms, so 1 + 2 actions.
    EXPECT_EQ(data.Actions.size(), 3u);
    // Off the button the repeat pauses; back on it resumes.
    v.MouseMove(-1, -1);
    Clock.Advance(300);
    EXPECT_EQ(data.Actions.size(), 3u);
    v.MouseMove(next.X, next.Y);
    Clock.Advance(100);
    EXPECT_EQ(data.Actions.size(), 4u);
    v.MouseUp(next.X, next.Y);
    EXPECT_EQ(data.Actions.size(), 5u);  // the release clicks once more
    EXPECT_EQ(data.Actions, std::vector<int>(5, NBDI_NEXT));
    // After the release the timer must be quiet, so a full second adds nothing.
    Clock.Advance(1000);
    EXPECT_EQ(data.Actions.size(), 5u);

    // Other buttons do not repeat; a release outside does not click.
    data.Actions.clear();
    const TPoint insert = centre(NBDI_INSERT);
    v.MouseMove(insert.X, insert.Y);
    v.MouseDown(insert.X, insert.Y);
    Clock.Advance(1000);
    EXPECT_TRUE(data.Actions.empty());
    v.MouseMove(-1, -1);
    v.MouseUp(-1, -1);
    EXPECT_TRUE(data.Actions.empty());
    // The left button found released ends the press without a click.
    v.MouseMove(next.X, next.Y);
    v.MouseDown(next.X, next.Y);
    // The state now says the left button is up although no MouseUp came. The timer finds this at
    // its first tick, drops the press and performs no action.
    v.Shift = {};
    Clock.Advance(400);
    EXPECT_TRUE(data.Actions.empty());
    EXPECT_EQ(v.PressedButton(), nullptr);
}

// A second model and a view info are built and freed three times on a host that keeps its own
// model. The view is destroyed before the model, and no layout is calculated in between.
TEST_F(NavigatorTest, ModelAndViewInfoBuildAndFreeWithoutLayout)
{
    for (int i = 0; i < 3; ++i) {
        auto buttons = std::make_unique<TvlNavigatorControlButtons>(host.get());
        auto view = std::make_unique<TvlNavigatorViewInfo>(host.get(), false);
        EXPECT_TRUE(view->IsDirty());
        EXPECT_EQ(view->Count(), 0);
    }
}

TEST_F(NavigatorTest, PaintsGlyphsInEnabledAndDisabledButtons)
{
    ASSERT_NE(GetNavigatorDefaultGlyphs(), nullptr);
    EXPECT_EQ(GetNavigatorDefaultGlyphs()->Count(), 22);
    data.Bof = true;
    TvlNavigatorViewInfo v(host.get(), true);
    // No layout was calculated beforehand, so Paint has to do that itself before the items can be
    // counted.
    v.Paint();
    ASSERT_EQ(v.Count(), 15);
    // Counts the pixels of one colour in a rectangle, ignoring the alpha byte. Right and Bottom
    // are exclusive.
    auto count = [&](const TRect& R, QRgb AColor) {
        int n = 0;
        for (int y = R.Top; y < R.Bottom; ++y)
            for (int x = R.Left; x < R.Right; ++x)
                n += (host->Image.pixel(x, y) & 0xFFFFFF) == (AColor & 0xFFFFFF);
        return n;
    };
    const QRgb black = qRgb(0, 0, 0), olive = qRgb(128, 128, 0), magenta = qRgb(255, 0, 255);
    // Next is enabled: its black glyph shows, without the mask colour.
    EXPECT_GT(count(v.Items(NBDI_NEXT)->Bounds, black), 10);
    // The button index serves as the item position here, which holds for First and Next because
    // the hidden Append comes after them.
    EXPECT_EQ(count(v.Items(NBDI_NEXT)->Bounds, olive), 0);
    // First is disabled at the first record: no black glyph.
    EXPECT_EQ(count(v.Items(NBDI_FIRST)->Bounds, black), 0);
    // Every button is painted over its whole rectangle.
    for (int k = 0; k < v.Count(); ++k)
        EXPECT_EQ(count(v.Items(k)->Bounds, magenta), 0) << k;
}

}  // namespace
