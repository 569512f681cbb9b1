// Tests of the hyperlink editor: the prefix rules, what starting a link
// opens (only web and mail addresses), the start key, the handlers that
// take over, and the settings' streaming and registration.
#include <gtest/gtest.h>

#include <QApplication>
#include <QWindow>

#include "platform/controls/StdCtrls.h"
#include "platform/rtl/Startup.h"
#include "tests/harness/XPointer.h"
#include "tests/ui/editors/EditControlFixture.h"
#include "ui/controls/vlEditRepositoryItems.h"
#include "ui/controls/vlHyperLinkEdit.h"

// The first two tests work on a bare properties object and on IsOpenableHyperLink, with no window;
// the fixture tests after them drive an editor placed on a form. There LinkOpener is replaced by a
// lambda that appends to Opened, so a started link is recorded instead of launched. The fixture's
// start() supplies a text and the start key, while the click test calls the mouse methods and the
// X server test sends real input. One editor serves several cases in a row, so a count in Opened
// has meaning only relative to its last clear.
TEST(HyperLinkProperties, PrefixIsAddedOnlyToTextsWithoutAScheme)
{
    TvlHyperLinkEditProperties p(nullptr);
    EXPECT_EQ(p.Prefix(), QStringLiteral("http://"));
    const std::pair<const char*, const char*> cases[] = {
        {"docs", "http://docs"},
        {"  docs  ", "http://docs"},
        {"http://x", "http://x"},
        {"https://x", "https://x"},
        {"HTTP://x", "HTTP://x"},
        {"mailto:a@b", "mailto:a@b"},
        {"localhost:8080", "http://localhost:8080"},
        {"example.com:8080/a", "http://example.com:8080/a"},
        {"Example.com:80?q=1", "http://Example.com:80?q=1"},
        {"news:comp.lang", "news:comp.lang"},
        {"mailto:12345", "mailto:12345"},
        {"tel:5551234", "tel:5551234"},
        {"sip:100", "sip:100"},
        {"SIP:100/x", "SIP:100/x"},
        {"myhost:8080", "http://myhost:8080"},
        {"www.example.org", "http://www.example.org"},
        {"   ", ""},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(p.AddPrefixTo(String::fromUtf8(text)), String::fromUtf8(expected)) << text;
    // With an empty prefix the text is still trimmed.
    p.SetPrefix(String());
    EXPECT_EQ(p.AddPrefixTo(QStringLiteral(" docs ")), QStringLiteral("docs"));

    // AutoComplete is UsePrefix seen as a switch.
    p.SetUsePrefix(upOnlyOnExecute);
    // The switch has two states for three modes: upOnlyOnExecute reads as true, yet turning it off
    // and on again gives upAlways, so the earlier mode is not remembered.
    EXPECT_TRUE(p.AutoComplete());
    p.SetAutoComplete(false);
    EXPECT_EQ(p.UsePrefix(), upNever);
    p.SetAutoComplete(true);
    EXPECT_EQ(p.UsePrefix(), upAlways);
    EXPECT_FALSE(IsStoredProp(&p, QStringLiteral("AutoComplete")));
    EXPECT_FALSE(IsStoredProp(&p, QStringLiteral("Prefix")));
    p.SetPrefix(QStringLiteral("https://"));
    EXPECT_TRUE(IsStoredProp(&p, QStringLiteral("Prefix")));
    EXPECT_FALSE(p.AutoSelect());
    // 16397 is 16384, the Ctrl bit of a shortcut, plus 13 for Enter. It matches the key 13 with
    // ssCtrl that start() sends.
    EXPECT_EQ(p.StartKey(), TShortCut(16397));
    EXPECT_EQ(p.GetSupportedOperations() & vlesoAlwaysHotTrack, 0u);
    p.SetSingleClick(true);
    EXPECT_NE(p.GetSupportedOperations() & vlesoAlwaysHotTrack, 0u);
}

TEST(HyperLinkProperties, OnlyWebAndMailAddressesAreOpenable)
{
    for (const char* link : {"http://docs", "https://example.org/a?b=c", "mailto:a@b"})
        EXPECT_TRUE(IsOpenableHyperLink(String::fromUtf8(link))) << link;
    for (const char* link : {"docs", "/etc/passwd", "file:///etc/passwd", "http:///etc/passwd", "javascript:x",
                             "C:\\Windows\\notepad.exe", "ftp://example.org", "mailto:", ""})
        EXPECT_FALSE(IsOpenableHyperLink(String::fromUtf8(link))) << link;
}

namespace {

struct HyperLinkEdit : TEditControlFixture {
    // Both units are put on the fixture's own startup list before Initialize runs it, so their
    // registrations exist by the time a test body starts.
    HyperLinkEdit()
    {
        AddvlFilterControlUtilsUnit(More);
        AddvlHyperLinkEditUnit(More);
        More.Initialize();
    }
    // This body runs before the base fixture is destroyed, so the units are finalized while the
    // form still exists.
    ~HyperLinkEdit() override { More.Finalize(); }
    TvlHyperLinkEdit* make()
    {
        // The form is the owner and frees the editor, so tests must not delete it.
        auto* edit = new TvlHyperLinkEdit(Form.get());
        edit->SetParent(Form.get());
        edit->SetBounds(10, 10, 160, 21);
        edit->LinkOpener = [this](const String& ALink) { Opened.push_back(ALink); };
        // Creates the window handle without showing the form; the event loop pass then delivers
        // what that queued.
        edit->HandleNeeded();
        QApplication::processEvents();
        return edit;
    }
    void start(TvlHyperLinkEdit* AEdit, const char* AText)
    {
        AEdit->SetEditValue(Variant(String::fromUtf8(AText)));
        // KeyDown takes the key by reference and sets it to 0 when it has handled it, hence a
        // variable and not a literal.
        uint16_t key = 13;
        AEdit->KeyDown(key, TShiftState{ssCtrl});
        EXPECT_EQ(key, 0);  // consumed
    }
    std::vector<String> Opened;
    TStartupList More;
};

}  // namespace

TEST_F(HyperLinkEdit, StartKeyOpensThePrefixedLinkThroughTheOpener)
{
    TvlHyperLinkEdit* edit = make();
    struct TCase {
        TvlHyperLinkEditUsePrefix UsePrefix;
        const char* Text;
        const char* Opened;  // nullptr: nothing opened
    };
    // Two steps decide each row: UsePrefix shapes the text, then the result must be openable.
    // "tel:5551234" keeps its scheme and is then refused. "/usr/bin/xterm" stays shut even under
    // upAlways, since a prefix in front would only give an address without a host.
    const TCase cases[] = {
        {upAlways, "docs", "http://docs"},
        {upOnlyOnExecute, "docs", "http://docs"},
        {upAlways, "https://x", "https://x"},
        {upAlways, "HTTP://x", "HTTP://x"},
        {upAlways, "mailto:a@b", "mailto:a@b"},
        {upAlways, "localhost:8080", "http://localhost:8080"},
        {upAlways, "mailto:12345", "mailto:12345"},
        {upAlways, "tel:5551234", nullptr},
        {upOnlyOnExecute, "example.com:8080/a", "http://example.com:8080/a"},
        {upAlways, "   ", nullptr},
        {upAlways, "/usr/bin/xterm", nullptr},
        {upAlways, "file:///etc/passwd", nullptr},
        {upNever, "docs", nullptr},  // no scheme: a local name, never started
        {upNever, "https://x", "https://x"},
    };
    for (const TCase& t : cases) {
        SCOPED_TRACE(t.Text);
        Opened.clear();
        edit->Properties()->SetUsePrefix(t.UsePrefix);
        start(edit, t.Text);
        if (t.Opened == nullptr) {
            EXPECT_TRUE(Opened.empty());
        } else {
            // ASSERT, not EXPECT, because the next line indexes Opened[0] and must not run on an
            // empty vector.
            ASSERT_EQ(Opened.size(), 1u);
            EXPECT_EQ(Opened[0], String::fromUtf8(t.Opened));
        }
    }
    // Another key goes on to the editor.
    Opened.clear();
    // Enter without Ctrl, so only the shift state differs from the start key.
    uint16_t key = 13;
    edit->KeyDown(key, TShiftState{});
    EXPECT_TRUE(Opened.empty());
}

TEST_F(HyperLinkEdit, ValidationStoresThePrefixOnlyWithUpAlways)
{
    TvlHyperLinkEdit* edit = make();
    for (const auto& [usePrefix, stored] : {std::pair{upAlways, "http://docs"}, std::pair{upOnlyOnExecute, "docs"},
                                            std::pair{upNever, "docs"}}) {
        edit->Properties()->SetUsePrefix(usePrefix);
        Variant value(QStringLiteral("docs"));
        String error;
        bool failed = false;
        edit->Properties()->ValidateDisplayValue(value, error, failed, edit);
        EXPECT_FALSE(failed);
        EXPECT_EQ(VarToStr(value), String::fromUtf8(stored));
    }
}

TEST_F(HyperLinkEdit, OnStartClickTakesOverFromOpening)
{
    TvlHyperLinkEdit* edit = make();
    int clicks = 0;
    edit->Properties()->OnStartClick = TNotifyEvent::FromFunction([&](TObject* Sender) {
        EXPECT_EQ(Sender, edit);
        ++clicks;
    });
    start(edit, "docs");
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(Opened.empty());

    // A repository item's handler runs too, and also keeps the link shut.
    edit->Properties()->OnStartClick = TNotifyEvent();
    TvlEditRepositoryHyperLinkItem item(nullptr);
    // Adding 10 tells the two handlers apart: 1 from the first start plus 10 gives 11, so this one
    // ran once and the removed one did not run again.
    item.Properties()->OnStartClick = TNotifyEvent::FromFunction([&](TObject*) { clicks += 10; });
    edit->SetRepositoryItem(&item);
    start(edit, "docs");
    EXPECT_EQ(clicks, 11);
    EXPECT_TRUE(Opened.empty());
    // The item lives on the stack and the editor outlives it, so it must be detached before the
    // test returns.
    edit->SetRepositoryItem(nullptr);
}

TEST_F(HyperLinkEdit, LinkColourAndUnderlineReachTheStyleAndCells)
{
    TvlHyperLinkEdit* edit = make();
    TvlHyperLinkStyle style(edit, csNormal, nullptr, false);
    EXPECT_TRUE(style.GetTextStyle().Contains(fsUnderline));
    EXPECT_EQ(style.GetTextColor(), TColor(clBlue));
    edit->Properties()->SetLinkColor(clRed);
    // The same style object reports the new colour, so it reads the editor's properties at each
    // call and keeps no copy from construction.
    EXPECT_EQ(style.GetTextColor(), TColor(clRed));
    // Without an editor there are no properties to ask, and the colour falls back to blue.
    TvlHyperLinkStyle orphan(nullptr, csNormal, nullptr, false);
    EXPECT_EQ(orphan.GetTextColor(), TColor(clBlue));

    // The standalone editor's inner edit shows the text as a link too, and
    // follows a changed link colour.
    const TFont* inner = edit->InnerEdit()->GetControl()->Font();
    EXPECT_TRUE(inner->Style().Contains(fsUnderline));
    EXPECT_EQ(inner->Color(), TColor(clRed));
    edit->Properties()->SetLinkColor(clMaroon);
    // Lets queued updates run before the font is read again. The inner pointer is kept across the
    // change, so the existing font object must be the one updated.
    QApplication::processEvents();
    EXPECT_EQ(inner->Color(), TColor(clMaroon));
    EXPECT_TRUE(inner->Style().Contains(fsUnderline));

    // A grid cell (no editor) draws underlined in the link colour, in the
    // text colour while selected.
    TvlHyperLinkEditProperties p(nullptr);
    p.SetLinkColor(clGreen);
    auto info = p.CreateViewInfo();
    // CreateViewInfo returns a more general type; the cast relies on these properties creating a
    // hyperlink view info.
    auto* vi = static_cast<TvlHyperLinkEditViewInfo*>(info.get());
    TBitmap b;
    // The bitmap only supplies a canvas whose font can be inspected; its pixels are not checked.
    b.SetSize(4, 4);
    TvlCanvas canvas(b.Canvas());
    vi->TextColor = clBlack;
    vi->PrepareCanvasFont(&canvas);
    EXPECT_TRUE(b.Canvas()->Font()->Style().Contains(fsUnderline));
    EXPECT_EQ(b.Canvas()->Font()->Color(), TColor(clGreen));
    // Selection switches the font to the view info's TextColor, set to black above.
    vi->IsSelected = true;
    vi->PrepareCanvasFont(&canvas);
    EXPECT_EQ(b.Canvas()->Font()->Color(), TColor(clBlack));
    TColor background = clDefault, text = clDefault;
    // IsSelected is still true here, yet the text colour comes back as the link colour. Starting
    // from clDefault proves that the call wrote it.
    vi->GetColorSettingsByPainter(background, text);
    EXPECT_EQ(text, TColor(clGreen));
}

TEST_F(HyperLinkEdit, RegistersTheEditorAndItsFilterHelper)
{
    // Both sides are addresses, so these checks demand the very same registered object, not an
    // equal one.
    EXPECT_EQ(FindEditPropertiesClass(QStringLiteral("TvlHyperLinkEditProperties")),
              &TvlHyperLinkEditProperties::StaticClassInfo());
    EXPECT_EQ(GetFilterEditsController()->FindHelper(&TvlHyperLinkEditProperties::StaticClassInfo()),
              TvlFilterHyperLinkEditHelper::Instance());
    EXPECT_EQ(TvlFilterHyperLinkEditHelper::Instance()->FilterEditClass(),
              &TvlHyperLinkEditProperties::StaticClassInfo());
}

TEST_F(HyperLinkEdit, ClicksStartTheLinkAsSingleClickSays)
{
    // The using declarations make the mouse methods callable from the test without overriding
    // them, so the editor's real handling runs. make() builds the plain class, which is why its
    // setup is repeated below.
    struct TClicked : TvlHyperLinkEdit {
        using TvlHyperLinkEdit::TvlHyperLinkEdit;
        using TvlCustomHyperLinkEdit::MouseDown;
        using TvlCustomHyperLinkEdit::MouseUp;
    };
    auto* edit = new TClicked(Form.get());
    edit->SetParent(Form.get());
    edit->SetBounds(10, 10, 160, 21);
    edit->LinkOpener = [this](const String& ALink) { Opened.push_back(ALink); };
    edit->HandleNeeded();
    QApplication::processEvents();
    edit->SetEditValue(Variant(QStringLiteral("example.org")));
    const TPoint inside = CenterPoint(edit->EditViewInfo()->ClientRect);

    // Without SingleClick only a double click opens.
    edit->MouseUp(mbLeft, TShiftState{}, inside.X, inside.Y);
    EXPECT_TRUE(Opened.empty());
    // A double click arrives as a mouse down carrying ssDouble, so the link opens on the press,
    // before any mouse up.
    edit->MouseDown(mbLeft, TShiftState{ssLeft, ssDouble}, inside.X, inside.Y);
    ASSERT_EQ(Opened.size(), 1u);
    EXPECT_EQ(Opened[0], QStringLiteral("http://example.org"));

    // With it a click opens, unless the click ended a selection.
    Opened.clear();
    edit->Properties()->SetSingleClick(true);
    edit->MouseUp(mbLeft, TShiftState{}, inside.X, inside.Y);
    EXPECT_EQ(Opened.size(), 1u);
    edit->SetSelStart(0);
    edit->SetSelLength(3);
    edit->MouseUp(mbLeft, TShiftState{}, inside.X, inside.Y);
    // Opened was not cleared after the plain click, so a count still at 1 means that the mouse up
    // with three characters selected added nothing.
    EXPECT_EQ(Opened.size(), 1u);
}

namespace {

// Links typed with real keys on an X server: a scheme followed by digits
// keeps its scheme when stored and opens as typed (or not at all), a host
// with a port takes the prefix.
struct HyperLinkX11 : HyperLinkEdit {
    void SetUp() override
    {
        // Skipping in SetUp keeps the test body from running where real input cannot be sent.
        if (const QString why = xpointer::Unavailable(); !why.isEmpty())
            GTEST_SKIP() << why.toStdString();
    }
    static bool Keys(const char* AKeys) { return xpointer::Xdotool({QStringLiteral("key"), QString::fromLatin1(AKeys)}); }
};

TEST_F(HyperLinkX11, TypedLinksAreStoredAndOpenedAsTheUserMeantThem)
{
    TvlHyperLinkEdit* edit = make();
    // A second control gives Tab somewhere to go; leaving the editor is what makes it store the
    // typed text.
    auto* next = new TEdit(Form.get());
    next->SetParent(Form.get());
    next->SetBounds(10, 60, 60, 21);
    Form->Show();
    QWidget* inner = edit->InnerEdit()->GetControl()->Widget();
    // Real input reaches only a window that the server has mapped, so wait for exposure and
    // placement before moving the pointer.
    ASSERT_TRUE(xpointer::WaitFor([&] { return inner->isVisible() && Form->Widget()->windowHandle()->isExposed(); }));
    ASSERT_TRUE(xpointer::WaitPlaced(Form->Widget()));
    struct Case { const char* Typed; const char* Stored; const char* Opened; };
    // Opened is what Ctrl+Enter starts while the editor has focus; Stored is the edit value after
    // Tab has left it. "tel:5551234" is stored as typed but opens nothing.
    const Case cases[] = {
        {"mailto:12345", "mailto:12345", "mailto:12345"},
        {"tel:5551234", "tel:5551234", nullptr},
        {"sip:100", "sip:100", nullptr},
        {"localhost:8080", "http://localhost:8080", "http://localhost:8080"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Typed);
        edit->SetEditValue(Variant(String()));
        ASSERT_TRUE(xpointer::MoveTo(inner->mapToGlobal(QPoint(10, inner->height() / 2))));
        // The previous round left the focus on the other control, so each round clicks back into
        // the editor.
        ASSERT_TRUE(xpointer::Click());
        ASSERT_TRUE(xpointer::WaitFor([&] { return edit->Focused(); }));
        ASSERT_TRUE(xpointer::Xdotool({QStringLiteral("type"), QString::fromLatin1(c.Typed)}));
        // Typed keys arrive asynchronously; starting the link before the whole text is there would
        // test a fragment.
        ASSERT_TRUE(xpointer::WaitFor([&] { return edit->Text() == String::fromLatin1(c.Typed); }));
        Opened.clear();
        ASSERT_TRUE(Keys("ctrl+Return"));
        // The result is ignored because the checks below judge the outcome. When a link is
        // expected, the wait ends as soon as it opens, within 2000 ms; when none is, the full 300
        // ms pass to give a wrong opening time to show up.
        xpointer::WaitFor([&] { return !Opened.empty(); }, c.Opened != nullptr ? 2000 : 300);
        if (c.Opened == nullptr) {
            EXPECT_TRUE(Opened.empty());
        } else {
            ASSERT_EQ(Opened.size(), 1u);
            EXPECT_EQ(Opened[0], String::fromLatin1(c.Opened));
        }
        ASSERT_TRUE(Keys("Tab"));
        // Once the other control has the focus the editor has been left, so its value can be
        // compared.
        ASSERT_TRUE(xpointer::WaitFor([&] { return next->Focused(); }));
        EXPECT_EQ(VarToStr(edit->EditValue()), String::fromLatin1(c.Stored));
    }
    Form->Hide();
}

}  // namespace
