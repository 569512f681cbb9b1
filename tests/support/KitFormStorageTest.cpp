// The storage chain below the settings dialog: stored-property entries,
// placement texts, form storage paths and versions, window-procedure hooks
// and the change notifications of points and rectangles.
#include "support/KitFormStorage.h"

#include <QTemporaryDir>
#include <QWidget>
#include <gtest/gtest.h>

#include "platform/controls/StdCtrls.h"
#include "support/KitAppRegistryStorage.h"
#include "support/KitUtils.h"
#include "support/KitPropertyStorage.h"
#include "support/SxRegistry.h"

namespace {

// ParseStoredItem splits at the first dot and trims both halves, so "a.Font.Size" gives "a" and
// "Font.Size", with the later dot kept in the property path. An entry with an empty half or no dot
// is refused.
TEST(KitPropertyStorageItems, ParseMakeAndRename)
{
    const struct {
        const char* item;
        bool ok;
        const char* component;
        const char* prop;
        const char* renamed;
    } cases[] = {
        {"edtOutPath.Text", true, "edtOutPath", "Text", "X.Text"},
        {" a . b ", true, "a", "b", "X.b"},
        {"a.Font.Size", true, "a", "Font.Size", "X.Font.Size"},
        {".Text", false, "", "", ""},
        {"edt.", false, "", "", ""},
        {"noDot", false, "", "", ""},
    };
    for (const auto& c : cases) {
        String component, prop;
        EXPECT_EQ(ParseStoredItem(QString::fromLatin1(c.item), component, prop), c.ok) << c.item;
        if (c.ok) {
            EXPECT_EQ(component, QString::fromLatin1(c.component));
            EXPECT_EQ(prop, QString::fromLatin1(c.prop));
        }
        // Renaming swaps the component half alone; " a . b " comes out as "X.b" without its
        // blanks, and an entry that does not parse yields an empty text.
        EXPECT_EQ(RenameStoredItem(QString::fromLatin1(c.item), QStringLiteral("X")), QString::fromLatin1(c.renamed));
    }
    EXPECT_EQ(MakeStoredItem(QString(), QStringLiteral("Text")), String());
}

// Each test gets its own fixture object and with it a fresh directory as registry. The form owns
// the controls, the storage and the form storage, so these are plain pointers that end with Form.
// SetUp leaves FS between Loading and Loaded; a test calls storeProps to end that phase before it
// restores or saves.
class KitFormStorage : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(FDir.isValid());
        SetRegistryDirectory(FDir.path());
        FApp.Initialize();
        Form = std::make_unique<TForm>(nullptr);
        Form->SetName(QStringLiteral("frmTest"));
        Edit = new TEdit(Form.get());
        Edit->SetName(QStringLiteral("Edit1"));
        Edit->SetParent(Form.get());
        Combo = new TComboBox(Form.get());
        Combo->SetName(QStringLiteral("Combo1"));
        Combo->SetParent(Form.get());
        Combo->Items()->Add(QStringLiteral("a"));
        Combo->Items()->Add(QStringLiteral("b"));
        Storage = new TKitAppRegistryStorage(Form.get());
        Storage->SetRoot(QStringLiteral("Software"));
        FS = new TKitFormStorage(Form.get());
        FS->Loading();
        FS->SetAppStorage(Storage);
        // The storage root "Software", this path and the properties path "Props" add up to
        // Software\Test\Props, the key the tests read and write directly.
        FS->SetAppStoragePath(QStringLiteral("Test"));
        FS->SetStoredPropsPath(QStringLiteral("Props"));
    }
    void TearDown() override
    {
        // The form and what it owns go while the registry directory is still set; FDir deletes the
        // directory later, in the fixture's destructor.
        Form.reset();
        SetRegistryDirectory(String());
    }
    // Replaces the whole list of stored entries, then ends the loading phase opened in SetUp.
    // Tests with no stored properties pass an empty list just to reach Loaded.
    void storeProps(std::initializer_list<const char*> Props)
    {
        TStringList l;
        for (const char* p : Props)
            l.Add(QString::fromLatin1(p));
        FS->StoredProps()->Assign(&l);
        FS->Loaded();
    }
    QTemporaryDir FDir;
    TApplication FApp{nullptr};
    std::unique_ptr<TForm> Form;
    TEdit* Edit = nullptr;
    TComboBox* Combo = nullptr;
    TKitAppRegistryStorage* Storage = nullptr;
    TKitFormStorage* FS = nullptr;
};

