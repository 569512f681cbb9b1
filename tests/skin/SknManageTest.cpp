// The skin manager on offscreen forms: which forms get a skinner and when,
// which skin data they get, and which actions tell the application.
#include <QApplication>
#include <QEvent>
#include <QFile>
#include <QWidget>
#include <gtest/gtest.h>

#include "platform/controls/Forms.h"
#include "platform/rtl/TypInfo.h"
#include "skin/SknData.h"
#include "skin/SknForm.h"
#include "skin/SknManage.h"

namespace {

// The result is empty when the resource cannot be opened.
QByteArray ownSkinStream()
{
    QFile file(QStringLiteral(":/SkinStream"));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The fixture gives each test a fresh manager and an unshown main form. The skin data made by
// loadSkinData has that form as its owner, so tests use the pointer but do not delete it.
class SkinManageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The manager is global, so one left by an earlier test would bring its state and skinners
        // along.
        FreeSkinManager();
        // An application that already exists is used as it is. Only one made here is held in app,
        // and so only that one is destroyed in TearDown.
        if (Application == nullptr) {
            app = std::make_unique<TApplication>(nullptr);
            app->Initialize();
        }
        main = std::make_unique<TForm>(nullptr);
        // The form needs a real size, because the manager refuses to skin an empty one.
        main->SetBounds(0, 0, 300, 200);
    }
    void TearDown() override
    {
        // The manager goes first, while the forms it may have skinned still exist; the form
        // follows, and the application comes last.
        FreeSkinManager();
        main.reset();
        app.reset();
    }
    // SkinData1 on the main form, read as a form would be.
    TSkinData* loadSkinData(bool active, int disableTag = 99)
    {
        auto* data = new TSkinData(main.get());
        // The properties are set between Loading and Loaded, the order in which a form reader
        // works, so the data takes effect as a whole once Loaded has run. With active true, the
        // manager exists and is on after this call.
        data->Loading();
        data->SetActive(active);
        data->SetDisableTag(disableTag);
        SetBinaryProp(data, QStringLiteral("SkinStream"), ownSkinStream());
        data->Loaded();
        return data;
    }
    // The form is neither shown nor given a name. Tests rely on the missing name to tell the main
    // form's events from those of other forms, and pass 0, 0 to get an empty form.
    std::unique_ptr<TForm> makeForm(int w = 200, int h = 100)
    {
        auto form = std::make_unique<TForm>(nullptr);
        form->SetBounds(10, 10, w, h);
        return form;
    }
    // sendEvent delivers the event before it returns, so a test can check the effect on the next
    // line.
    static void activate(TForm* form)
    {
        QEvent activate(QEvent::WindowActivate);
        QApplication::sendEvent(form->Widget(), &activate);
    }
    std::unique_ptr<TApplication> app;
    std::unique_ptr<TForm> main;
};

}  // namespace

