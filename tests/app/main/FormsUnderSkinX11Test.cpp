// Every form of the program as a user sees it under an X server without a
// window manager, skinned and plain: each visible control lies inside the
// form's client area, the pointer reaches every button, and the settings
// dialog's OK, clicked with the real pointer, saves.
#include <QApplication>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QPointer>
#include <QTemporaryDir>
#include <QWidget>
#include <QWindow>
#include <functional>
#include <gtest/gtest.h>
#include <string>

#include "app/OptionsU.h"
#include "app/aboutU.h"
#include "app/filters_u.h"
#include "app/mainU.h"
#include "app/settingsU.h"
#include "platform/controls/Buttons.h"
#include "platform/controls/ComCtrls.h"
#include "platform/controls/Dialogs.h"
#include "platform/controls/StdCtrls.h"
#include "platform/os/Registry.h"
#include "skin/SknData.h"
#include "skin/SknForm.h"
#include "skin/SknManage.h"
#include "tests/app/main/ProgramHome.h"
#include "tests/harness/XPointer.h"
#include "tests/harness/XServerView.h"
#include "ui/controls/vlProgressBar.h"

namespace {

// Answers every dialog at once: no box of the program's start blocks a window.
class QuietDialogs : public IDialogService {
public:
    bool ExecuteOpen(TOpenDialog&) override { return false; }
    bool BrowseForFolder(const String&, String&) override { return false; }
    int MessageBox(const String&, const String&, UINT) override { return IDOK; }
    TModalResult MessageDlg(const String&, TMsgDlgType, TMsgDlgButtons) override { return mrOk; }
};

class FormsX11 : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override
    {
        if (const QString why = xpointer::Unavailable(); !why.isEmpty())
            GTEST_SKIP() << why.toStdString();
        ASSERT_TRUE(FHome.Enter());
        QDir().mkpath(FHome.path() + QStringLiteral("/Documents"));
        main = FHome.StartProgram(&FDialogs);
        if (!skinned()) {
            ASSERT_TRUE(xpointer::WaitFor([&] { return main->Widget()->windowHandle()->isExposed(); }));
            // The program's skin switched off: every window wears the
            // window system's frame (here: none).
            main->SkinData1->SetActive(false);
            ASSERT_TRUE(xpointer::WaitFor([] { return SkinManager() == nullptr || SkinManager()->Skinners().empty(); }));
        }
        // The main window stands dressed where the user sees it before a
        // test opens anything over it.
        ready(main);
    }
    void TearDown() override
    {
        FHome.EndProgram();
        main = nullptr;
    }
    bool skinned() const { return GetParam(); }

    // Shown, exposed and, with the skin, skinned to the end; where the X
    // server shows it and the topmost window at its middle, so that the
    // pointer reaches it and a picture of the screen shows it.
    void shown(TCustomForm* Form)
    {
        Form->Show();
        ready(Form);
    }
    void ready(TCustomForm* Form)
    {
        ASSERT_TRUE(xpointer::WaitFor([&] {
            if (!Form->Widget()->windowHandle() || !Form->Widget()->windowHandle()->isExposed())
                return false;
            if (!skinned())
                return true;
            const TSknForm* s = SkinManager() != nullptr ? SkinManager()->FindSkinner(Form) : nullptr;
            return s != nullptr && s->State() == 1;
        })) << Form->Name().toStdString();
        EXPECT_EQ(Form->CustomFrame(), skinned());
        ASSERT_TRUE(xpointer::WaitPlaced(Form->Widget())) << Form->Name().toStdString() << " is not where it is drawn";
        const xview::TXServer server;
        const uint32_t id = uint32_t(Form->Widget()->winId());
        const QWidget* w = Form->Widget();
        const QPoint middle = w->mapToGlobal(QPoint(w->width() / 2, w->height() / 2));
        EXPECT_TRUE(xpointer::WaitFor([&] { return server.TopmostAt(middle) == server.Frame(id).Id; }))
            << Form->Name().toStdString() << " lies beneath another window";
    }