TEST_F(KitFormStorage, PathsGetTheirBackslashAndUnknownEntriesGo)
{
    EXPECT_EQ(FS->AppStoragePath(), QStringLiteral("Test\\"));
    // Three of the six survive: "Edit1.Text", "Combo1.ItemIndex" and "Edit1.NoSuchProp". The
    // component has to exist on the form and both halves have to be filled, but an unknown
    // property does not remove an entry.
    storeProps({"Edit1.Text", "Missing.Text", ".Text", "Combo1.", "Combo1.ItemIndex", "Edit1.NoSuchProp"});
    FS->SetAppStoragePath(QString());
    EXPECT_EQ(FS->AppStoragePath(), String());
    FS->SetAppStoragePath(QStringLiteral("%form_name%\\x"));
    EXPECT_EQ(FS->AppStoragePath(), QStringLiteral("frmTest\\x\\"));
    ASSERT_EQ(FS->StoredProps()->Count(), 3);
    EXPECT_EQ(FS->StoredProps()->Strings(2), QStringLiteral("Edit1.NoSuchProp"));
    // A destroyed component's entries go with it.
    delete Combo;
    EXPECT_EQ(FS->StoredProps()->Count(), 2);
}

TEST_F(KitFormStorage, PropertiesRoundTripAndMissingValuesLeaveThemAlone)
{
    storeProps({"Edit1.Text", "Combo1.ItemIndex", "Combo1.Items", "Edit1.NoSuchProp"});
    FS->SetOptions({});
    FS->RestorePlacement();  // nothing stored yet: design values stay
    Edit->SetText(QStringLiteral("design"));
    EXPECT_EQ(Edit->Text(), QStringLiteral("design"));
    Combo->SetItemIndex(1);
    FS->SavePlacement();
    const String key = QStringLiteral("Software\\Test\\Props");
    // The dot of an entry becomes an underscore in the value name: "Edit1.Text" is stored as
    // Edit1_Text.
    EXPECT_EQ(ReadRegTextOr(HKEY_CURRENT_USER, key, QStringLiteral("Edit1_Text"), String()), QStringLiteral("design"));
    EXPECT_EQ(ReadRegIntegerOr(HKEY_CURRENT_USER, key, QStringLiteral("Combo1_ItemIndex"), -5), 1);
    // A string list becomes a folder with a count and items.
    EXPECT_EQ(ReadRegIntegerOr(HKEY_CURRENT_USER, key + QStringLiteral("\\Combo1_Items"), QStringLiteral("Count"), -1), 2);
    EXPECT_EQ(ReadRegTextOr(HKEY_CURRENT_USER, key + QStringLiteral("\\Combo1_Items"), QStringLiteral("Item1"), String()),
              QStringLiteral("b"));
    Edit->SetText(QStringLiteral("changed"));
    Combo->Items()->Add(QStringLiteral("c"));
    Combo->SetItemIndex(2);
    FS->RestorePlacement();
    EXPECT_EQ(Edit->Text(), QStringLiteral("design"));
    // The list is refilled with its two stored strings, not appended to, and index 1 has to hold
    // after that although ItemIndex stands before Items in the stored entries.
    EXPECT_EQ(Combo->Items()->Count(), 2);
    EXPECT_EQ(Combo->ItemIndex(), 1);
}

