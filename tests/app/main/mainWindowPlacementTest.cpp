// The converter's windows under an X server without a window manager (the
// xvfb test of this folder; skipped elsewhere): every dialog opens centred on
// the main window wherever that stands, the main window comes back at the
// size the user gave it, the popup menus show their whole texts, the header
// drags the window, and the tool bar's second row holds Preview, Help and Exit.
#include "app/mainU.h"

#include <QApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QFile>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QUrl>
#include <QWindow>
#include <functional>
#include <gtest/gtest.h>

#include "app/OptionsU.h"
#include "app/aboutU.h"
#include "app/filters_u.h"
#include "app/settingsU.h"
#include "platform/os/Registry.h"
#include "skin/SknForm.h"
#include "skin/SknManage.h"
#include "tests/app/main/ProgramHome.h"
#include "tests/harness/Fixtures.h"
#include "tests/harness/XPointer.h"
#include "ui/controls/vlProgressBar.h"

namespace {

// A fresh home with an empty registry; the main window made and shown as
// the program does, again at each restart.
class MainWindowPlacementX11 : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (const QString why = xpointer::Unavailable(); !why.isEmpty())
            GTEST_SKIP() << why.toStdString();
        ASSERT_TRUE(FHome.Enter());
        start();
    }
    void TearDown() override { finish(); }
    void start()
    {
        main = FHome.StartProgram();
        ASSERT_TRUE(shown(main));
    }
    void finish()
    {
        FHome.EndProgram();
        main = nullptr;
    }
    // On screen with its skin's frame.
    static bool shown(TCustomForm* Form)
    {
        return xpointer::WaitFor([&] {
            const TSknForm* skinner = SkinManager() != nullptr ? SkinManager()->FindSkinner(Form) : nullptr;
            return skinner != nullptr && skinner->State() == 1 && Form->Widget()->windowHandle() != nullptr
                   && Form->Widget()->windowHandle()->isExposed();
        });
    }
    // Where the window really is on the X server.
    static QRect onScreen(TCustomForm* Form) { return Form->Widget()->geometry(); }
    void expectCentred(TCustomForm* Dialog)
    {
        SCOPED_TRACE(Dialog->Name().toStdString());
        ASSERT_TRUE(shown(Dialog));
        // A form is placed again when its skin's frame arrives, which a busy
        // machine may deliver after the first showing: wait for where it settles.
        xpointer::WaitFor([&] {
            const QPoint delta = onScreen(main).center() - onScreen(Dialog).center();
            return std::abs(delta.x()) <= 1 && std::abs(delta.y()) <= 1;
        });
        const QRect m = onScreen(main), d = onScreen(Dialog);
        EXPECT_NE(d.topLeft(), QPoint(0, 0));
        EXPECT_LE(std::abs(m.center().x() - d.center().x()), 1) << d.x() << "," << d.y() << " in " << m.x() << "," << m.y();
        EXPECT_LE(std::abs(m.center().y() - d.center().y()), 1) << d.x() << "," << d.y() << " in " << m.x() << "," << m.y();
        ++centred;
    }
    // Runs Check on the first modal form of class T once it is up.
    template <class T>
    void whenModal(std::function<void(T*)> Check)
    {
        auto* timer = new QTimer(&FTimers);
        QObject::connect(timer, &QTimer::timeout, [timer, Check] {
            for (int i = 0; i < Screen->FormCount(); ++i)
                if (auto* form = dynamic_cast<T*>(Screen->Forms(i)); form != nullptr && form->Modal()
                                                                      && form->ModalResult() == mrNone) {
                    timer->stop();
                    Check(form);
                    return;
                }
        });
        timer->start(20);
    }
    // The drop of a clip from a file manager on the list.
    void dropClip()
    {
        const QString clip = FHome.path() + QStringLiteral("/clip.avi");
        QFile::remove(clip);
        ASSERT_TRUE(QFile::copy(QString::fromStdString(vorlane::test::FixturePath("mpeg4_mp3.avi")), clip));
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(clip)});
        QWidget* target = main->lvFiles->Widget();
        QDragEnterEvent enter(QPoint(60, 60), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &enter);
        QDropEvent dropped(QPointF(60, 60), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &dropped);
    }
    static QPoint screenPoint(TControl* Control, QPoint At)
    {
        const TPoint p = Control->ClientToScreen({At.x(), At.y()});
        return QPoint(p.X, p.Y);
    }
    // The help menu opens from the arrow of "Help & Settings", by the pointer.
    bool clickHelpArrow() const
    {
        const TRect help = main->bHelp->BoundsRect();
        return xpointer::MoveTo(screenPoint(main->ToolBar1, QPoint(help.Right - 6, help.Top + help.Height() / 2))) &&
               xpointer::Click();
    }
    // "&About" chosen from the help menu by its key.
    bool chooseAboutFromHelpMenu() const
    {
        return clickHelpArrow() && xpointer::WaitFor([] { return QApplication::activePopupWidget() != nullptr; }) &&
               xpointer::Xdotool({QStringLiteral("key"), QStringLiteral("a")});
    }

    TProgramHome FHome;
    QObject FTimers;
    TfrmMain* main = nullptr;
    int centred = 0;
};