    static bool showing(const TControl* Control, const TCustomForm* Form)
    {
        for (const TControl* c = Control; c != nullptr && c != Form; c = c->Parent())
            if (!c->Visible())
                return false;
        return true;
    }
    static bool inside(const TControl* Control, const TWinControl* Group)
    {
        for (const TControl* p = Control->Parent(); p != nullptr; p = p->Parent())
            if (p == Group)
                return true;
        return false;
    }
    static void eachControl(TWinControl* Parent, const std::function<void(TControl*)>& Fn)
    {
        for (int i = 0; i < Parent->ControlCount(); ++i) {
            TControl* c = Parent->Controls(i);
            Fn(c);
            if (auto* w = dynamic_cast<TWinControl*>(c))
                eachControl(w, Fn);
        }
    }

    // Every visible control inside the client area; the pointer reaches
    // the middle of every visible, enabled button. CutOff is a group the
    // form's height leaves out of view: its controls lie below the client
    // area, and of the group only the upper half of its caption line (above
    // its frame) may show.
    void checkForm(TCustomForm* Form, const std::string& What, TWinControl* CutOff = nullptr)
    {
        SCOPED_TRACE(What + (skinned() ? " skinned" : " plain"));
        const TPoint origin = Form->ClientToScreen(TPoint{0, 0});
        const int cw = Form->ClientWidth(), ch = Form->ClientHeight();
        // The client area is the window's, not more.
        const QRect window = Form->Widget()->geometry();
        const QPoint clientAt = Form->Widget()->mapToGlobal(QPoint(0, 0));
        EXPECT_LE(origin.X + cw, clientAt.x() + window.width());
        EXPECT_LE(origin.Y + ch, clientAt.y() + window.height());
        std::vector<TWinControl*> buttons;
        eachControl(Form, [&](TControl* c) {
            if (!showing(c, Form))
                return;
            const TPoint at = c->ClientToScreen(TPoint{0, 0});
            const int x = at.X - origin.X, y = at.Y - origin.Y;
            if (c == CutOff) {
                EXPECT_LE(ch - y, 5) << c->Name().toStdString() << " shows its frame at " << y;
                return;
            }
            if (CutOff != nullptr && inside(c, CutOff)) {
                EXPECT_GE(y, ch) << c->Name().toStdString() << " shows at " << y;
                return;
            }
            EXPECT_TRUE(x >= 0 && y >= 0 && x + c->Width() <= cw && y + c->Height() <= ch)
                << c->Name().toStdString() << " at " << x << "," << y << " " << c->Width() << "x" << c->Height()
                << " in a client of " << cw << "x" << ch;
            if (auto* b = dynamic_cast<TWinControl*>(c);
                b != nullptr && c->Enabled() && (dynamic_cast<TButton*>(c) || dynamic_cast<TBitBtn*>(c)))
                buttons.push_back(b);
        });
        for (TWinControl* b : buttons) {
            const QPoint middle = b->Widget()->mapToGlobal(QPoint(b->Width() / 2, b->Height() / 2));
            ASSERT_TRUE(xpointer::MoveTo(middle));
            EXPECT_TRUE(xpointer::WaitFor([&] { return b->Widget()->underMouse(); }))
                << b->Name().toStdString() << " is not under the pointer at its middle";
        }
    }
    // A real click in the middle of a control (at X from its left when given).
    static void click(TControl* Control, int X = -1)
    {
        const TPoint at = Control->ClientToScreen(TPoint{X >= 0 ? X : Control->Width() / 2, Control->Height() / 2});
        ASSERT_TRUE(xpointer::MoveTo(QPoint(at.X, at.Y)));
        ASSERT_TRUE(xpointer::Click());
    }

    TfrmMain* main = nullptr;

private:
    QuietDialogs FDialogs;
    TProgramHome FHome;
};

}  // namespace