TEST_F(KitFormStorage, AnOlderStoredVersionSkipsTheRestoreButCountsAsRestored)
{
    storeProps({"Edit1.Text"});
    FS->SetOptions({});
    WriteRegInteger(HKEY_CURRENT_USER, QStringLiteral("Software\\Test"), QStringLiteral("FormVersion"), 1);
    WriteRegText(HKEY_CURRENT_USER, QStringLiteral("Software\\Test\\Props"), QStringLiteral("Edit1_Text"), QStringLiteral("old"));
    // The stored version 1 is compared with the form storage's own: 1 >= 2 fails and the text is
    // skipped, 1 >= 1 passes, 1 == 0 fails, and without a check version 7 loads as well.
    const struct {
        TKitFormPlacementVersionCheck check;
        int version;
        bool loads;
    } cases[] = {{fpvcCheckGreaterEqual, 2, false}, {fpvcCheckGreaterEqual, 1, true}, {fpvcCheckEqual, 0, false},
                 {fpvcNocheck, 7, true}};
    for (const auto& c : cases) {
        // Put back each round, or "old" from a loading row would still show in a skipping one.
        Edit->SetText(QStringLiteral("design"));
        FS->SetVersionCheck(c.check);
        FS->SetVersion(c.version);
        FS->RestorePlacement();
        // The first row is a skipped one and the first restore of this test, so Restored is not
        // left over from an earlier load.
        EXPECT_TRUE(FS->Restored());
        EXPECT_EQ(Edit->Text(), c.loads ? QStringLiteral("old") : QStringLiteral("design")) << c.version;
    }
}

TEST_F(KitFormStorage, PlacementTextsAndTheirChecks)
{
    storeProps({});
    FS->SetOptions({fpSize, fpLocation});
    Form->SetBounds(10, 20, 300, 200);
    const String key = QStringLiteral("Software\\Test");
    Storage->WriteInteger(QStringLiteral("Test\\PixelsPerInch"), 96);  // makes the key
    const String other = QStringLiteral("(1x1)") == ResolutionSuffix() ? QStringLiteral("(2x2)") : QStringLiteral("(1x1)");
    // A text is left, top, right, bottom: "30,40,230,190" gives a width of 230 - 30 = 200 and a
    // height of 150. The value under this desktop's suffix wins over the plain one, another
    // desktop's is ignored. In the last row blanks separate as commas do, and the unreadable right
    // edge becomes 300, the width, not the form's right edge 310.
    const struct {
        const char* plain;
        const char* suffixed;     // under this desktop's suffix, or nullptr
        const char* otherDesktop; // under another desktop's suffix, or nullptr
        int ppi;
        TRect expected;
    } cases[] = {
        {"30,40,230,190", nullptr, "1,1,99,99", 96, Bounds(30, 40, 200, 150)},
        {"30,40,230,190", "50,60,150,160", nullptr, 96, Bounds(50, 60, 100, 100)},
        {"30,40,230,190", nullptr, nullptr, 120, Bounds(10, 20, 300, 200)},       // other pixels per inch
        {"-5000,-5000,-4900,-4900", nullptr, nullptr, 96, Bounds(10, 20, 300, 200)},  // off every monitor
        {"200,40,100,190", nullptr, nullptr, 96, Bounds(10, 20, 300, 200)},       // right not past left
        {"30 40 x 190", nullptr, nullptr, 96, Rect(30, 40, 300, 190)},  // bad word: the form's width stands for the right
    };
    for (const auto& c : cases) {
        Form->SetBounds(10, 20, 300, 200);
        // The suffixed value of one row would win over the plain text of the next, so all three
        // names are cleared first.
        for (const String& n : {QStringLiteral("NormPos"), QStringLiteral("NormPos") + ResolutionSuffix(), QStringLiteral("NormPos") + other})
            Storage->DeleteValue(QStringLiteral("Test\\") + n);
        WriteRegText(HKEY_CURRENT_USER, key, QStringLiteral("NormPos"), QString::fromLatin1(c.plain));
        if (c.suffixed != nullptr)
            WriteRegText(HKEY_CURRENT_USER, key, QStringLiteral("NormPos") + ResolutionSuffix(), QString::fromLatin1(c.suffixed));
        if (c.otherDesktop != nullptr)
            WriteRegText(HKEY_CURRENT_USER, key, QStringLiteral("NormPos") + other, QString::fromLatin1(c.otherDesktop));
        WriteRegInteger(HKEY_CURRENT_USER, key, QStringLiteral("PixelsPerInch"), c.ppi);
        FS->RestorePlacement();
        EXPECT_EQ(Form->BoundsRect(), c.expected) << c.plain;
    }
}