TEST_F(MainWindowPlacementX11, EveryDialogOpensCentredOnTheMainWindow)
{
    main->SetBounds(180, 130, main->Width(), main->Height());
    settle();
    ASSERT_EQ(onScreen(main).topLeft(), QPoint(180, 130));

    whenModal<TfrmSettings>([this](TfrmSettings* f) {
        expectCentred(f);
        f->Close();
    });
    main->Settings1->Click();
    whenModal<TfrmAbout>([this](TfrmAbout* f) {
        expectCentred(f);
        // Its text opens at the top.
        auto* memo = qobject_cast<QPlainTextEdit*>(f->Memo1->Widget());
        ASSERT_NE(memo, nullptr);
        EXPECT_EQ(memo->verticalScrollBar()->value(), 0) << memo->textCursor().position();
        f->Close();
    });
    main->About1->Click();
    // The options dialog of a dropped clip, and from it the filters dialog.
    whenModal<TfrmOption>([this](TfrmOption* f) {
        expectCentred(f);
        whenModal<TfrmFilters>([this](TfrmFilters* filters) {
            expectCentred(filters);
            filters->btnCancel->Click();
        });
        f->btnFilters->Click();
        f->btnCancel->Click();
    });
    dropClip();
    EXPECT_EQ(centred, 4);
}

TEST_F(MainWindowPlacementX11, TheMainWindowComesBackAtTheSizeTheUserGaveIt)
{
    const TRect first = main->BoundsRect();
    main->SetBounds(90, 70, first.Width() + 130, first.Height() + 90);
    settle();
    const TRect chosen = main->BoundsRect();
    finish();
    start();
    settle();
    EXPECT_EQ(main->Width(), chosen.Width());
    EXPECT_EQ(main->Height(), chosen.Height());
    EXPECT_EQ(main->Left(), chosen.Left);
    EXPECT_EQ(main->Top(), chosen.Top);
    EXPECT_EQ(onScreen(main).size(), QSize(chosen.Width(), chosen.Height()));
}

