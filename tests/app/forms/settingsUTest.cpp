// The settings dialog and the main window's stored state: what a close writes
// into the registry file, what a second start reads back, and the defaults
// that stand in for missing or unusable values.
#include "app/settingsU.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "platform/controls/Menus.h"
#include "platform/os/Registry.h"
#include "support/KitAppRegistryStorage.h"
#include "support/SxRegistry.h"

namespace {

// A stand-in for the main window (built elsewhere): the components its form
// storage keeps, and that storage as the main window sets it up.
class TMainStandIn : public TForm {
public:
    // Builds the form by hand between Loading and Loaded. Component names are part of the stored
    // format: the property list below finds its components by them, so renaming one here without
    // changing the list breaks the link.
    explicit TMainStandIn(TComponent* AOwner) : TForm(AOwner)
    {
        Loading();
        SetName(QStringLiteral("frmMain"));
        SetBounds(100, 80, 640, 420);
        edtOutPath = new TEdit(this);
        edtOutPath->SetName(QStringLiteral("edtOutPath"));
        edtOutPath->SetParent(this);
        ShowLog1 = new TMenuItem(this);
        ShowLog1->SetName(QStringLiteral("ShowLog1"));
        KitAppRegistryStorage1 = new TKitAppRegistryStorage(this);
        KitAppRegistryStorage1->SetName(QStringLiteral("KitAppRegistryStorage1"));
        KitAppRegistryStorage1->SetRoot(QStringLiteral("Software"));
        KitFormStorage1 = new TKitFormStorage(this);
        KitFormStorage1->Loading();
        KitFormStorage1->SetName(QStringLiteral("KitFormStorage1"));
        KitFormStorage1->SetAppStorage(KitAppRegistryStorage1);
        // Together with the root this gives the key Software\Vorlane, where the tests look for
        // ShowCmd and NormPos.
        KitFormStorage1->SetAppStoragePath(QStringLiteral("Vorlane\\"));
        // State and location are kept, size is not. That is why a restored window in the tests
        // below has its old place but the design size of 640 by 420.
        KitFormStorage1->SetOptions({fpState, fpLocation});
        // Stored properties go one key deeper than the placement, into Software\Vorlane\Options.
        KitFormStorage1->SetStoredPropsPath(QStringLiteral("Options"));
        TStringList props;
        props.Add(QStringLiteral("edtOutPath.Text"));
        props.Add(QStringLiteral("ShowLog1.Checked"));
        KitFormStorage1->StoredProps()->Assign(&props);
        KitFormStorage1->Loaded();
        Loaded();
    }
    TEdit* edtOutPath;
    TMenuItem* ShowLog1;
    TKitAppRegistryStorage* KitAppRegistryStorage1;
    TKitFormStorage* KitFormStorage1;
};

// Gives each test an empty registry in a temporary directory. A "second start" is a second pair of
// forms under the same application object, so whatever it shows from the first run must have
// travelled through the store.
class Settings : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(FDir.isValid());
        // Set before the application is initialized, so that nothing is read from or written to
        // another registry directory.
        SetRegistryDirectory(FDir.path());
        FApp.Initialize();
    }
    // Runs before the members are destroyed, so the registry stops pointing at FDir while that
    // directory still exists.
    void TearDown() override { SetRegistryDirectory(String()); }

    // One program run up to its deferred start-up: main window shown, then
    // the settings dialog restored.
    struct Run {
        TMainStandIn* Main = nullptr;
        TfrmSettings* Settings = nullptr;
    };
    // The order matters: the settings dialog is built on the main window's registry storage, so
    // the main window must exist first. Restoring comes last, after the main window is shown.
    Run start()
    {
        Run r;
        FApp.CreateForm(r.Main);
        r.Settings = new TfrmSettings(&FApp, r.Main->KitAppRegistryStorage1);
        r.Main->Show();
        r.Settings->RestoreSettings();
        return r;
    }
    // Closing is what stores the main window's state; tests that delete the forms directly skip
    // that write. The dialog is deleted before the window whose storage it was given. Both
    // pointers in the run are dangling afterwards.
    void finish(Run& r)
    {
        r.Main->Close();
        delete r.Settings;
        delete r.Main;
    }
    // Gives the whole registry file as text, or an empty string when it cannot be opened, so a
    // check that some name is absent also passes when no file was written.
    String storeText() const
    {
        QFile f(RegistryFileName(HKEY_CURRENT_USER));
        return f.open(QIODevice::ReadOnly) ? String::fromUtf8(f.readAll()) : String();
    }
    // Declared before the application, so the directory is removed after the application object is
    // gone.
    QTemporaryDir FDir;
    TApplication FApp{nullptr};
};