// The normal place stored for the next start lies inside the work area:
// a window past the screen's edge, or one as large as the screen put
// elsewhere, is stored moved in and no larger.
TEST_F(KitFormStorage, TheStoredNormalPlaceLiesOnTheScreen)
{
    storeProps({});
    FS->SetOptions({fpSize, fpLocation});
    Storage->WriteInteger(QStringLiteral("Test\\PixelsPerInch"), 96);  // makes the key
    const TRect work = GetMonitorWorkArea(TPoint{0, 0});
    const int w = work.Width(), h = work.Height();
    // Large enough for the first row to lie wholly inside: it reaches 30 + 300 = 330 across and 40
    // + 200 = 240 down.
    ASSERT_GT(w, 400);
    ASSERT_GT(h, 300);
    // A size beyond the work area is cut to it, and an overhanging place is shifted back. In the
    // third row the right edge lies at Right - 100 + 300, 200 too far, so left moves from Right -
    // 100 to Right - 300. In the fourth the left edge is 50 outside and the bottom 50 too low, so
    // both move by 50.
    const struct {
        TRect bounds;
        TRect stored;
    } cases[] = {
        {Bounds(work.Left + 30, work.Top + 40, 300, 200), Bounds(work.Left + 30, work.Top + 40, 300, 200)},
        {Bounds(work.Left + 102, work.Top + 79, w, h), Bounds(work.Left, work.Top, w, h)},
        {Bounds(work.Right - 100, work.Top + 10, 300, 200), Bounds(work.Right - 300, work.Top + 10, 300, 200)},
        {Bounds(work.Left - 50, work.Bottom - 150, 300, 200), Bounds(work.Left, work.Bottom - 200, 300, 200)},
        {Bounds(work.Left + 10, work.Top + 10, w + 200, h + 100), Bounds(work.Left, work.Top, w, h)},
    };
    for (const auto& c : cases) {
        Form->SetBounds(c.bounds.Left, c.bounds.Top, c.bounds.Width(), c.bounds.Height());
        // The form itself must have taken the bounds unaltered; otherwise the stored text would
        // show the form's adjustment and not that of StoreWindowPlacement.
        ASSERT_EQ(Form->BoundsRect(), c.bounds);
        StoreWindowPlacement(Form.get(), Storage, QStringLiteral("Test"), {fpSize, fpLocation});
        const String text = Storage->ReadString(QStringLiteral("Test\\NormPos"), String());
        const TRect r = c.stored;
        EXPECT_EQ(text, QStringLiteral("%1,%2,%3,%4").arg(r.Left).arg(r.Top).arg(r.Right).arg(r.Bottom))
            << c.bounds.Left << "," << c.bounds.Top << " " << c.bounds.Width() << "x" << c.bounds.Height();
    }
}