TEST_F(MainWindowPlacementX11, PopupMenusShowTheirWholeTexts)
{
    TSknForm* skinner = SkinManager()->FindSkinner(main);
    ASSERT_NE(skinner, nullptr);
    // Each item drawn with room to spare puts no ink beyond its place in
    // the menu on screen.
    const auto checkOpenMenu = [&](TPopupMenu* Menu) {
        SCOPED_TRACE(Menu->Name().toStdString());
        QMenu* shown = nullptr;
        ASSERT_TRUE(xpointer::WaitFor([&] {
            shown = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            return shown != nullptr && shown->isVisible();
        }));
        int texts = 0;
        for (int i = 0; i < Menu->Items()->Count(); ++i) {
            TMenuItem* item = Menu->Items()->Items(i);
            if (item->IsLine())
                continue;
            SCOPED_TRACE(item->Caption().toStdString());
            const QRect place = shown->actionGeometry(item->Action());
            ASSERT_GT(place.width(), 0);
            const TColor sentinel = TColor(0xFF00FF);
            TBitmap wide;
            wide.SetSize(place.width() + 200, place.height());
            wide.Canvas()->Brush()->SetColor(sentinel);
            wide.Canvas()->FillRect(TRect{0, 0, wide.Width(), wide.Height()});
            TFont menuFont;
            wide.Canvas()->Font()->Assign(&menuFont);
            DrawMenuItem(skinner, item, wide.Canvas(), false, TRect{0, 0, wide.Width(), wide.Height()});
            const QImage image = wide.Image();
            int right = -1;
            for (int x = 0; x < image.width(); ++x)
                for (int y = 0; y < image.height(); ++y)
                    if ((image.pixel(x, y) & 0xFFFFFF) != 0xFF00FF)
                        right = x;
            EXPECT_GT(right, 20);  // it drew its text
            EXPECT_LT(right, place.width() - 1);
            ++texts;
        }
        EXPECT_GT(texts, 4);
        ASSERT_TRUE(xpointer::Xdotool({QStringLiteral("key"), QStringLiteral("Escape")}));
        EXPECT_TRUE(xpointer::WaitFor([] { return QApplication::activePopupWidget() == nullptr; }));
    };

    // The list's menu by a right click on the list; "Add Video" is its default.
    EXPECT_TRUE(main->mnuAdd->Default());
    ASSERT_TRUE(xpointer::MoveTo(screenPoint(main->lvFiles, QPoint(100, 80))));
    ASSERT_TRUE(xpointer::Xdotool({QStringLiteral("click"), QStringLiteral("3")}));
    checkOpenMenu(main->PopupMenu1);
    ASSERT_TRUE(clickHelpArrow());
    checkOpenMenu(main->PopupMenu2);
}

TEST_F(MainWindowPlacementX11, TheHeaderDragsTheWindowAndItsBandStretches)
{
    // A press on any of the header's pictures drags the window.
    for (TImage* picture : {main->Image1, main->Image2, main->Image3}) {
        SCOPED_TRACE(picture->Name().toStdString());
        const TRect start = main->BoundsRect();
        const QPoint from = screenPoint(main->Panel1, QPoint(picture->Left() + picture->Width() / 2, 30));
        ASSERT_TRUE(xpointer::MoveTo(from));
        ASSERT_TRUE(xpointer::Press());
        ASSERT_TRUE(xpointer::MoveTo(from + QPoint(15, 10)));
        ASSERT_TRUE(xpointer::MoveTo(from + QPoint(30, 20)));
        ASSERT_TRUE(xpointer::Release());
        EXPECT_TRUE(xpointer::WaitFor([&] { return main->Left() == start.Left + 30 && main->Top() == start.Top + 20; }))
            << main->Left() << "," << main->Top();
    }
    // Widened, the band stretches to the right picture, which keeps to the edge.
    main->SetWidth(main->Width() + 200);
    settle();
    EXPECT_EQ(main->Panel1->Width(), main->ClientWidth());
    EXPECT_EQ(main->Image3->Left() + main->Image3->Width(), main->Panel1->Width());
    EXPECT_EQ(main->Image2->Left() + main->Image2->Width(), main->Image3->Left());
    EXPECT_EQ(main->Image1->Width(), 57);
}

TEST_F(MainWindowPlacementX11, TheToolBarHasASecondRowAndTheListStaysInViewAtTheSmallestHeight)
{
    const int second = main->bPreview->Top();
    EXPECT_GT(second, main->bAdd->Top());
    for (TToolButton* b : {main->bAdd, main->bRemove, main->bRemoveAll, main->bStart, main->bStop, main->bPause})
        EXPECT_EQ(b->Top(), main->bAdd->Top()) << b->Name().toStdString();
    for (TToolButton* b : {main->bHelp, main->bExit})
        EXPECT_EQ(b->Top(), second) << b->Name().toStdString();
    EXPECT_EQ(main->bPreview->Left(), 0);
    EXPECT_GE(main->ToolBar1->Height(), second + main->bPreview->Height());

    // At the smallest height, with the log shown, the list keeps its header
    // and two rows in view.
    for (const bool log : {false, true}) {
        SCOPED_TRACE(log);
        if (main->ShowLog1->Checked() != log)
            main->ShowLog1->Click();
        settle();
        main->SetBounds(main->Left(), main->Top(), main->Width(), 100);
        settle();
        EXPECT_GE(main->Height(), 400);
        EXPECT_GE(main->lvFiles->Height(), 24 + 2 * 24);
        EXPECT_EQ(onScreen(main).height(), main->Height());
    }
}