TEST_P(FormsX11, EveryFormShowsItsControlsWholeAndItsButtonsReachable)
{
    shown(main);
    checkForm(main, "main window");

    {
        TfrmOption options(main, main->FFEncoder->Decoder());
        shown(&options);
        EXPECT_EQ(options.ClientWidth(), 730);
        EXPECT_EQ(options.ClientHeight(), 318 - 25);  // the short form: no advanced group
        checkForm(&options, "output options, short", options.GroupBox2);
        click(options.btnAdv);
        // Down to the advanced group's bottom (464) and a margin.
        ASSERT_TRUE(xpointer::WaitFor([&] { return options.ClientHeight() == 472; }));
        checkForm(&options, "output options, long");
    }
    {
        TfrmFilters filters(main);
        shown(&filters);
        EXPECT_EQ(filters.ClientWidth(), 347);
        EXPECT_EQ(filters.ClientHeight(), 349);
        checkForm(&filters, "filters");
    }
    TfrmSettings* settings = main->frmSettings;
    shown(settings);
    EXPECT_EQ(settings->ClientWidth(), 362);
    EXPECT_EQ(settings->ClientHeight(), 284);
    for (TTabSheet* page : {settings->tsProgram, settings->tsLogLevel, settings->tsThreadPriority}) {
        settings->PageControl1->SetActivePage(page);
        checkForm(settings, "settings, page " + page->Caption().toStdString());
    }
    settings->Hide();

    auto* about = new TfrmAbout(main);  // frees itself when closed
    about->AfterConstruction();
    shown(about);
    EXPECT_EQ(about->ClientWidth(), 439);
    EXPECT_EQ(about->ClientHeight(), 205);
    checkForm(about, "about");
    about->Close();
}

TEST_P(FormsX11, TheSettingsDialogsOkClickedWithThePointerSaves)
{
    TfrmSettings* settings = main->frmSettings;
    shown(settings);
    settings->PageControl1->SetActivePage(settings->tsProgram);
    const bool before = settings->OverwriteFiles->Checked();
    click(settings->OverwriteFiles, 7);  // on its box
    ASSERT_TRUE(xpointer::WaitFor([&] { return settings->OverwriteFiles->Checked() != before; }));
    click(settings->bOk);
    ASSERT_TRUE(xpointer::WaitFor([&] { return settings->Applied().OverwriteFiles != before; }));

    // What a later start of the program reads back.
    TfrmSettings again(nullptr, main->KitAppRegistryStorage1);
    again.RestoreSettings();
    EXPECT_EQ(again.OverwriteFiles->Checked(), !before);
}

// The settings dialog's groups, as the screen shows them: the frame's
// right line runs unbroken from below the caption to the bottom corner,
// whatever the group holds (radio buttons laid over the line used to cut
// it into dashes).
TEST_P(FormsX11, TheSettingsGroupsFramesRunUnbroken)
{
    TfrmSettings* settings = main->frmSettings;
    shown(settings);
    const std::pair<TTabSheet*, TWinControl*> groups[] = {{settings->tsProgram, settings->GroupBox1},
                                                          {settings->tsLogLevel, settings->LogLevel},
                                                          {settings->tsThreadPriority, settings->ThreadPriority}};
    for (const auto& [page, group] : groups) {
        SCOPED_TRACE(group->Name().toStdString() + (skinned() ? " skinned" : " plain"));
        settings->PageControl1->SetActivePage(page);
        ASSERT_TRUE(xpointer::Drain());  // the page drawn
        const TPoint at = group->ClientToScreen(TPoint{0, 0});
        const int w = group->Width(), h = group->Height();
        const QImage shot =
            QGuiApplication::primaryScreen()->grabWindow(0, at.X, at.Y, w, h).toImage().convertToFormat(QImage::Format_RGB32);
        ASSERT_EQ(shot.width(), w);
        // The frame's line is the darkest of the last three columns at
        // mid-height; the group's face lies further in.
        int line = -1;
        for (int x = w - 3; x < w; ++x)
            if (line < 0 || qGray(shot.pixel(x, h / 2)) < qGray(shot.pixel(line, h / 2)))
                line = x;
        const QRgb frame = shot.pixel(line, h / 2);
        ASSERT_NE(frame, shot.pixel(w - 8, h / 2)) << "no frame line at the right";
        int gaps = 0;
        for (int y = 16; y < h - 6; ++y)
            if (shot.pixel(line, y) != frame)
                ++gaps;
        EXPECT_EQ(gaps, 0) << "column " << line << " of " << w;
    }
}

INSTANTIATE_TEST_SUITE_P(SkinnedAndPlain, FormsX11, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Skinned" : "Plain"; });