TEST_F(KitFormStorage, StateOnlyWritesAndReadsTheShowCommand)
{
    storeProps({});
    // With state as the only option neither NormPos nor PixelsPerInch may appear; the form version
    // is written along with the show command.
    FS->SetOptions({fpState});
    FS->RestorePlacement();
    FS->SavePlacement();
    TStringList names;
    Storage->GetStoredValues(QStringLiteral("Test"), &names, false);
    QStringList got;
    for (int i = 0; i < names.Count(); ++i)
        got << names.Strings(i);
    got.sort(Qt::CaseInsensitive);
    EXPECT_EQ(got, (QStringList{QStringLiteral("FormVersion"), QStringLiteral("ShowCmd")}));
    // 3 maximises; 1, 9 and 42 all end in wsNormal. The maximised row comes first, so the next one
    // also shows that the window is brought back.
    const struct {
        int cmd;
        TWindowState state;
    } cases[] = {{3, wsMaximized}, {1, wsNormal}, {9, wsNormal}, {42, wsNormal}};
    FApp.SetMainForm(nullptr);
    TForm other(nullptr);
    FApp.SetMainForm(&other);  // this form is not the main form: no application minimise
    for (const auto& c : cases) {
        WriteRegInteger(HKEY_CURRENT_USER, QStringLiteral("Software\\Test"), QStringLiteral("ShowCmd"), c.cmd);
        FS->RestorePlacement();
        EXPECT_EQ(Form->WindowState(), c.state) << c.cmd;
    }
    // The local form is about to be destroyed while FApp lives on, so the application must let go
    // of it.
    FApp.SetMainForm(nullptr);
}

TEST_F(KitFormStorage, KeyedStoredValuesAreXorHex)
{
    storeProps({});
    FS->SetOptions({});
    FS->SetStoredValuesPath(QStringLiteral("Values"));
    TKitStoredValue* v = FS->StoredValues()->Add();
    v->SetName(QStringLiteral("Secret"));
    // The key string turns on the encoding, and the character is written as two hex digits. The
    // second value has no key and is stored as a plain integer.
    v->SetKeyString(QStringLiteral("K"));
    v->SetValue(Variant(QStringLiteral("a")));
    TKitStoredValue* n = FS->StoredValues()->Add();
    n->SetName(QStringLiteral("Count"));
    n->SetValue(Variant(5));
    // Names are unique without regard to case. The refused rename leaves the old name in force, as
    // the value is stored under Count below.
    EXPECT_THROW(n->SetName(QStringLiteral("secret")), EKitException);
    FS->RestorePlacement();
    v->SetValue(Variant(QStringLiteral("a")));
    n->SetValue(Variant(5));
    FS->SavePlacement();
    EXPECT_EQ(ReadRegTextOr(HKEY_CURRENT_USER, QStringLiteral("Software\\Test\\Values"), QStringLiteral("Secret"), String()),
              QStringLiteral("2a"));  // 'a' 0x61 xor 'K' 0x4B
    EXPECT_EQ(ReadRegIntegerOr(HKEY_CURRENT_USER, QStringLiteral("Software\\Test\\Values"), QStringLiteral("Count"), 0), 5);
    // Both values are changed so that the restore has something to undo; 0x2a xor 0x4B gives 0x61,
    // 'a' again.
    v->SetValue(Variant(QStringLiteral("z")));
    n->SetValue(Variant(0));
    FS->RestorePlacement();
    EXPECT_EQ(v->Value().AsString(), QStringLiteral("a"));
    EXPECT_EQ(n->Value().AsInteger(), 5);
}

// ---- window-procedure hooks ----

struct THookProbe : TObject {
    // Not owned, and dereferenced without a check: set it before the hook can receive the test
    // message.
    std::vector<String>* Log = nullptr;
    TControl* Control = nullptr;
    bool Swallow = false;
    // Runs inside the dispatch, after the tag is logged, which lets a test change the chain or
    // destroy the control at that point.
    std::function<void()> During;
    String Tag;
    // Other messages pass unlogged, because a control may receive more than the one the test
    // sends.
    bool Hook(TMessage& Msg)
    {
        if (Msg.Msg != WM_USER + 7)
            return false;
        Log->push_back(Tag);
        if (During)
            During();
        return Swallow;
    }
};