// Keys as the user types them: a menu item's accelerator letter chooses it,
// and Enter confirms a dialog with a default button.
TEST_F(MainWindowPlacementX11, AcceleratorsAndEnterWork)
{
    bool aboutOpened = false;
    whenModal<TfrmAbout>([&](TfrmAbout* f) {
        aboutOpened = true;
        f->Close();
    });
    ASSERT_TRUE(chooseAboutFromHelpMenu());
    EXPECT_TRUE(xpointer::WaitFor([&] { return aboutOpened && main->AboutBox == nullptr; }));

    bool confirmed = false;
    whenModal<TfrmOption>([&](TfrmOption* f) {
        ASSERT_TRUE(shown(f));
        ASSERT_TRUE(xpointer::Xdotool({QStringLiteral("key"), QStringLiteral("Return")}));
        confirmed = xpointer::WaitFor([&] { return f->ModalResult() == mrOk; });
        if (!confirmed)
            f->btnCancel->Click();
    });
    dropClip();
    EXPECT_TRUE(confirmed);
    EXPECT_EQ(main->lvFilesTableView1->DataController()->GetRecordCount(), 1);
}

// The main window's skinned caption is drawn active again once a dialog
// it opened has closed, as it was before: the user is back in it.
TEST_F(MainWindowPlacementX11, TheCaptionIsActiveAgainAfterADialogCloses)
{
    TSknForm* skinner = SkinManager()->FindSkinner(main);
    ASSERT_NE(skinner, nullptr);
    ASSERT_TRUE(xpointer::MoveTo(screenPoint(main->lvFiles, QPoint(100, 80))));
    ASSERT_TRUE(xpointer::Click());
    ASSERT_TRUE(xpointer::WaitFor([&] { return skinner->Active(); }));

    bool dialogActive = false;
    whenModal<TfrmAbout>([&](TfrmAbout* f) {
        dialogActive = xpointer::WaitFor([&] { return !skinner->Active(); });
        ASSERT_TRUE(shown(f));
        ASSERT_TRUE(xpointer::Xdotool({QStringLiteral("key"), QStringLiteral("Escape")}));
        if (!xpointer::WaitFor([&] { return f->ModalResult() != mrNone; }))
            f->Close();
    });
    ASSERT_TRUE(chooseAboutFromHelpMenu());
    ASSERT_TRUE(xpointer::WaitFor([&] { return main->AboutBox == nullptr && QApplication::activeModalWidget() == nullptr; }));
    EXPECT_TRUE(dialogActive);  // the main window's caption went inactive meanwhile
    EXPECT_TRUE(xpointer::WaitFor([&] { return skinner->Active(); }));
    EXPECT_EQ(QApplication::activeWindow(), main->Widget());
}

// Tab walks the filters dialog's controls in their order, skipping the
// disabled ones, and the control with the focus looks it.
TEST_F(MainWindowPlacementX11, TabWalksTheControlsAndTheFocusShows)
{
    QStringList walked;
    bool focusShown = false;
    whenModal<TfrmFilters>([&](TfrmFilters* f) {
        if (!shown(f)) {
            f->Close();
            return;
        }
        f->chkBrightness->SetFocus();
        ASSERT_TRUE(xpointer::WaitFor([&] { return f->chkBrightness->Focused(); }));
        const QImage focused = f->chkBrightness->Widget()->grab().toImage();
        for (int i = 0; i < 6; ++i) {
            QWidget* before = QApplication::focusWidget();
            ASSERT_TRUE(xpointer::Xdotool({QStringLiteral("key"), QStringLiteral("Tab")}));
            xpointer::WaitFor([&] { return QApplication::focusWidget() != before; });
            QWidget* now = QApplication::focusWidget();
            // The toolkit's inner widget of a control answers for the control.
            while (now != nullptr && now->objectName().isEmpty())
                now = now->parentWidget();
            walked << (now != nullptr ? now->objectName() : QStringLiteral("?"));
        }
        settle();
        focusShown = f->chkBrightness->Widget()->grab().toImage() != focused;
        f->btnCancel->Click();
    });
    TfrmFilters filters(main);
    filters.ShowModal();
    EXPECT_EQ(walked, (QStringList{"chkContrast", "chkSaturation", "cboFlip", "cboRotate", "btnOk", "btnCancel"}));
    EXPECT_TRUE(focusShown);
}

}  // namespace