TEST_F(SkinManageTest, FormsShownWithTheActivationGetASkinner)
{
    TSkinData* data = loadSkinData(true);
    TSkinManage* manager = SkinManager();
    ASSERT_NE(manager, nullptr);
    EXPECT_TRUE(manager->On());
    EXPECT_EQ(manager->StartState(), 0);

    // Shown without the activation: not started, not skinned.
    auto quiet = makeForm();
    quiet->HandleNeeded();
    // With this attribute the window appears without being activated, and it is the activation
    // that starts the manager.
    quiet->Widget()->setAttribute(Qt::WA_ShowWithoutActivating);
    quiet->Show();
    EXPECT_EQ(manager->StartState(), 0);
    EXPECT_EQ(manager->FindSkinner(quiet.get()), nullptr);
    quiet.reset();

    // The colour is taken before the first skinning, to be compared after the skinner has been
    // removed at the end.
    const TColor before = main->Color();
    main->SetName(QStringLiteral("MainForm"));
    QStringList events;
    // Other forms the offscreen platform activates meanwhile are skinned too;
    // only the main form's events are counted.
    data->OnBeforeSkinForm = TOnSkinForm::FromFunction([&](TObject*, intptr_t, String name) {
        // Only the main form was named, so an empty name marks an event of some other form.
        if (!name.isEmpty())
            events << "before " + name;
    });
    data->OnAfterSkinForm = TOnSkinForm::FromFunction([&](TObject*, intptr_t, String name) {
        if (!name.isEmpty())
            events << "after " + name;
    });
    // Showing the main form brings the activation, which moves the start state from 0 to 1 and
    // skins the form within this call.
    main->Show();
    EXPECT_EQ(manager->StartState(), 1);
    TSknForm* skinner = manager->FindSkinner(main.get());
    ASSERT_NE(skinner, nullptr);
    EXPECT_EQ(skinner->SkinData(), data);
    EXPECT_EQ(skinner->State(), 1);  // finished before the window was shown
    EXPECT_EQ(main->Color(), data->Colors[scButtonFace].Color);
    EXPECT_EQ(events, (QStringList{"before MainForm", "after MainForm"}));
    // Both handlers refer to the local events list, but the data lives until TearDown, so they are
    // detached before the list can go out of scope.
    data->OnBeforeSkinForm = nullptr;
    data->OnAfterSkinForm = nullptr;

    auto later = makeForm();
    later->Show();
    // Once the manager has started, a form gets its skinner simply by being shown.
    EXPECT_NE(manager->FindSkinner(later.get()), nullptr);

    // A Tag 99 form never gets one, whatever DisableTag says; nor does an empty one.
    data->SetDisableTag(5);
    auto tagged = makeForm();
    tagged->SetTag(99);
    tagged->Show();
    EXPECT_EQ(manager->FindSkinner(tagged.get()), nullptr);
    // Asking for the skin directly is refused as well, so the tag is not merely a rule for
    // automatic skinning.
    EXPECT_FALSE(manager->SkinWindow(tagged.get()));
    auto empty = makeForm(0, 0);
    EXPECT_FALSE(manager->SkinWindow(empty.get()));
    EXPECT_EQ(manager->FindSkinner(empty.get()), nullptr);

    EXPECT_EQ(FindControlByHandle(later->Handle()), later.get());
    EXPECT_EQ(FindControlByHandle(nullptr), nullptr);

    // A destroyed form's skinner leaves the list with it.
    const size_t count = manager->Skinners().size();
    later.reset();
    // The count is compared with the one taken just before, since forms other than the test's own
    // may be in the list.
    EXPECT_EQ(manager->Skinners().size(), count - 1);

    // Unskinning all gives the main form its colour and procedure back.
    std::vector<int> scheduled;
    // The scheduler takes the place of a real timer: it only notes the delay, and the pending
    // action runs when the test calls DoAction.
    manager->SetScheduler([&](int ms) { scheduled.push_back(ms); });
    // With the manager started, switching off is not immediate. It asks for an action in 250 ms,
    // and the forms lose their skinners when that action runs.
    data->SetActive(false);
    EXPECT_EQ(scheduled, std::vector<int>{250});
    manager->DoAction();
    EXPECT_FALSE(manager->On());
    EXPECT_EQ(manager->FindSkinner(main.get()), nullptr);
    EXPECT_EQ(main->Color(), before);
    EXPECT_EQ(main->Perform(WM_USER + 1), 0);  // the form's own procedure answers again
}

// Before any form has started the manager there is nothing to unskin, so switching off takes
// effect at once and no action is scheduled. Compare the started case in the test above, which
// waits 250 ms.
TEST_F(SkinManageTest, EarlyActiveFalseOnlySwitchesTheManagerOff)
{
    TSkinData* data = loadSkinData(true);
    TSkinManage* manager = SkinManager();
    std::vector<int> scheduled;
    manager->SetScheduler([&](int ms) { scheduled.push_back(ms); });
    data->SetActive(false);
    EXPECT_FALSE(manager->On());
    EXPECT_FALSE(manager->TimerEnabled());
    EXPECT_TRUE(scheduled.empty());
    // The form is both shown and activated, so the missing skinner can only come from the manager
    // being off.
    main->Show();
    activate(main.get());
    EXPECT_EQ(manager->FindSkinner(main.get()), nullptr);
}