// The placement's limits join the form's own size constraints, and the
// form's own come back once the placement no longer limits the window; the
// window system gets them as the window's size limits. The form fits the
// test's screen (800x600): a minimum wider than the screen is lowered to it.
TEST_F(KitFormStorage, PlacementLimitsKeepTheFormsOwnConstraints)
{
    Form->SetBounds(0, 0, 700, 500);
    Form->SetConstraints(TSizeConstraints{620, 400, 0, 0});
    storeProps({"Edit1.Text"});
    Form->Show();
    const auto limits = [&] {
        const TSizeConstraints c = Form->Constraints();
        return std::vector<int>{c.MinWidth, c.MinHeight, c.MaxWidth, c.MaxHeight};
    };
    EXPECT_EQ(limits(), (std::vector<int>{620, 400, 0, 0}));
    EXPECT_EQ(Form->Widget()->minimumSize(), QSize(620, 400));
    // Only the minimum height moves, from 400 to 450; the form's own 620 stays because the
    // placement sets no minimum width.
    FS->MinMaxInfo()->SetValue(7, 450);   // min height
    FS->MinMaxInfo()->SetValue(4, 1200);  // max width
    EXPECT_EQ(limits(), (std::vector<int>{620, 450, 1200, 0}));
    EXPECT_EQ(Form->Widget()->minimumSize(), QSize(620, 450));
    EXPECT_EQ(Form->Widget()->maximumWidth(), 1200);
    // Minimum and maximum both become the current size, 700x500, which takes the place of the 1200
    // set before.
    FS->SetPreventResize(true);
    EXPECT_EQ(limits(), (std::vector<int>{700, 500, 700, 500}));
    FS->SetPreventResize(false);
    // 0 withdraws a limit. The form's own 400 has to reappear, so joining it with 450 must not
    // have overwritten it.
    FS->MinMaxInfo()->SetValue(7, 0);
    FS->MinMaxInfo()->SetValue(4, 0);
    EXPECT_EQ(limits(), (std::vector<int>{620, 400, 0, 0}));
    EXPECT_EQ(Form->Widget()->minimumSize(), QSize(620, 400));
}

TEST(KitWndProcHook, ChainsRunInOrderAndSeeChangesMadeDuringDispatch)
{
    TApplication app(nullptr);
    app.Initialize();
    auto edit = std::make_unique<TEdit>(nullptr);
    std::vector<String> log;
    THookProbe b1, b2, a1, late;
    for (auto [p, tag] : {std::pair{&b1, "b1"}, std::pair{&b2, "b2"}, std::pair{&a1, "a1"}, std::pair{&late, "late"}}) {
        p->Log = &log;
        p->Tag = QString::fromLatin1(tag);
    }
    // Builds a new method value each time; a hook is found again for removal by its object and
    // function, not by keeping the value that was registered.
    auto m = [](THookProbe& p) { return TKitHookMethod(&p, &THookProbe::Hook); };
    EXPECT_FALSE(RegisterWndProcHook(nullptr, m(b1), hoBeforeMsg));
    EXPECT_FALSE(RegisterWndProcHook(edit.get(), TKitHookMethod(), hoBeforeMsg));
    ASSERT_TRUE(RegisterWndProcHook(edit.get(), m(b1), hoBeforeMsg));
    ASSERT_TRUE(RegisterWndProcHook(edit.get(), m(b2), hoBeforeMsg));
    ASSERT_TRUE(RegisterWndProcHook(edit.get(), m(a1), hoAfterMsg));
    // b2, the last before hook, adds one: it runs for this message too.
    b2.During = [&] { RegisterWndProcHook(edit.get(), m(late), hoBeforeMsg); };
    edit->Perform(WM_USER + 7);
    EXPECT_EQ(log, (std::vector<String>{"b1", "b2", "late", "a1"}));
    b2.During = nullptr;
    // b1 removes b2 while running: dispatch goes on with what follows.
    log.clear();
    // The entry behind the running one is taken out; the hook after it moves up and must not be
    // skipped.
    b1.During = [&] { UnRegisterWndProcHook(edit.get(), m(b2), hoBeforeMsg); };
    edit->Perform(WM_USER + 7);
    EXPECT_EQ(log, (std::vector<String>{"b1", "late", "a1"}));
    b1.During = nullptr;
    // A before hook that handles the message stops the control and the after chain.
    log.clear();
    late.Swallow = true;
    EXPECT_EQ(edit->Perform(WM_USER + 7), 0);
    EXPECT_EQ(log, (std::vector<String>{"b1", "late"}));
    // The last hook gone, the control's own procedure is back.
    for (auto* p : {&b1, &late})
        UnRegisterWndProcHook(edit.get(), m(*p), hoBeforeMsg);
    // The chain is part of the registration, so the after hook is removed with hoAfterMsg. b2
    // needs no removal here, as b1 took it out during the second dispatch.
    UnRegisterWndProcHook(edit.get(), m(a1), hoAfterMsg);
    EXPECT_TRUE(edit->WindowProc == TWndMethod(edit.get(), &TControl::WndProc) ||
                edit->WindowProc == TWndMethod(static_cast<TWinControl*>(edit.get()), &TWinControl::WndProc));
}