TEST_F(Settings, AnEmptyRegistryGivesTheDesignDefaults)
{
    Run r = start();
    const TSettingsValues& v = r.Settings->Applied();
    EXPECT_EQ(v.ThreadCount(), 1);
    EXPECT_EQ(v.ThreadPriority, tpNormal);
    EXPECT_EQ(v.LogLevel, llInfo);
    EXPECT_TRUE(v.ErrorMessages);
    EXPECT_FALSE(v.OpenOutputFolder || v.PlayVideoAfter || v.OverwriteFiles || v.KeepAspect || v.JoinFiles);
    EXPECT_EQ(r.Settings->Caption(), QStringLiteral("Settings"));
    EXPECT_EQ(r.Settings->ClientHeight(), 284);
    EXPECT_EQ(r.Settings->LogLevel->Items()->Count(), 8);
    // The list follows the order of the enumeration, so an item index can be used as a priority: 6
    // is the last entry, tpTimeCritical.
    EXPECT_EQ(r.Settings->ThreadPriority->Items()->Strings(6), QStringLiteral("Time Critical"));
    EXPECT_FALSE(r.Settings->JoinFiles->Visible());
    // Nothing was written by starting.
    EXPECT_FALSE(QFileInfo::exists(RegistryFileName(HKEY_CURRENT_USER)) &&
                 storeText().contains(QStringLiteral("Options")));
    delete r.Settings;
    delete r.Main;
}

// The three pages are tabs of one page control in a 362-pixel dialog; every
// control sits inside its page, and Ctrl+Tab goes from page to page.
TEST_F(Settings, ThePagesAreTabsOfOnePageControl)
{
    Run r = start();
    TfrmSettings& d = *r.Settings;
    EXPECT_EQ(d.ClientWidth(), 362);
    TPageControl* pages = d.PageControl1;
    // Fatal, because the lines below index into the pages.
    ASSERT_EQ(pages->PageCount(), 3);
    EXPECT_EQ(pages->Pages(0), d.tsProgram);
    EXPECT_EQ(d.tsProgram->Caption(), QStringLiteral("Program"));
    EXPECT_EQ(d.tsLogLevel->Caption(), QStringLiteral("Log Level"));
    EXPECT_EQ(d.tsThreadPriority->Caption(), QStringLiteral("Thread Priority"));
    EXPECT_EQ(pages->ActivePage(), d.tsProgram);
    EXPECT_LE(pages->Left() + pages->Width(), d.ClientWidth());
    EXPECT_LE(pages->Top() + pages->Height(), d.bOk->Top());
    EXPECT_LE(d.bOk->Left() + d.bOk->Width(), d.ClientWidth());
    // Every control lies wholly inside its parent.
    for (TControl* c : std::initializer_list<TControl*>{d.GroupBox1, d.OpenOutputFolder, d.ErrorMessages, d.ThreadNumber,
                                                         d.Label1, d.LogLevel, d.ThreadPriority}) {
        // Names the control in a failure message, since the four checks are the same for all of
        // them.
        SCOPED_TRACE(c->Name().toStdString());
        EXPECT_GE(c->Left(), 0);
        EXPECT_GE(c->Top(), 0);
        // Left and Top count from the parent's client area, so the far edge is compared with the
        // parent's client size, not the dialog's.
        EXPECT_LE(c->Left() + c->Width(), c->Parent()->ClientWidth());
        EXPECT_LE(c->Top() + c->Height(), c->Parent()->ClientHeight());
    }
    d.Show();
    d.OpenOutputFolder->SetFocus();
    QKeyEvent ctrlTab(QEvent::KeyPress, Qt::Key_Tab, Qt::ControlModifier);
    // Sent to a control inside the first page rather than to the page control itself, as a user's
    // key press would arrive; the page must change all the same.
    QApplication::sendEvent(d.OpenOutputFolder->Widget(), &ctrlTab);
    EXPECT_EQ(pages->ActivePage(), d.tsLogLevel);
    d.Hide();
    finish(r);
}