TEST_F(SkinManageTest, ActionThreeTellsTheApplicationAndActionSevenDoesNot)
{
    TSkinData* data = loadSkinData(true);
    TSkinManage* manager = SkinManager();
    std::vector<int> scheduled;
    manager->SetScheduler([&](int ms) { scheduled.push_back(ms); });
    main->Show();
    activate(main.get());
    ASSERT_NE(manager->FindSkinner(main.get()), nullptr);
    int changed = 0;
    data->OnSkinChanged = TNotifyEvent::FromFunction([&](TObject* sender) {
        EXPECT_EQ(sender, data);
        ++changed;
    });

    // This only schedules the action. The handler is called from DoAction, which is why the
    // counter is checked after it.
    data->SkinChanged();  // action 3
    // The scheduler was in place before the form was shown, so a count of one also shows that the
    // first skinning scheduled nothing.
    ASSERT_EQ(scheduled.size(), 1u);
    EXPECT_TRUE(manager->TimerEnabled());
    manager->DoAction();
    EXPECT_EQ(changed, 1);

    // The reskinning may destroy this skinner, so from then on the pointer serves only for
    // comparing addresses and must not be followed.
    TSknForm* first = manager->FindSkinner(main.get());
    manager->SetCurrentSkinData(data);
    manager->ReskinWindow(main.get(), 250);  // action 7
    manager->DoAction();
    EXPECT_EQ(changed, 1);
    TSknForm* second = manager->FindSkinner(main.get());
    ASSERT_NE(second, nullptr);
    // A finished skinner has state 1, as in the first test; 0 shows that the form now has one that
    // has not finished.
    EXPECT_EQ(second->State(), 0);
    // A new skinner may happen to get the address of the old one. If the addresses are equal, the
    // list must hold that address once; if they differ, the old one must be gone from it.
    EXPECT_EQ(std::count(manager->Skinners().begin(), manager->Skinners().end(), first),
              first == second ? 1 : 0);
}

TEST_F(SkinManageTest, SelectSkinDataAndCanSkin)
{
    TSkinManage& manager = CreateSkinManager();
    EXPECT_EQ(manager.SelectSkinData(nullptr, QStringLiteral("TForm")), nullptr);
    EXPECT_TRUE(manager.CanSkin(QStringLiteral("TPrintPreview")));  // no main skin data yet

    // The form is declared before own, which names it as owner, and therefore outlives it.
    auto other = makeForm();
    TSkinData first(nullptr);
    first.SetSkinFormtype(sfDialog);
    TSkinData mainData(nullptr);
    TSkinData own(other.get());
    own.SetSkinFormtype(sfOnlyThisForm);
    TSkinData dialog(nullptr);
    dialog.SetSkinFormtype(sfDialog);
    for (TSkinData* d : {&first, &mainData, &own, &dialog})
        manager.RegisterSkinData(d);
    // first was registered earlier but is limited to dialogs, so the main data is the next one,
    // whose form type was left at its default.
    EXPECT_EQ(manager.MainSkinData(), &mainData);

    // Data tied to a form wins for that form whatever the class name. Otherwise the dialog classes
    // get dialog data, and of the two registered the later one, dialog and not first, is chosen.
    // What remains goes to the main data, also when there is no form.
    const struct {
        const TComponent* form;
        const char* cls;
        TSkinData* expected;
    } cases[] = {
        {other.get(), "TForm", &own},
        {other.get(), "TMessageForm", &own},
        {main.get(), "TMessageForm", &dialog},
        {main.get(), "#32770", &dialog},
        {main.get(), "TForm", &mainData},
        {nullptr, "TOptionsForm", &mainData},
    };
    for (const auto& c : cases)
        EXPECT_EQ(manager.SelectSkinData(c.form, QString::fromLatin1(c.cls)), c.expected) << c.cls;
    // Without main data the choice falls back to the head of the list, even though first is meant
    // for dialogs.
    manager.UnregisterSkinData(&mainData);
    EXPECT_EQ(manager.SelectSkinData(main.get(), QStringLiteral("TForm")), &first);  // the first one

    // The data is now registered last and still becomes the main data again, so its type counts
    // here and not its place.
    manager.RegisterSkinData(&mainData);
    EXPECT_EQ(manager.MainSkinData(), &mainData);
    EXPECT_TRUE(manager.CanSkin(QStringLiteral("TPrintPreview")));  // xoPreview is on by default
    mainData.SetOptions(mainData.Options() - TSkinOptions{xoPreview});
    EXPECT_FALSE(manager.CanSkin(QStringLiteral("TPrintPreview")));
    mainData.SetOptions(mainData.Options() + TSkinOptions{xoPreview});
    EXPECT_TRUE(manager.CanSkin(QStringLiteral("TPrintPreview")));
    // The same class is accepted below without the second argument, so it is the value 0x200 that
    // rules it out.
    EXPECT_FALSE(manager.CanSkin(QStringLiteral("#32770"), 0x200));
    EXPECT_TRUE(manager.CanSkin(QStringLiteral("#32770")));
    EXPECT_FALSE(manager.CanSkin(QStringLiteral("TPopupDBTreeView")));
    EXPECT_FALSE(manager.CanSkin(QStringLiteral("SysMonthCal32")));
    // The objects are locals, while the manager lives until TearDown. They are taken off its list
    // here so that it keeps no pointers to destroyed data.
    for (TSkinData* d : {&first, &mainData, &own, &dialog})
        manager.UnregisterSkinData(d);
}