TEST(KitWndProcHook, AControlDestroyedInsideAHookEndsDispatchAndItsChainGoesLater)
{
    TApplication app(nullptr);
    app.Initialize();
    auto edit = std::make_unique<TEdit>(nullptr);
    std::vector<String> log;
    THookProbe killer, after;
    killer.Log = after.Log = &log;
    killer.Tag = QStringLiteral("killer");
    after.Tag = QStringLiteral("after");
    // Destroys the control while its own Perform is still on the stack; edit is null afterwards
    // and must not be used below.
    killer.During = [&] { edit.reset(); };
    // The releaser is one shared instance, so earlier tests may have left entries; the growth is
    // measured, not the total.
    const int pending = TKitReleaser::Instance()->PendingCount();
    RegisterWndProcHook(edit.get(), TKitHookMethod(&killer, &THookProbe::Hook), hoBeforeMsg);
    RegisterWndProcHook(edit.get(), TKitHookMethod(&after, &THookProbe::Hook), hoAfterMsg);
    edit->Perform(WM_USER + 7);
    EXPECT_EQ(log, (std::vector<String>{"killer"}));
    // The chain is still running when its control dies, so it is queued instead of deleted at
    // once.
    EXPECT_EQ(TKitReleaser::Instance()->PendingCount(), pending + 1);
    app.ProcessMessages();
    // Handling messages empties the whole queue, so this is 0 and not the earlier count.
    EXPECT_EQ(TKitReleaser::Instance()->PendingCount(), 0);
}

TEST(KitUtilsRect, ChangesNotifyOncePerRealChange)
{
    TKitRect r;
    int changes = 0;
    struct Counter : TObject {
        int* N;
        void Changed(TObject*) { ++*N; }
    } counter;
    counter.N = &changes;
    r.OnChange = TNotifyEvent(&counter, &Counter::Changed);
    r.SetLeft(0);
    EXPECT_EQ(changes, 0);
    r.SetLeft(5);
    EXPECT_EQ(changes, 1);
    TKitRect other;
    other.SetRight(9);
    // Left goes from 5 back to 0 and right from 0 to 9, so both points change: 1 + 2 + 1 = 4.
    r.Assign(&other);
    EXPECT_EQ(changes, 4);  // each point, then the rectangle once more
    EXPECT_EQ(r.Right(), 9);
    EXPECT_EQ(r.Left(), 0);
}

TEST(KitUtilsReferences, ReplacingTheSameReferenceChangesNothing)
{
    TComponent owner(nullptr), a(nullptr), b(nullptr);
    TComponent* ref = nullptr;
    EXPECT_TRUE(ReplaceComponentReference(&owner, &a, ref));
    EXPECT_FALSE(ReplaceComponentReference(&owner, &a, ref));
    // Refused for want of an owner, with ref left at &a; the next call could not report a change
    // if &b had been stored here.
    EXPECT_FALSE(ReplaceComponentReference(nullptr, &b, ref));
    EXPECT_TRUE(ReplaceComponentReference(&owner, &b, ref));
    EXPECT_EQ(ref, &b);
    const int64_t t0 = TimeRunning();
    EXPECT_GE(TimeRunning(), t0);
}

}  // namespace