TEST_F(Settings, CloseWritesTheExpectedStoreAndASecondStartRestoresIt)
{
    Run r = start();
    r.Main->edtOutPath->SetText(QStringLiteral("/home/user/Videos/Out/"));
    r.Main->ShowLog1->SetChecked(true);
    r.Main->SetBounds(120, 90, 660, 480);  // inside the 800x600 screen: a place past it is stored moved in
    // Out of range on purpose: the count is brought down to 4 when OK applies it, and 4 is also
    // what the second start finds.
    r.Settings->ThreadNumber->SetText(QStringLiteral("8"));
    // Enumerators serve as item indexes here, so the lists and the enumerations must keep the same
    // order.
    r.Settings->LogLevel->SetItemIndex(llDebug);
    r.Settings->ThreadPriority->SetItemIndex(tpLower);
    r.Settings->KeepAspect->SetChecked(true);
    r.Settings->ErrorMessages->SetChecked(false);
    // OK applies and saves the dialog's values; the main window's part follows when finish closes
    // it. The expected file holds both.
    r.Settings->bOk->Click();
    EXPECT_EQ(r.Settings->Applied().ThreadCount(), 4);  // the dialog offers 1 to 4
    finish(r);

    QFile expected(QStringLiteral(VORLANE_FORM_TESTS_DIR "/settings_expected.reg"));
    ASSERT_TRUE(expected.open(QIODevice::ReadOnly));
    String want = String::fromUtf8(expected.readAll());
    // The expected file has a marker where the store has the resolution suffix, which is filled in
    // at run time. The comparison then covers the entire text, so a new, renamed or reordered
    // value means changing settings_expected.reg too.
    want.replace(QStringLiteral("(DESKTOP)"), ResolutionSuffix());
    EXPECT_EQ(storeText(), want);

    Run again = start();
    EXPECT_EQ(again.Main->edtOutPath->Text(), QStringLiteral("/home/user/Videos/Out/"));
    EXPECT_TRUE(again.Main->ShowLog1->Checked());
    // The main window keeps its location, not its size: its design size comes back.
    EXPECT_EQ(again.Main->BoundsRect(), Bounds(120, 90, 640, 420));
    EXPECT_EQ(again.Main->WindowState(), wsNormal);
    // The box shows, and the program uses, the count within 1 to 4.
    EXPECT_EQ(again.Settings->Applied().ThreadNumber, QStringLiteral("4"));
    EXPECT_EQ(again.Settings->Applied().LogLevel, llDebug);
    EXPECT_EQ(again.Settings->Applied().ThreadPriority, tpLower);
    EXPECT_TRUE(again.Settings->Applied().KeepAspect);
    EXPECT_FALSE(again.Settings->Applied().ErrorMessages);
    delete again.Settings;
    delete again.Main;
}

TEST_F(Settings, AMaximisedMainWindowComesBackMaximisedOverItsNormalBounds)
{
    Run r = start();
    // Set before maximising, so these become the normal bounds that must survive underneath the
    // maximised state.
    r.Main->SetBounds(50, 60, 400, 300);
    r.Main->SetWindowState(wsMaximized);
    finish(r);
    EXPECT_EQ(ReadRegIntegerOr(HKEY_CURRENT_USER, QStringLiteral("Software\\Vorlane"), QStringLiteral("ShowCmd"), -1), 3);
    // The stored rectangle is left, top, right, bottom, not a size: 50 + 400 gives 450 and 60 +
    // 300 gives 360.
    EXPECT_EQ(ReadRegTextOr(HKEY_CURRENT_USER, QStringLiteral("Software\\Vorlane"), QStringLiteral("NormPos"), String()),
              QStringLiteral("50,60,450,360"));
    Run again = start();
    EXPECT_EQ(again.Main->WindowState(), wsMaximized);
    // The stored corner 50,60 comes back, while the stored extent of 400 by 300 gives way to the
    // design size, because the storage options leave size out.
    EXPECT_EQ(again.Main->NormalBounds(), Bounds(50, 60, 640, 420));
    again.Main->SetWindowState(wsNormal);
    EXPECT_EQ(again.Main->BoundsRect(), Bounds(50, 60, 640, 420));
    delete again.Settings;
    delete again.Main;
}

TEST_F(Settings, EscapeAndCancelPutTheAppliedValuesBack)
{
    Run r = start();
    r.Settings->ThreadNumber->SetText(QStringLiteral("3"));
    r.Settings->ErrorMessages->SetChecked(false);
    uint16_t key = VK_ESCAPE;
    // The handler is called directly, without a modal loop, so it sets the modal result but
    // nothing puts the old values back; the test does that step itself below.
    r.Settings->FormKeyDown(r.Settings, key, {});
    // What Execute does after a modal loop that did not end with OK:
    EXPECT_EQ(r.Settings->ModalResult(), mrCancel);
    r.Settings->SetControlValues(r.Settings->Applied());
    EXPECT_EQ(r.Settings->ThreadNumber->Text(), QStringLiteral("1"));
    EXPECT_TRUE(r.Settings->ErrorMessages->Checked());
    // The default text stands for "no such value", which proves that cancelling wrote nothing
    // rather than writing the old count.
    EXPECT_EQ(ReadRegTextOr(HKEY_CURRENT_USER, QStringLiteral("Software\\Vorlane\\Options"),
                            QStringLiteral("ThreadNumber_Text"), QStringLiteral("<none>")),
              QStringLiteral("<none>"));
    // A later OK applies and saves.
    r.Settings->ThreadNumber->SetText(QStringLiteral("2"));
    r.Settings->bOk->Click();
    EXPECT_EQ(r.Settings->Applied().ThreadCount(), 2);
    EXPECT_EQ(ReadRegTextOr(HKEY_CURRENT_USER, QStringLiteral("Software\\Vorlane\\Options"),
                            QStringLiteral("ThreadNumber_Text"), String()),
              QStringLiteral("2"));
    delete r.Settings;
    delete r.Main;
}