// The engine's messages reach forms that also handle the class library's
// own and reflected messages: none may share a number with those.
TEST(SkinMessages, LieInARangeOfTheirOwn)
{
    for (const unsigned m : {SKIN_NC_PAINT, SKIN_FINISH, SKIN_CUSTOM_ACTION, SKIN_BUTTON_VISIBLE, SKIN_REDRAW_FRAME,
                             SKIN_QUERY_SKINNED, SKIN_APPLY_COLOURS, SKIN_FORM_4B, SKIN_FORM_4D, SKIN_AFTER_SKIN}) {
        EXPECT_GE(m, SKIN_MSG_BASE);
        EXPECT_LE(m, SKIN_MSG_LAST);
    }
    // With the loop above this gives one chain: WM_APP, the base, each message, the last number,
    // and then CM_BASE strictly above. Raising SKIN_MSG_LAST to CM_BASE or beyond would break it.
    EXPECT_LT(unsigned(SKIN_MSG_LAST), unsigned(CM_BASE));
    EXPECT_GE(unsigned(SKIN_MSG_BASE), unsigned(WM_APP));
}

// A form's frame is decided before its window reaches the screen: when the
// window is shown it is already frameless at its framed size, and no native
// window is made again while it shows (a window manager may never map one
// made for a shown window).
TEST_F(SkinManageTest, AFormIsFramedBeforeItsWindowIsShown)
{
    loadSkinData(true);
    auto form = makeForm(300, 200);
    // The widget has to exist before the form is shown, so that the filter can be installed in
    // time to see the first Show event.
    form->HandleNeeded();
    // The filter notes the frame and size at the moment of the first Show event, before the widget
    // handles it, and then counts changes of the native window. Changes before that event are
    // allowed and not counted.
    struct Watch : QObject {
        bool framedAtShow = false;
        QSize sizeAtShow;
        int newWindowsWhileShown = 0;
        bool shown = false;
        QWidget* widget = nullptr;
        TForm* form = nullptr;
        bool eventFilter(QObject* o, QEvent* e) override
        {
            if (o != widget)
                return false;
            if (e->type() == QEvent::Show && !shown) {
                shown = true;
                framedAtShow = form->CustomFrame() && widget->windowFlags().testFlag(Qt::FramelessWindowHint);
                sizeAtShow = widget->size();
            } else if (e->type() == QEvent::WinIdChange && shown) {
                ++newWindowsWhileShown;
            }
            // Returning false passes the event on, so watching does not alter what the form does.
            return false;
        }
    } watch;
    watch.widget = form->Widget();
    watch.form = form.get();
    form->Widget()->installEventFilter(&watch);
    form->Show();
    // Pending events are handled first, so that a native window made again a little later is
    // counted too.
    QApplication::processEvents();
    ASSERT_TRUE(watch.shown);
    EXPECT_TRUE(watch.framedAtShow);
    const TRect m = form->NonClientMargins();
    EXPECT_GT(m.Top, 0);
    // The window grows by the margins and the client area keeps its size. With margins of 4 at
    // left, right and bottom and 30 at the top, a 300 by 200 form would have a window of 308 by
    // 234.
    EXPECT_EQ(watch.sizeAtShow, QSize(300 + m.Left + m.Right, 200 + m.Top + m.Bottom));
    EXPECT_EQ(form->ClientWidth(), 300);
    EXPECT_EQ(form->ClientHeight(), 200);
    EXPECT_EQ(watch.newWindowsWhileShown, 0);
    form->Widget()->removeEventFilter(&watch);
}