TEST_F(Settings, StoredValuesThatNameNothingFallBackToTheDefaults)
{
    // Log levels run from 0 to 7 and priorities from 0 to 6; anything outside, such as 9 or -1,
    // becomes llInfo or tpNormal. Thread text is trimmed and held within 1 to 4: " 3 " gives 3,
    // "500" gives 4, while "0", "abc" and an empty text give 1.
    const struct {
        int logLevel, priority;
        const char* threads;
        TLogLevel wantLevel;
        TThreadPriority wantPriority;
        int wantThreads;
    } cases[] = {
        {9, -1, "0", llInfo, tpNormal, 1},
        {-1, 7, "abc", llInfo, tpNormal, 1},
        {0, 6, " 3 ", llQuiet, tpTimeCritical, 3},
        {7, 0, "500", llDebug, tpIdle, 4},
        {5, 3, "9", llInfo, tpNormal, 4},
        {5, 3, "", llInfo, tpNormal, 1},
    };
    for (const auto& c : cases) {
        const String key = QStringLiteral("Software\\Vorlane\\Options");
        // All three values are written anew for each case, so none is left over from the case
        // before. They must be in place before start, which reads them.
        WriteRegInteger(HKEY_CURRENT_USER, key, QStringLiteral("LogLevel_ItemIndex"), c.logLevel);
        WriteRegInteger(HKEY_CURRENT_USER, key, QStringLiteral("ThreadPriority_ItemIndex"), c.priority);
        WriteRegText(HKEY_CURRENT_USER, key, QStringLiteral("ThreadNumber_Text"), QString::fromLatin1(c.threads));
        Run r = start();
        EXPECT_EQ(r.Settings->Applied().LogLevel, c.wantLevel) << c.logLevel;
        EXPECT_EQ(r.Settings->Applied().ThreadPriority, c.wantPriority) << c.priority;
        EXPECT_EQ(r.Settings->Applied().ThreadCount(), c.wantThreads) << c.threads;
        // The box shows the count that is used, and takes no typed text.
        EXPECT_EQ(r.Settings->ThreadNumber->Text(), QString::number(c.wantThreads)) << c.threads;
        // The box lists the counts from 1 upwards, so a count of 3 sits at index 2.
        EXPECT_EQ(r.Settings->ThreadNumber->ItemIndex(), c.wantThreads - 1) << c.threads;
        QKeyEvent typed(QEvent::KeyPress, Qt::Key_9, Qt::NoModifier, QStringLiteral("9"));
        QApplication::sendEvent(r.Settings->ThreadNumber->Widget(), &typed);
        // ControlValues reads the controls as they stand now, unlike Applied, so it would show a
        // typed 9 that had got into the box.
        EXPECT_EQ(r.Settings->ControlValues().ThreadCount(), c.wantThreads);
        EXPECT_EQ(r.Settings->ThreadNumber->Text(), QString::number(c.wantThreads));
        delete r.Settings;
        delete r.Main;
    }
}

// Guards the stored settings: a dialog that has not yet read them must not overwrite them with
// whatever its controls happen to hold.
TEST_F(Settings, ANeverRestoredSettingsStorageWritesOnlyItsVersion)
{
    TMainStandIn* main = nullptr;
    FApp.CreateForm(main);
    auto settings = std::make_unique<TfrmSettings>(nullptr, main->KitAppRegistryStorage1);
    settings->ThreadNumber->SetText(QStringLiteral("4"));
    settings->KitFormStorage1->SavePlacement();
    // The default of -1 tells a stored 0 from a missing value, so this shows that the version
    // really was written.
    EXPECT_EQ(ReadRegIntegerOr(HKEY_CURRENT_USER, QStringLiteral("Software\\Vorlane"), QStringLiteral("FormVersion"), -1), 0);
    EXPECT_FALSE(storeText().contains(QStringLiteral("ThreadNumber_Text")));
    settings->RestoreSettings();
    // Entered again because restoring fills the box from the store, which has no thread count yet
    // and so gives the default of 1.
    settings->ThreadNumber->SetText(QStringLiteral("4"));
    settings->bOk->Click();
    EXPECT_EQ(ReadRegTextOr(HKEY_CURRENT_USER, QStringLiteral("Software\\Vorlane\\Options"),
                            QStringLiteral("ThreadNumber_Text"), String()),
              QStringLiteral("4"));
    // Goes before the main window, whose registry storage the dialog was given.
    settings.reset();
    delete main;
}

}  // namespace
