// The program under a window manager (openbox, as on a user's desktop; the
// test's ctest entry starts it): started again and again, every window maps
// at once, at its client size with the skin's frame around it, centred on its
// owner and inside the work area, also while four conversions run; the
// preview windows keep their caption on the screen and every control the
// run leaves enabled in view. Everything is read from the X server, and the forms are closed with
// the real pointer.
#include <QApplication>
#include <QCursor>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QGuiApplication>
#include <QImage>
#include <QMessageBox>
#include <QPixmap>
#include <QPointer>
#include <QScreen>
#include <QStandardPaths>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <utility>

#include "app/OptionsU.h"
#include "app/aboutU.h"
#include "app/filters_u.h"
#include "app/mainU.h"
#include "app/settingsU.h"
#include "engine/preview/PreviewForm.h"
#include "platform/controls/Buttons.h"
#include "platform/controls/Dialogs.h"
#include "platform/controls/StdCtrls.h"
#include "platform/controls/ToolkitWidget.h"
#include "skin/SknData.h"
#include "skin/SknForm.h"
#include "skin/SknManage.h"
#include "tests/app/main/AnsweringDialogs.h"
#include "tests/app/main/CaptionDrag.h"
#include "tests/app/main/ProgramHome.h"
#include "tests/harness/Fixtures.h"
#include "tests/harness/RunTool.h"
#include "tests/harness/XPointer.h"
#include "tests/harness/XServerView.h"

namespace {

// How often the program starts and each form opens: 30, or the number in
// VORLANE_WM_ROUNDS (to try a fix quickly by hand).
int rounds()
{
    bool ok = false;
    const int n = qEnvironmentVariableIntValue("VORLANE_WM_ROUNDS", &ok);
    return ok && n > 0 ? n : 30;
}

class WindowManagerX11 : public ::testing::Test {
protected:
    // Tests of a fixture made with NeedsManager false run without a window
    // manager too.
    explicit WindowManagerX11(bool NeedsManager = true) : FNeedsManager(NeedsManager) {}
    void SetUp() override
    {
        if (const QString why = xpointer::Unavailable(); !why.isEmpty())
            GTEST_SKIP() << why.toStdString();
        ASSERT_EQ(X.Unavailable().toStdString(), "");
        if (FNeedsManager) {
            ASSERT_TRUE(X.WindowManagerRunning()) << "these tests run under a window manager";
        }
        ASSERT_TRUE(FHome.Enter());
        QDir().mkpath(FHome.path() + QStringLiteral("/Documents"));
        QDir().mkpath(FHome.path() + QStringLiteral("/in"));
        for (int i = 0; i < 4; ++i) {
            const QString path = FHome.path() + QStringLiteral("/in/clip%1.avi").arg(i);
            ASSERT_TRUE(QFile::copy(QString::fromStdString(vorlane::test::FixturePath("mpeg4_mp3.avi")), path));
            clips << path;
        }
        InstallPreviewForm([] {
            const auto* main = dynamic_cast<const TfrmMain*>(Application->MainForm());
            return main != nullptr ? main->PreviewKeepClear() : std::vector<TKeepClear>();
        });
    }
    void TearDown() override
    {
        FHome.EndProgram();
        main = nullptr;
        InstallPreviewForm();
    }

    static uint32_t windowId(TCustomForm* Form) { return uint32_t(Form->Widget()->winId()); }
    // A preview as a run's first picture opens it, showing a plain one.
    static std::unique_ptr<IPreviewWindow> shownPreview()
    {
        std::unique_ptr<IPreviewWindow> window = PreviewWindowFactory()([] {});
        QImage picture(320, 240, QImage::Format_RGB32);
        picture.fill(qRgb(40, 160, 90));
        if (window != nullptr)
            window->PaintFrame(picture, 1, 40000);
        return window;
    }

    // The skin's frame around a client of Client.
    static QSize framed(TCustomForm* Form, QSize Client)
    {
        const TSknForm* s = SkinManager() != nullptr ? SkinManager()->FindSkinner(Form) : nullptr;
        EXPECT_NE(s, nullptr) << Form->Name().toStdString() << " is not skinned";
        if (s == nullptr)
            return Client;
        return Client + QSize(s->LeftWidth() + s->RightWidth(), s->TopHeight() + s->BottomHeight() + s->MenuHeight());
    }
    // Where Size is centred on Owner, moved inside the work area.
    QPoint centredOn(const QRect& Owner, QSize Size) const
    {
        const QRect work = X.WorkArea();
        const int x = Owner.x() + (Owner.width() - Size.width()) / 2;
        const int y = Owner.y() + (Owner.height() - Size.height()) / 2;
        return QPoint(std::clamp(x, work.left(), std::max(work.left(), work.right() + 1 - Size.width())),
                      std::clamp(y, work.top(), std::max(work.top(), work.bottom() + 1 - Size.height())));
    }

    // The form's window as the X server shows it once it is viewable at
    // Size (and at At, when given), or as it was when the time ran out.
    xview::TWindow mapped(TCustomForm* Form, QSize Size, std::optional<QPoint> At = std::nullopt) const
    {
        xview::TWindow seen;
        xpointer::WaitFor(
            [&] {
                seen = X.Window(windowId(Form));
                return seen.Viewable && seen.Area.size() == Size && (!At || seen.Area.topLeft() == *At);
            });
        return seen;
    }
    // Mapped at its client size plus the skin's frame, inside the work area,
    // centred on the main window (moved inside the work area).
    // A form that grows while it is open (Centred false) keeps its place
    // unless it would reach past the work area.
    void expectPlaced(TCustomForm* Form, QSize Client, const std::string& What, bool Centred = true)
    {
        SCOPED_TRACE(What);
        const QSize size = framed(Form, Client);
        const QRect owner = X.Window(windowId(main)).Area;
        const std::optional<QPoint> at = Centred ? std::optional(centredOn(owner, size)) : std::nullopt;
        const xview::TWindow w = mapped(Form, size, at);
        ASSERT_TRUE(w.Viewable) << What << " is not mapped";
        EXPECT_EQ(w.Area.size(), size) << What << " client " << Client.width() << "x" << Client.height();
        if (at) {
            EXPECT_EQ(w.Area.topLeft(), *at) << What << " at " << w.Area.x() << "," << w.Area.y() << " main at "
                                             << owner.x() << "," << owner.y() << " " << owner.width() << "x"
                                             << owner.height();
        }
        expectInside(w.Area, What);
        ++placed;
    }
    void expectInside(const QRect& Area, const std::string& What) const
    {
        const QRect work = X.WorkArea();
        EXPECT_TRUE(work.contains(Area)) << What << " at " << Area.x() << "," << Area.y() << " " << Area.width() << "x"
                                         << Area.height() << " in a work area of " << work.width() << "x"
                                         << work.height();
    }
    // The real pointer's click in the middle of a control, placed in its
    // window where the X server shows that window now (the toolkit hears of
    // a window manager's move a moment later), once the window shows there:
    // a dialog closed just before over it (Filters over Output Options)
    // stands there until the manager has taken its frame away, and a click
    // on that frame reaches no window of the program.
    bool clickOn(TControl* Control) const
    {
        TCustomForm* form = GetParentForm(Control);
        if (form == nullptr)
            return false;
        const TPoint at = Control->ClientToScreen(TPoint{Control->Width() / 2, Control->Height() / 2});
        const QPoint origin = form->Widget()->mapToGlobal(QPoint(0, 0));
        const QPoint inWindow = QPoint(at.X, at.Y) - origin;
        const uint32_t id = windowId(form);
        const QPoint point = X.Window(id).Area.topLeft() + inWindow;
        const testing::AssertionResult shown = ShowsAt(X, id, point);
        EXPECT_TRUE(shown);
        return shown && xpointer::MoveTo(point) && xpointer::Click();
    }
    // Runs Check on the first modal form of class T once it is up.
    template <class T>
    void whenModal(std::function<void(T*)> Check)
    {
        auto* timer = new QTimer(&FTimers);
        QObject::connect(timer, &QTimer::timeout, [timer, Check] {
            for (int i = 0; i < Screen->FormCount(); ++i)
                if (auto* form = dynamic_cast<T*>(Screen->Forms(i));
                    form != nullptr && form->Modal() && form->ModalResult() == mrNone) {
                    timer->stop();
                    timer->deleteLater();
                    Check(form);
                    return;
                }
        });
        timer->start(10);
    }
    // Opens a modal form by Open (a click of the real pointer), checks it in
    // Check and waits until it closed again.
    template <class T>
    void modal(const std::function<void()>& Open, std::function<void(T*)> Check, const std::string& What)
    {
        bool done = false;
        whenModal<T>([&done, Check, What](T* form) {
            Check(form);
            done = true;
            // A button the pointer did not reach (another window over it)
            // would leave the form's loop running, and the test with it.
            if (!xpointer::WaitFor([form] { return form->ModalResult() != mrNone; })) {
                ADD_FAILURE() << What << " was not closed by the pointer";
                form->SetModalResult(mrCancel);
            }
        });
        Open();
        EXPECT_TRUE(xpointer::WaitFor(
            [&] {
                if (!done)
                    return false;
                for (int i = 0; i < Screen->FormCount(); ++i)
                    if (auto* form = dynamic_cast<T*>(Screen->Forms(i)); form != nullptr && form->Modal())
                        return false;
                return true;
            },
            20000))
            << What << " did not open or close";
    }

    // Starts the program; its window maps at its client size plus the frame,
    // inside the work area (centred on the screen the first time).
    void startProgram(bool First)
    {
        main = FHome.StartProgram(&dialogs);
        const QSize size = framed(main, QSize(812, 575));
        const xview::TWindow w = mapped(main, size);
        ASSERT_TRUE(w.Viewable) << "the main window is not mapped";
        EXPECT_EQ(w.Area.size(), size) << "main window of " << main->Width() << "x" << main->Height() << ", client "
                                       << main->ClientWidth() << "x" << main->ClientHeight();
        expectInside(w.Area, "main window");
        if (First) {
            // Centred on the screen, and inside the work area (a window
            // manager's bar may take part of the screen).
            EXPECT_EQ(w.Area.topLeft(), centredOn(QGuiApplication::primaryScreen()->geometry(), size));
        }
        EXPECT_TRUE(xpointer::Drain());
    }

    // Settings and About, each closed with its OK by the pointer.
    void openSettingsAndAbout()
    {
        modal<TfrmSettings>([this] { main->Settings1->Click(); },
                            [this](TfrmSettings* f) {
                                expectPlaced(f, QSize(362, 284), "settings");
                                EXPECT_TRUE(clickOn(f->bOk));
                            },
                            "settings");
        modal<TfrmAbout>([this] { main->About1->Click(); },
                         [this](TfrmAbout* f) {
                             expectPlaced(f, QSize(439, 205), "about");
                             EXPECT_TRUE(clickOn(f->btnOk));
                         },
                         "about");
    }
    // Add Video: the options dialog, short and long, and the filters dialog
    // from it; closed with OK (the clips become jobs) or Cancel.
    void openOptionsAndFilters(const QStringList& Files, bool Ok)
    {
        dialogs.OpenFiles = Files;
        modal<TfrmOption>([this] { EXPECT_TRUE(clickOn(main->bAdd)); },
                          [&](TfrmOption* f) {
                              expectPlaced(f, QSize(730, 318 - 25), "output options");
                              EXPECT_TRUE(clickOn(f->btnAdv));
                              expectPlaced(f, QSize(730, 472), "output options, advanced", false);
                              // The filters' button is in the advanced part.
                              modal<TfrmFilters>([this, f] { EXPECT_TRUE(clickOn(f->btnFilters)); },
                                                 [this](TfrmFilters* filters) {
                                                     expectPlaced(filters, QSize(347, 349), "filters");
                                                     EXPECT_TRUE(clickOn(filters->btnCancel));
                                                 },
                                                 "filters");
                              EXPECT_TRUE(clickOn(f->btnAdv));
                              expectPlaced(f, QSize(730, 318 - 25), "output options, short again", false);
                              EXPECT_TRUE(clickOn(Ok ? f->btnOk : f->btnCancel));
                          },
                          "output options");
    }

    // A plain form of the given size, centred on the screen; with
    // StayOnTop, a tool window that stays above the ordinary ones, as a
    // conversion's preview does.
    template <class T = TForm>
    static std::unique_ptr<T> centredForm(int Width, int Height, bool StayOnTop = false)
    {
        auto form = std::make_unique<T>(nullptr);
        if (StayOnTop) {
            form->SetFormStyle(fsStayOnTop);
            form->SetBorderStyle(bsToolWindow);
        }
        form->SetPosition(poScreenCenter);
        form->SetBounds(0, 0, Width, Height);
        return form;
    }
    // An OK button in the middle of Form, which closes it with mrOk.
    static TButton* okButton(TForm* Form)
    {
        auto* ok = new TButton(Form);  // owned by the form
        ok->SetParent(Form);
        ok->SetBounds(100, 80, 100, 30);
        ok->SetModalResult(mrOk);
        return ok;
    }

    // Four long clips added through Add Video, converted on four threads
    // with the preview asked for, and held by Pause once every preview shows
    // a picture (the run then outlasts the checks however fast the machine
    // converts); the previews, in the order they show. With Shapes, the
    // long clips are of three shapes (4:3, 16:9, upright 3:4) and come after
    // two short ones, which end before the user asks for the previews.
    QList<TPreviewForm*> fourPreviewsHeld(bool Shapes = false)
    {
        const QStringList longs = Shapes ? QStringList{QStringLiteral("long640.avi"), QStringLiteral("long640x360.avi"),
                                                       QStringLiteral("long360x480.avi"), QStringLiteral("long640.avi")}
                                         : QStringList(4, QStringLiteral("long640.avi"));
        QStringList clips;
        if (Shapes) {
            for (const char* fixture : {"mpeg4_mp3.avi", "h264_aac.mp4"})
                clips << QString::fromStdString(vorlane::test::FixturePath(fixture));
        }
        const QStringList ending = clips;
        for (int i = 0; i < 4; ++i) {
            const QString path = FHome.path() + QStringLiteral("/in/long%1-%2").arg(i).arg(longs[i]);
            if (!QFile::exists(path)) {
                EXPECT_TRUE(QFile::copy(QString::fromStdString(vorlane::test::FixturePath(longs[i].toStdString())), path));
            }
            clips << path;
        }
        openOptionsAndFilters(clips, true);
        QList<TPreviewForm*> shown;
        // The clips are read in the background and listed as they come.
        if (!pumpUntil([&] { return main->JobCount() == clips.size(); })) {
            ADD_FAILURE() << "the clips were not listed";
            return shown;
        }
        main->ThreadCount = 4;
        EXPECT_TRUE(clickOn(main->bStart));
        if (!xpointer::WaitFor([this] { return main->Converting(); })) {
            ADD_FAILURE() << "the run did not start";
            return shown;
        }
        // The short clips end; the long ones behind them start.
        if (!xpointer::WaitFor(
                [&] {
                    for (int i = 0; i < main->JobCount(); ++i)
                        if (ending.contains(QString(main->Jobs(i)->InputOptions.FileName)) && main->Jobs(i)->State != 2)
                            return false;
                    return true;
                },
                60000)) {
            ADD_FAILURE() << "the short clips did not end";
            return shown;
        }
        // Each run starts without the preview: the user asks for it.
        EXPECT_TRUE(clickOn(main->bPreview));
        EXPECT_TRUE(xpointer::WaitFor(
            [&] {
                shown.clear();
                for (int i = 0; i < Screen->FormCount(); ++i)
                    if (auto* preview = dynamic_cast<TPreviewForm*>(Screen->Forms(i));
                        preview != nullptr && preview->FrameNumber() > 0)
                        shown << preview;
                return shown.size() == 4;
            },
            10000))
            << shown.size() << " of 4 previews show a picture";
        EXPECT_TRUE(main->Converting());
        EXPECT_TRUE(clickOn(main->bPause));
        // Four previews painting on a loaded machine can hold the window's
        // queue a while before the click is read.
        if (!xpointer::WaitFor([this] { return main->bResume->Visible(); }) || !main->Converting()) {
            // Previews of a run that ended are gone: none is handed on.
            ADD_FAILURE() << "Pause was not reached, or the run ended (converting: " << main->Converting()
                          << "); Pause stands at " << xview::Describe(onScreen(main->bPause)) << ", Stop at "
                          << xview::Describe(onScreen(main->bStop)) << "; the log:\n"
                          << logLines(*main).join(QLatin1Char('\n')).toStdString();
            return {};
        }
        return shown;
    }
    // Where a control of the main window is on the screen, read from where
    // the X server shows the window.
    QRect onScreen(TControl* Control) const
    {
        const QPoint origin = main->Widget()->mapToGlobal(QPoint(0, 0));
        const TPoint at = Control->ClientToScreen(TPoint{0, 0});
        return QRect(X.Window(windowId(main)).Area.topLeft() + QPoint(at.X, at.Y) - origin,
                     QSize(Control->Width(), Control->Height()));
    }
    // The main window's caption buttons on the screen, as the skin drew
    // them at its last paint, read from where the X server shows the window.
    QList<QRect> captionButtons() const
    {
        QList<QRect> buttons;
        const TSknForm* s = SkinManager() != nullptr ? SkinManager()->FindSkinner(main) : nullptr;
        EXPECT_NE(s, nullptr) << "the main window is not skinned";
        if (s == nullptr)
            return buttons;
        const QPoint at = X.Window(windowId(main)).Area.topLeft();
        for (const auto& b : s->CaptionButtons())
            if (b->Visible && !b->SkinButton->Bitmap->Empty())
                buttons << QRect(at + QPoint(b->Rect.Left, b->Rect.Top), QSize(b->Rect.Width(), b->Rect.Height()));
        EXPECT_GE(buttons.size(), 3) << "the caption shows no minimise, maximise and close";
        return buttons;
    }
    // Every control of the main window the user can act on now, each named,
    // where the X server shows it: shown and enabled, as its parents are.
    // Left out: what only shows something (the labels, the progress and
    // status bars, bevels) and the header's pictures, which move the window
    // as the caption's text does; the panels and the tool bar stand for the
    // controls inside them.
    QList<std::pair<std::string, QRect>> enabledControls() const
    {
        static const QStringList passive{QStringLiteral("TLabel"), QStringLiteral("TImage"), QStringLiteral("TBevel"),
                                         QStringLiteral("TProgressBar"), QStringLiteral("TStatusBar")};
        static const QStringList holders{QStringLiteral("TPanel"), QStringLiteral("TToolBar"),
                                         QStringLiteral("TKitCaptionPanel")};
        QList<std::pair<std::string, QRect>> found;
        forEachActiveControl(
            main, passive, [](const TWinControl& Holder) { return holders.contains(Holder.ClassName()); },
            [&](TControl* C) { found.push_back({C->Name().toStdString(), onScreen(C)}); });
        return found;
    }
    // Each control under Parent the user can act on now (shown and enabled,
    // of none of Passive's classes), in the holders Enter picks rather than
    // the holders themselves.
    static void forEachActiveControl(const TWinControl* Parent, const QStringList& Passive,
                                     const std::function<bool(const TWinControl&)>& Enter,
                                     const std::function<void(TControl*)>& Visit)
    {
        for (int i = 0; i < Parent->ControlCount(); ++i) {
            TControl* c = Parent->Controls(i);
            if (!c->Visible() || !c->Enabled() || Passive.contains(c->ClassName()))
                continue;
            const auto* holder = dynamic_cast<const TWinControl*>(c);
            if (holder != nullptr && Enter(*holder))
                forEachActiveControl(holder, Passive, Enter, Visit);
            else
                Visit(c);
        }
    }
    // The main window's resize grip, where the X server shows the window:
    // the corner of its frame the pointer sizes it by (16 px along either
    // edge) and the grip the status bar draws at its bottom-right end (as
    // wide as the bar is tall).
    QRect sizeGrip() const
    {
        const QRect frame = X.Frame(windowId(main)).Area;
        const QRect bar = onScreen(main->StatusBar1);
        const QRect corner(frame.right() - 15, frame.bottom() - 15, 16, 16);
        return corner.united(QRect(bar.right() + 1 - bar.height(), bar.top(), bar.height(), bar.height()));
    }
    // Every preview mapped (and managed by the window manager, where one
    // runs), with its frame inside the work area, over none of the others
    // nor any control of the main window a run leaves enabled, nor its
    // caption's buttons, nor its resize grip, nor (Beside) any of the main
    // window; waits for the window manager to put each in place. The
    // previews' frames.
    QList<QRect> expectPreviewsPlaced(const QList<TPreviewForm*>& Shown, bool Beside)
    {
        QList<std::pair<std::string, QRect>> controls = enabledControls();
        controls.push_back({"the resize grip", sizeGrip()});
        const auto overControl = [&](const QRect& Frame) {
            return std::any_of(controls.begin(), controls.end(),
                               [&](const auto& c) { return Frame.intersects(c.second); });
        };
        const QList<QRect> buttons = captionButtons();
        const auto overButton = [&](const QRect& Frame) {
            return std::any_of(buttons.begin(), buttons.end(), [&](const QRect& b) { return Frame.intersects(b); });
        };
        const QRect window = X.Frame(windowId(main)).Area;
        const bool manager = X.WindowManagerRunning();
        QList<QRect> frames;
        const auto read = [&] {
            frames.clear();
            bool managed = true;
            for (TPreviewForm* preview : Shown) {
                const uint32_t id = windowId(preview);
                // Managed: the window manager has taken it in (into a frame
                // of its own, which has no caption when the skin draws the
                // window's, or as it stands when it frames no window without
                // a caption of the window manager's).
                managed = managed && X.Window(id).Viewable && (!manager || X.Managed(id));
                frames << X.Frame(id).Area;
            }
            return managed;
        };
        const auto fine = [&] {
            for (qsizetype i = 0; i < frames.size(); ++i) {
                if (!X.WorkArea().contains(frames[i]) || overControl(frames[i]) || overButton(frames[i])
                    || (Beside && frames[i].intersects(window)))
                    return false;
                for (qsizetype j = 0; j < i; ++j)
                    if (frames[i].intersects(frames[j]))
                        return false;
            }
            return true;
        };
        xpointer::WaitFor([&] { return read() && fine(); });
        EXPECT_TRUE(read()) << "a preview is not mapped and managed";
        for (qsizetype i = 0; i < frames.size(); ++i) {
            const std::string what = "preview " + std::to_string(i + 1) + " of " + xview::Describe(frames[i]);
            expectInside(frames[i], what);
            for (const auto& [name, at] : controls)
                EXPECT_FALSE(frames[i].intersects(at)) << what << " covers " << name << " of " << xview::Describe(at);
            for (const QRect& b : buttons)
                EXPECT_FALSE(frames[i].intersects(b)) << what << " covers the caption button of " << xview::Describe(b);
            if (Beside) {
                EXPECT_FALSE(frames[i].intersects(window)) << what << " covers the main window of " << xview::Describe(window);
            }
            for (qsizetype j = 0; j < i; ++j)
                EXPECT_FALSE(frames[i].intersects(frames[j]))
                    << what << " covers preview " << j + 1 << " of " << xview::Describe(frames[j]);
        }
        return frames;
    }
    // The preview's caption shows the picture's time whole: at its last
    // paint the skin gave the text a place as wide as the text in the
    // caption's font, and no caption button lies over it.
    void expectTimeReadable(TPreviewForm* Preview, const std::string& What)
    {
        const TSknForm* s = SkinManager() != nullptr ? SkinManager()->FindSkinner(Preview) : nullptr;
        ASSERT_NE(s, nullptr) << What << " is not skinned";
        TBitmap measure;
        measure.SetSize(1, 1);
        if (s->SkinData()->CaptionFont() != nullptr)
            measure.Canvas()->Font()->Assign(s->SkinData()->CaptionFont());
        TRect text{0, 0, 0, 0};
        measure.Canvas()->TextRect(text, String::fromLatin1("  ") + Preview->Caption() + u' ',
                                   DT_SINGLELINE | DT_NOPREFIX | DT_CALCRECT);
        const auto readable = [&] {
            const TRect at = s->CaptionTextRect();
            if (at.Width() < text.Width())
                return false;
            for (const auto& button : s->CaptionButtons())
                if (button->Visible && button->SkinButton->Align == 1 && button->Rect.Left < at.Right
                    && at.Left < button->Rect.Right)
                    return false;
            return true;
        };
        // The caption is painted again after each placing.
        xpointer::WaitFor(readable);
        const TRect at = s->CaptionTextRect();
        EXPECT_TRUE(readable()) << What << " " << Preview->Width() << " wide shows \""
                                << Preview->Caption().toStdString() << "\" in " << at.Width() << " of the "
                                << text.Width() << " px it needs, from " << at.Left;
    }
    // Stops the run as the user does, with Stop.
    void stopTheRun()
    {
        ASSERT_TRUE(main->Converting()) << "the run ended before the user stopped it";
        ASSERT_TRUE(clickOn(main->bStop));
        ASSERT_TRUE(pumpUntil([this] { return !main->Converting(); }));
    }

    // Runs Check on the toolkit's modal window for which Is holds (one of
    // its own dialogs, or a form's window) once the X server shows it; Open
    // opens it, and Check closes it. A window left open is closed after.
    void whileModal(const std::function<bool(QWidget*)>& Is, const std::function<void()>& Open,
                    const std::function<void(QWidget*)>& Check, const std::string& What)
    {
        bool done = false;
        std::string stuck;
        QElapsedTimer since;
        since.start();
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, [&] {
            QWidget* w = QApplication::activeModalWidget();
            if (w != nullptr && since.elapsed() > xpointer::HangLimitMs) {
                // A dialog Open left running that never showed as Check
                // needs it, or that Check did not close: closed, so that
                // the test fails instead of waiting in the dialog's own
                // loop for ever (that loop runs inside Open or inside the
                // wait below, and neither returns while it stands).
                if (auto* dialog = qobject_cast<QDialog*>(w); dialog != nullptr && stuck.empty()) {
                    stuck = " (\"" + w->windowTitle().toStdString() + "\" stood open, "
                            + (X.Window(uint32_t(w->winId())).Viewable ? "shown" : "not shown") + ")";
                    dialog->reject();
                }
                return;
            }
            if (done || w == nullptr || !Is(w) || !X.Window(uint32_t(w->winId())).Viewable)
                return;
            done = true;
            since.restart();
            Check(w);
        });
        watch.start(10);
        Open();
        const auto closed = [&] {
            QWidget* w = QApplication::activeModalWidget();
            return done && (w == nullptr || !Is(w));
        };
        // Open runs the window's loop when the X server delivers its click
        // or key at once; on a loaded machine it may come while Open has
        // returned, and the window's loop then runs inside this wait. The
        // watch stays on until the window closed, so that it is checked,
        // and closed at the hang limit, there too.
        const bool ended = xpointer::WaitFor([&] { return !stuck.empty() || closed(); });
        watch.stop();
        if (!stuck.empty()) {
            ADD_FAILURE() << What << (done ? " was not closed" : " did not open") << stuck;
        } else if (!ended) {
            ADD_FAILURE() << What << (done ? " was not closed" : " did not open");
            if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget()); dialog != nullptr && Is(dialog))
                dialog->reject();
            xpointer::WaitFor(closed);
        }
    }
    // A button of the main window pressed by the real pointer where no
    // preview covers it, else by its keys (a preview may lie over all of it).
    void pressUncovered(TControl* Button) const
    {
        const QRect r = onScreen(Button);
        const uint32_t frame = X.Frame(windowId(main)).Id;
        for (int x = r.left() + 2; x < r.right() - 1; x += 4)
            for (int y = r.top() + 2; y < r.bottom() - 1; y += 4)
                if (X.TopmostAt(QPoint(x, y)) == frame) {
                    EXPECT_TRUE(xpointer::MoveTo(QPoint(x, y)) && xpointer::Click());
                    return;
                }
        auto* focusable = dynamic_cast<TWinControl*>(Button);
        ASSERT_NE(focusable, nullptr);
        focusable->SetFocus();
        EXPECT_TRUE(xpointer::Xdotool({QStringLiteral("key"), QStringLiteral("space")}));
    }
    // A place on the screen that shows a part of a window.
    struct TPart {
        std::string Name;
        QPoint At;
    };
    // Window's title bar (the window manager's, or its own top row where
    // none frames it), at its left, middle and right.
    QList<TPart> titleBar(QWidget* Window) const
    {
        const QRect frame = X.Frame(uint32_t(Window->winId())).Area;
        const QRect client = X.Window(uint32_t(Window->winId())).Area;
        const int y = client.top() > frame.top() ? (frame.top() + client.top()) / 2 : client.top() + 2;
        return {{"title bar's left", QPoint(frame.left() + frame.width() / 8, y)},
                {"title bar's middle", QPoint(frame.center().x(), y)},
                {"title bar's right", QPoint(frame.right() - frame.width() / 8, y)}};
    }
    // A control of Window (a toolkit widget inside it), on the screen.
    QList<TPart> partOf(QWidget* Window, const char* Control, const std::string& Name) const
    {
        auto* control = Window->findChild<QWidget*>(QLatin1String(Control));
        EXPECT_NE(control, nullptr) << Name << " not found";
        if (control == nullptr)
            return {};
        const QRect r(X.Window(uint32_t(Window->winId())).Area.topLeft() + control->mapTo(Window, QPoint(0, 0)),
                      control->size());
        return {{Name + "'s left", QPoint(r.left() + 3, r.center().y())}, {Name, r.center()},
                {Name + "'s right", QPoint(r.right() - 3, r.center().y())}};
    }
    // Window is stacked above each of the windows Ids (previews) as the X
    // server shows them, and each of Parts shows it, not a preview.
    void expectAbove(QWidget* Window, const QList<uint32_t>& Ids, const QList<TPart>& Parts, const std::string& What)
    {
        const uint32_t id = uint32_t(Window->winId());
        const auto fine = [&] {
            const uint32_t frame = X.Frame(id).Id;
            return std::all_of(Ids.begin(), Ids.end(), [&](uint32_t Other) { return X.Above(id, Other); })
                   && std::all_of(Parts.begin(), Parts.end(), [&](const TPart& P) { return X.TopmostAt(P.At) == frame; });
        };
        // The window manager stacks a new window a moment after it maps.
        xpointer::WaitFor(fine);
        const uint32_t frame = X.Frame(id).Id;
        for (qsizetype i = 0; i < Ids.size(); ++i)
            EXPECT_TRUE(X.Above(id, Ids[i]))
                << What << " is stacked beneath preview " << i + 1 << " of " << xview::Describe(X.Frame(Ids[i]).Area);
        for (const TPart& p : Parts) {
            const uint32_t top = X.TopmostAt(p.At);
            const qsizetype preview = Ids.indexOf(top) >= 0 ? Ids.indexOf(top) : [&] {
                for (qsizetype i = 0; i < Ids.size(); ++i)
                    if (X.Frame(Ids[i]).Id == top)
                        return i;
                return qsizetype(-1);
            }();
            EXPECT_EQ(top, frame) << What << ": its " << p.Name << " at " << p.At.x() << "," << p.At.y()
                                  << " is covered by "
                                  << (preview >= 0 ? "preview " + std::to_string(preview + 1) : "another window");
        }
    }
    // The program's modal windows, during a run whose previews Shown show:
    // the Select Output Folder chooser (the toolkit's dialog) opens above
    // them with its title bar and its "Look in" row in view, stays above a
    // preview that paints its next picture and one that opens meanwhile and
    // keeps the keys, which open its own box (of a folder not found, in the
    // toolkit's loop) above them too; About (a form of the program's) opens
    // above them. Closed, each leaves the previews above the main window.
    void expectDialogsAbovePreviews(const QList<TPreviewForm*>& Shown)
    {
        QList<uint32_t> previews;
        for (TPreviewForm* preview : Shown)
            previews << windowId(preview);
        const auto previewsAboveMain = [&](const std::string& After) {
            const auto fine = [&] {
                return std::all_of(previews.begin(), previews.end(), [&](uint32_t P) { return X.Above(P, windowId(main)); });
            };
            xpointer::WaitFor(fine);
            for (qsizetype i = 0; i < previews.size(); ++i)
                EXPECT_TRUE(X.Above(previews[i], windowId(main)))
                    << "after " << After << ", preview " << i + 1 << " is stacked beneath the main window";
        };
        QImage picture(320, 240, QImage::Format_RGB32);
        picture.fill(qRgb(40, 160, 90));
        dialogs.RealFolderDialog = true;
        const auto isChooser = [](QWidget* W) { return qobject_cast<QFileDialog*>(W) != nullptr; };
        whileModal(isChooser, [&] { pressUncovered(main->btnOutPath); },
                   [&](QWidget* chooser) {
                       EXPECT_EQ(chooser->windowTitle().toStdString(), "Select Output Folder");
                       expectAbove(chooser, previews, titleBar(chooser) + partOf(chooser, "lookInCombo", "\"Look in\" row"),
                                   "the Select Output Folder chooser");
                       // The next picture of a preview, and a new preview.
                       Shown.first()->PaintFrame(picture, Shown.first()->FrameNumber() + 1, 80000);
                       const std::unique_ptr<IPreviewWindow> added = PreviewWindowFactory()([] {});
                       auto* preview = dynamic_cast<TPreviewForm*>(added.get());
                       ASSERT_NE(preview, nullptr);
                       added->PaintFrame(picture, 1, 40000);
                       const bool managed = X.WindowManagerRunning();
                       EXPECT_TRUE(xpointer::WaitFor(
                           [&] {
                               return X.Window(windowId(preview)).Viewable && (!managed || X.Managed(windowId(preview)));
                           }))
                           << "the new preview did not show";
                       EXPECT_TRUE(xpointer::Drain());
                       expectAbove(chooser, previews + QList<uint32_t>{windowId(preview)},
                                   titleBar(chooser) + partOf(chooser, "lookInCombo", "\"Look in\" row"),
                                   "the chooser, after a preview opened");
                       EXPECT_EQ(QGuiApplication::focusWindow(), chooser->windowHandle())
                           << "the chooser lost the keys to a preview";
                       if (managed) {
                           EXPECT_EQ(X.ActiveWindow(), uint32_t(chooser->winId()))
                               << "the window manager made another window active";
                       }
                       // A folder that is not there, typed with Return.
                       const auto isBox = [](QWidget* W) { return qobject_cast<QMessageBox*>(W) != nullptr; };
                       whileModal(isBox,
                                  [] {
                                      EXPECT_TRUE(xpointer::Xdotool({QStringLiteral("type"), QStringLiteral("--delay"),
                                                                     QStringLiteral("30"), QStringLiteral("no-such-folder")}));
                                      EXPECT_TRUE(xpointer::Xdotool({QStringLiteral("key"), QStringLiteral("Return")}));
                                  },
                                  [&](QWidget* box) {
                                      expectAbove(box, previews + QList<uint32_t>{windowId(preview)},
                                                  titleBar(box) + partOf(box, "qt_msgbox_label", "text"),
                                                  "the chooser's box of a folder not found");
                                      EXPECT_TRUE(xpointer::Xdotool({QStringLiteral("key"), QStringLiteral("Return")}));
                                  },
                                  "the chooser's box of a folder not found");
                       // Escape goes to the window that has the keys: the
                       // chooser again only once the manager gave them
                       // back after the box went (on a loaded machine that
                       // comes later, and a key sent before is lost).
                       EXPECT_TRUE(xpointer::WaitFor([&] {
                           return QApplication::activeModalWidget() == chooser
                                  && QGuiApplication::focusWindow() == chooser->windowHandle();
                       })) << "the chooser did not get the keys back after its box closed";
                       EXPECT_TRUE(xpointer::Xdotool({QStringLiteral("key"), QStringLiteral("Escape")}));
                   },
                   "the Select Output Folder chooser");
        dialogs.RealFolderDialog = false;
        previewsAboveMain("the chooser closed");
        const auto isAbout = [](QWidget* W) {
            const auto* own = dynamic_cast<const IToolkitWidget*>(W);
            return own != nullptr && dynamic_cast<TfrmAbout*>(own->OwnerControl()) != nullptr;
        };
        whileModal(isAbout, [&] { main->About1->Click(); },
                   [&](QWidget* about) {
                       auto* form = dynamic_cast<TfrmAbout*>(dynamic_cast<IToolkitWidget*>(about)->OwnerControl());
                       const TPoint ok = form->btnOk->ClientToScreen(TPoint{form->btnOk->Width() / 2, 4});
                       const QPoint inWindow = QPoint(ok.X, ok.Y) - about->mapToGlobal(QPoint(0, 0));
                       expectAbove(about, previews,
                                   titleBar(about) + QList<TPart>{{"OK", X.Window(windowId(form)).Area.topLeft() + inWindow}},
                                   "About");
                       EXPECT_TRUE(clickOn(form->btnOk));
                   },
                   "About");
        previewsAboveMain("About closed");
    }

    xview::TXServer X;
    TAnsweringDialogs dialogs;
    TProgramHome FHome;
    QObject FTimers;
    QStringList clips;
    TfrmMain* main = nullptr;
    int placed = 0;
    const bool FNeedsManager;
};

}  // namespace

TEST_F(WindowManagerX11, EveryWindowMapsAtItsSizeCentredInsideTheScreenEveryTime)
{
    const int n = rounds();
    for (int round = 0; round < n && !HasFatalFailure(); ++round) {
        SCOPED_TRACE("round " + std::to_string(round + 1));
        startProgram(round == 0);
        if (HasFatalFailure())
            break;
        openSettingsAndAbout();
        openOptionsAndFilters({clips.first()}, false);
        FHome.EndProgram();
        main = nullptr;
    }
    EXPECT_EQ(placed, n * 6);
}

// Four conversions at once, each with its preview: every preview maps inside
// the work area, managed by the window manager, over none of the others nor
// any control the run leaves enabled (the pointer clicks Pause and later
// Resume there); the forms a user can open
// during a run (Add Video waits for its end) open as they do on a quiet
// machine. The run is held by Pause once the previews show, and its clips
// are long, so that it outlasts the checks however fast the machine
// converts; the user stops it at the end.
TEST_F(WindowManagerX11, WhileFourConversionsRunEveryWindowMapsInPlaceAndThePreviewsFit)
{
    // Four previews a round: the preview opens as often as every other form.
    const int n = (rounds() + 3) / 4;
    int previews = 0;
    for (int round = 0; round < n && !HasFatalFailure(); ++round) {
        SCOPED_TRACE("round " + std::to_string(round + 1));
        startProgram(round == 0);
        if (HasFatalFailure())
            break;
        const QList<TPreviewForm*> shown = fourPreviewsHeld();
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_EQ(shown.size(), 4);
        previews += int(expectPreviewsPlaced(shown, false).size());
        openSettingsAndAbout();
        ASSERT_TRUE(main->Converting());
        ASSERT_TRUE(clickOn(main->bResume));
        ASSERT_TRUE(xpointer::WaitFor([this] { return main->bPause->Visible(); })) << "Resume was not reached";
        // The clips last ten minutes: the user stops the run.
        stopTheRun();
        FHome.EndProgram();
        main = nullptr;
    }
    EXPECT_EQ(previews, n * 4);
    EXPECT_EQ(placed, n * 6);
}

// A modal form is the one window the user can act on: the program's own
// stay-on-top windows (a conversion's preview), shown before it opens or
// while it runs, stay beneath it, and the pointer reaches its button where
// they overlap it.
TEST_F(WindowManagerX11, AModalFormOpensAboveTheProgramsStayOnTopWindows)
{
    startProgram(true);
    ASSERT_FALSE(HasFatalFailure());
    for (const bool coverFirst : {true, false}) {
        SCOPED_TRACE(coverFirst ? "shown before the form opens" : "shown while the form runs");
        const auto cover = centredForm(500, 400, true);
        const auto dialog = centredForm(300, 200);
        TButton* ok = okButton(dialog.get());
        const auto showCover = [&] {
            cover->Show();
            ASSERT_TRUE(xpointer::WaitFor([&] { return X.Window(windowId(cover.get())).Viewable; }));
        };
        if (coverFirst)
            showCover();
        modal<TForm>([&] { dialog->ShowModal(); },
                     [&](TForm* f) {
                         ASSERT_EQ(f, dialog.get());
                         ASSERT_TRUE(xpointer::WaitFor([&] { return X.Window(windowId(f)).Viewable; }));
                         if (!coverFirst)
                             showCover();
                         EXPECT_TRUE(xpointer::Drain());
                         const TPoint at = ok->ClientToScreen(TPoint{ok->Width() / 2, ok->Height() / 2});
                         EXPECT_TRUE(X.Frame(windowId(cover.get())).Area.contains(QPoint(at.X, at.Y)));
                         // Above the stay-on-top window where they overlap:
                         // a window manager may take the form's mark (sent
                         // as it maps) a moment after it stacked it.
                         const auto formOnTop = [&] {
                             return X.TopmostAt(QPoint(at.X, at.Y)) == X.Frame(windowId(f)).Id;
                         };
                         ASSERT_TRUE(xpointer::WaitFor(formOnTop))
                             << "the modal form lies beneath the stay-on-top window";
                         EXPECT_TRUE(clickOn(ok));
                     },
                     "the modal form");
        EXPECT_EQ(dialog->ModalResult(), mrOk);
    }
}

namespace {
class TInnerForm : public TForm {
public:
    using TForm::TForm;
};
}  // namespace

// A form opened from a modal form that was raised above a stay-on-top window
// opens above it, also when that window has gone in between.
TEST_F(WindowManagerX11, AFormOpenedFromARaisedModalFormOpensAboveIt)
{
    startProgram(true);
    ASSERT_FALSE(HasFatalFailure());
    const auto cover = centredForm(200, 150, true);
    const auto outer = centredForm(500, 400);
    const auto inner = centredForm<TInnerForm>(300, 200);
    TButton* ok = okButton(inner.get());
    modal<TForm>([&] { outer->ShowModal(); },
                 [&](TForm* f) {
                     ASSERT_EQ(f, outer.get());
                     ASSERT_TRUE(xpointer::WaitFor([&] { return X.Window(windowId(f)).Viewable; }));
                     cover->Show();
                     ASSERT_TRUE(xpointer::WaitFor([&] { return X.Window(windowId(cover.get())).Viewable; }));
                     cover->Hide();
                     modal<TInnerForm>([&] { inner->ShowModal(); },
                                       [&](TInnerForm* i) {
                                           ASSERT_TRUE(xpointer::WaitFor(
                                               [&] { return X.Window(windowId(i)).Viewable; }));
                                           EXPECT_TRUE(xpointer::Drain());
                                           EXPECT_TRUE(clickOn(ok));
                                       },
                                       "the inner form");
                     f->SetModalResult(mrCancel);
                 },
                 "the outer form");
    EXPECT_EQ(inner->ModalResult(), mrOk);
}

// The main window maximised by a double click on its caption is one the
// window manager knows maximised: a click on it leaves the program's
// stay-on-top windows above it (an undecorated window that covers the screen
// would be taken for a full-screen one and raised over them), the state holds
// over a minimise and restore from outside, and goes with the restore; the
// window manager's own maximise and restore reach the form.
TEST_F(WindowManagerX11, AMaximisedMainWindowLeavesTheStayOnTopWindowsAboveAndTheWindowManagerKnowsItsState)
{
    startProgram(true);
    ASSERT_FALSE(HasFatalFailure());
    const uint32_t id = windowId(main);
    const QRect normal = X.Window(id).Area;
    const TSknForm* skin = SkinManager()->FindSkinner(main);
    ASSERT_NE(skin, nullptr);
    const auto doubleClickCaption = [&] {
        const QRect at = X.Window(id).Area;
        return xpointer::MoveTo(at.topLeft() + QPoint(at.width() / 3, skin->TopHeight() / 2)) && xpointer::DoubleClick();
    };
    const auto maximisedForTheWindowManager = [&] {
        const QStringList states = X.States(id);
        return states.contains(QStringLiteral("_NET_WM_STATE_MAXIMIZED_VERT"))
               && states.contains(QStringLiteral("_NET_WM_STATE_MAXIMIZED_HORZ"));
    };
    const auto states = [&] { return X.States(id).join(u' ').toStdString(); };
    const auto maximised = [&] { return main->WindowState() == wsMaximized && X.Window(id).Area == X.WorkArea(); };

    ASSERT_TRUE(doubleClickCaption());
    const auto where = [&] {
        const QRect a = X.Window(id).Area;
        return "state " + std::to_string(int(main->WindowState())) + " at " + std::to_string(a.x()) + ","
               + std::to_string(a.y()) + " " + std::to_string(a.width()) + "x" + std::to_string(a.height()) + " ("
               + states() + ")";
    };
    ASSERT_TRUE(xpointer::WaitFor(maximised)) << "the double click did not maximise: " << where();
    EXPECT_TRUE(xpointer::WaitFor(maximisedForTheWindowManager)) << states();

    const auto cover = centredForm(300, 200, true);
    cover->Show();
    const uint32_t coverId = windowId(cover.get());
    ASSERT_TRUE(xpointer::WaitFor([&] { return X.Window(coverId).Viewable; }));
    const QPoint middle = X.Window(coverId).Area.center();
    const auto coverOnTop = [&] { return X.TopmostAt(middle) == X.Frame(coverId).Id; };
    ASSERT_TRUE(xpointer::WaitFor(coverOnTop)) << "the stay-on-top window does not show";

    // A click on the main window beside it (the job list) activates the
    // main window, as the window manager shows.
    const QRect beside = X.Frame(coverId).Area;
    const QPoint away(beside.left() - 60, beside.center().y());
    ASSERT_EQ(X.TopmostAt(away), X.Frame(id).Id);
    ASSERT_TRUE(xpointer::MoveTo(away) && xpointer::Click());
    ASSERT_TRUE(xpointer::WaitFor([&] { return X.ActiveWindow() == id; }));
    EXPECT_TRUE(xpointer::Drain());
    EXPECT_TRUE(coverOnTop()) << "the stay-on-top window went under the maximised main window";
    EXPECT_TRUE(X.Window(coverId).Viewable);

    // Minimised and restored from outside (a task bar): still maximised.
    ASSERT_TRUE(xpointer::Xdotool({QStringLiteral("windowminimize"), QString::number(id)}));
    ASSERT_TRUE(xpointer::WaitFor([&] { return main->WindowState() == wsMinimized; }));
    ASSERT_TRUE(xpointer::Xdotool({QStringLiteral("windowactivate"), QString::number(id)}));
    EXPECT_TRUE(xpointer::WaitFor([&] { return maximised() && X.ActiveWindow() == id; }))
        << where();
    EXPECT_TRUE(maximisedForTheWindowManager()) << states();
    EXPECT_TRUE(xpointer::Drain());
    EXPECT_TRUE(coverOnTop()) << "the stay-on-top window went under the restored main window";

    // Restored by a double click: the window manager hears of it too.
    ASSERT_TRUE(doubleClickCaption());
    EXPECT_TRUE(
        xpointer::WaitFor([&] { return main->WindowState() == wsNormal && X.Window(id).Area == normal; }))
        << "the double click did not restore: " << where();
    EXPECT_TRUE(xpointer::WaitFor([&] { return !maximisedForTheWindowManager(); })) << states();
    // The program hears the window manager's word of that restore before
    // the next change comes, as it does between a user's clicks: the
    // toolkit reads the state when it takes the word in, and would find the
    // next one already.
    EXPECT_TRUE(xpointer::Drain());

    // Maximised and restored by the window manager itself (its menu, a task
    // bar): the form takes the state, and its normal place comes back.
    ASSERT_TRUE(X.AskMaximized(id, true));
    EXPECT_TRUE(xpointer::WaitFor(maximised)) << "not maximised from outside: " << where();
    ASSERT_TRUE(X.AskMaximized(id, false));
    EXPECT_TRUE(
        xpointer::WaitFor([&] { return main->WindowState() == wsNormal && X.Window(id).Area == normal; }))
        << "not restored from outside: " << where();
}

// The size the user left comes back at every start, without the frame
// added again, at the same place.
TEST_F(WindowManagerX11, AResizedMainWindowComesBackAtTheSameSizeAndPlaceFiveTimes)
{
    startProgram(true);
    ASSERT_FALSE(HasFatalFailure());
    const QSize size = framed(main, QSize(812, 575)) + QSize(60, 40);
    main->SetBounds(40, 30, size.width(), size.height());
    const xview::TWindow left = mapped(main, size, QPoint(40, 30));
    ASSERT_EQ(left.Area, QRect(QPoint(40, 30), size));
    for (int restart = 0; restart < 5; ++restart) {
        SCOPED_TRACE("restart " + std::to_string(restart + 1));
        FHome.EndProgram();
        main = FHome.StartProgram(&dialogs);
        const xview::TWindow w = mapped(main, size, QPoint(40, 30));
        ASSERT_TRUE(w.Viewable);
        EXPECT_EQ(w.Area, left.Area);
        EXPECT_TRUE(xpointer::Drain());
        EXPECT_EQ(X.Window(windowId(main)).Area, left.Area);
    }
}

// Dragging a preview's picture moves the window with the pointer; a quick
// click on it (a tap on a touchpad) moves nothing, then or when the pointer
// goes on without a button held.
TEST_F(WindowManagerX11, APreviewMovesWithThePictureDraggedAndStaysAfterAClick)
{
    startProgram(true);
    ASSERT_FALSE(HasFatalFailure());
    const std::unique_ptr<IPreviewWindow> window = shownPreview();
    auto* preview = dynamic_cast<TPreviewForm*>(window.get());
    ASSERT_NE(preview, nullptr);
    const uint32_t id = windowId(preview);
    ASSERT_TRUE(xpointer::WaitFor([&] { return X.Window(id).Viewable && X.Frame(id).Id != id; }));
    EXPECT_TRUE(xpointer::Drain());
    const auto pictureCentre = [&] {
        const QRect w = X.Window(id).Area;
        const TPoint at = preview->Picture()->ClientToScreen(
            TPoint{preview->Picture()->Width() / 2, preview->Picture()->Height() / 2});
        return w.topLeft() + QPoint(at.X, at.Y) - preview->Widget()->mapToGlobal(QPoint(0, 0));
    };
    const QRect before = X.Frame(id).Area;
    // The drag goes towards the middle of the work area, where the window
    // stays inside it (a preview opens beside the others, at an edge).
    const QPoint middle = X.WorkArea().center();
    const QPoint away(before.center().x() > middle.x() ? -60 : 60, before.center().y() > middle.y() ? -40 : 40);

    ASSERT_TRUE(xpointer::MoveTo(pictureCentre()));
    ASSERT_TRUE(xpointer::Click());
    EXPECT_TRUE(xpointer::Drain());
    ASSERT_TRUE(xpointer::MoveTo(pictureCentre() + away));
    ASSERT_TRUE(xpointer::MoveTo(pictureCentre() + QPoint(away.x(), -away.y() / 2)));
    ASSERT_TRUE(xpointer::Drain());
    EXPECT_FALSE(xpointer::WaitFor([&] { return X.Frame(id).Area != before; }, 1000))
        << "the preview followed the pointer after a click, to " << X.Frame(id).Area.x() << ","
        << X.Frame(id).Area.y();

    const QPoint from = pictureCentre();
    ASSERT_TRUE(xpointer::MoveTo(from));
    ASSERT_TRUE(xpointer::Press());
    for (int step = 1; step <= 4; ++step)
        ASSERT_TRUE(xpointer::MoveTo(from + away / 4 * step));
    ASSERT_TRUE(xpointer::Release());
    EXPECT_TRUE(xpointer::WaitFor([&] { return X.Frame(id).Area == before.translated(away); }))
        << "the preview stands at " << X.Frame(id).Area.x() << "," << X.Frame(id).Area.y() << ", not "
        << before.x() + away.x() << "," << before.y() + away.y();
    ASSERT_TRUE(xpointer::MoveTo(from + away * 2));
    ASSERT_TRUE(xpointer::Drain());
    EXPECT_FALSE(xpointer::WaitFor([&] { return X.Frame(id).Area != before.translated(away); }, 1000))
        << "the preview followed the pointer after the button was released";
}

namespace {

// The main window's states asked from outside (the window manager's own
// requests, as a task bar, its menu or its keys send them) and with the
// caption's buttons, read from the X server: every state holds once
// reached, the caption's buttons show it, and a button is lit only while
// the pointer is over it. Run under more than one window manager.
class WindowStatesX11 : public WindowManagerX11 {
protected:
    // The program and the window manager answer each other in a moment; a
    // busy machine may take seconds. A state not reached within this never
    // comes (a hang guard, not a timing check).

    void SetUp() override
    {
        WindowManagerX11::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // Away from the window in its normal place; on the bottom border of
        // the maximised one, where nothing lights.
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        park = QPoint(screen.left() + 3, screen.bottom() - 1);
    }

    // Starts the program; with Stored it comes back as the user left it
    // (checked by the caller), else at the size every start has.
    void startMain(bool First, bool Stored = false)
    {
        if (Stored) {
            main = FHome.StartProgram(&dialogs);
            ASSERT_TRUE(xpointer::WaitFor([&] { return X.Window(windowId(main)).Viewable; }))
                << "the main window is not mapped";
            EXPECT_TRUE(xpointer::Drain());
        } else {
            startProgram(First);
        }
        ASSERT_FALSE(HasFatalFailure());
        id = windowId(main);
        skin = SkinManager()->FindSkinner(main);
        ASSERT_NE(skin, nullptr);
        ASSERT_TRUE(xpointer::MoveTo(park));
        ASSERT_TRUE(xpointer::WaitFor([&] { return X.ActiveWindow() == id; })) << "not active";
        EXPECT_TRUE(xpointer::Drain());
    }

    QRect area() const { return X.Window(id).Area; }
    std::string where() const
    {
        const QRect a = area();
        return "state " + std::to_string(int(main->WindowState())) + " at " + std::to_string(a.x()) + ","
               + std::to_string(a.y()) + " " + std::to_string(a.width()) + "x" + std::to_string(a.height()) + " ("
               + X.States(id).join(u' ').toStdString() + ")";
    }
    bool maximisedForTheWindowManager() const
    {
        const QStringList states = X.States(id);
        return states.contains(QStringLiteral("_NET_WM_STATE_MAXIMIZED_VERT"))
               && states.contains(QStringLiteral("_NET_WM_STATE_MAXIMIZED_HORZ"))
               && !states.contains(QStringLiteral("_NET_WM_STATE_FULLSCREEN"));
    }
    // Maximised as the form, the X server and the window manager have it.
    bool maximised() const
    {
        return main->WindowState() == wsMaximized && area() == X.WorkArea() && maximisedForTheWindowManager()
               && X.Window(id).Viewable;
    }
    bool normalAt(const QRect& Normal) const
    {
        const QStringList states = X.States(id);
        return main->WindowState() == wsNormal && area() == Normal && X.Window(id).Viewable
               && !states.contains(QStringLiteral("_NET_WM_STATE_MAXIMIZED_VERT"))
               && !states.contains(QStringLiteral("_NET_WM_STATE_MAXIMIZED_HORZ"))
               && !states.contains(QStringLiteral("_NET_WM_STATE_FULLSCREEN"))
               && !states.contains(QStringLiteral("_NET_WM_STATE_HIDDEN"));
    }
    // Reached, and still so after the program and the window manager had
    // time to answer each other (a maximise undone comes within it).
    void reachedAndHeld(const std::function<bool()>& State, const std::string& What)
    {
        ASSERT_TRUE(xpointer::WaitFor(State)) << What << " not reached: " << where();
        ASSERT_TRUE(xpointer::Drain());
        EXPECT_FALSE(xpointer::WaitFor([&] { return !State(); }, 400)) << What << " undone: " << where();
        ASSERT_TRUE(State()) << What << " undone: " << where();
    }

    // The caption as the screen shows it, across the window's width.
    QImage caption() const
    {
        const QRect a = area();
        return QGuiApplication::primaryScreen()
            ->grabWindow(0, a.x(), a.y(), a.width(), skin->TopHeight())
            .toImage()
            .convertToFormat(QImage::Format_RGB32);
    }
    static int differing(const QImage& A, const QImage& B)
    {
        if (A.size() != B.size())
            return A.width() * A.height() + 1;
        int n = 0;
        for (int y = 0; y < A.height(); ++y)
            for (int x = 0; x < A.width(); ++x)
                n += A.pixel(x, y) != B.pixel(x, y);
        return n;
    }
    // The caption comes to show Expected (the frame is painted a moment
    // after the change).
    void captionShows(const QImage& Expected, const std::string& What) const
    {
        QImage seen;
        const bool same = xpointer::WaitFor([&] { return (seen = caption()) == Expected; });
        EXPECT_TRUE(same) << What << ": " << differing(seen, Expected) << " pixels of the caption differ";
    }

    // The point at the middle of the caption button Action shows for the
    // window's width (close 0, maximise or restore 1, minimise 2), on the
    // screen.
    QPoint captionButton(int Action) const
    {
        const QRect a = area();
        for (const auto& b : skin->CaptionButtons()) {
            const TDataSkinSysButton* sb = b->SkinButton;
            if (sb->Action != Action || sb->Align != 1 || sb->Bitmap->Empty())
                continue;
            const int w = sb->Bitmap->Width() / std::max(1, sb->Frame);
            return a.topLeft() + QPoint(a.width() - sb->XCoord + w / 2, sb->YCoord + sb->Bitmap->Height() / 2);
        }
        ADD_FAILURE() << "no caption button of action " << Action;
        return a.topLeft();
    }
    bool doubleClickCaption() const
    {
        const QRect a = area();
        return xpointer::MoveTo(a.topLeft() + QPoint(a.width() / 3, skin->TopHeight() / 2)) && xpointer::DoubleClick();
    }
    bool minimisedFromOutside()
    {
        return xpointer::Xdotool({QStringLiteral("windowminimize"), QString::number(id)})
               && xpointer::WaitFor([&] { return main->WindowState() == wsMinimized && !X.Window(id).Viewable; });
    }
    bool activatedFromOutside()
    {
        return xpointer::Xdotool({QStringLiteral("windowactivate"), QString::number(id)})
               && xpointer::WaitFor([&] { return X.ActiveWindow() == id; });
    }

    // The caption with the pointer away, in the normal and the maximised
    // state, each reached by the program itself (a double click on the
    // caption).
    void takePlainCaptions()
    {
        normal = area();
        ASSERT_TRUE(xpointer::MoveTo(park));
        EXPECT_TRUE(xpointer::Drain());
        plainNormal = caption();
        ASSERT_TRUE(doubleClickCaption());
        reachedAndHeld([&] { return maximised(); }, "the double click's maximise");
        ASSERT_TRUE(xpointer::MoveTo(park));
        EXPECT_TRUE(xpointer::Drain());
        plainMaximised = caption();
        ASSERT_NE(plainMaximised.size(), plainNormal.size());
        ASSERT_TRUE(doubleClickCaption());
        reachedAndHeld([&] { return normalAt(normal); }, "the double click's restore");
        ASSERT_TRUE(xpointer::MoveTo(park));
        captionShows(plainNormal, "normal again");
        // The program takes in the window manager's word of that restore
        // before the next change comes, as between a user's clicks.
        EXPECT_TRUE(xpointer::Drain());
    }

    // The window manager's own key that maximises the active window and
    // restores it again (Alt+F10 under fluxbox and metacity), as the user
    // presses it; openbox has none by default, and gets the request its menu
    // and a task bar send.
    bool toggledByTheWindowManagersKey(bool Maximize) const
    {
        const QString name = X.WindowManagerName();
        if (name == QLatin1String("Fluxbox") || name == QLatin1String("Metacity"))
            return xpointer::Xdotool({QStringLiteral("key"), QStringLiteral("alt+F10")});
        return X.AskMaximized(id, Maximize);
    }
    // Closed by the window manager, as its close button, menu or key does.
    bool closedByTheWindowManager() const
    {
        return vorlane::test::RunTool(QStringLiteral("wmctrl"), {QStringLiteral("-i"), QStringLiteral("-c"),
                                                                 QString::number(id)})
                   .ExitCode
               == 0;
    }
    // The program, closed by the user, has ended: the application is freed.
    void ended(const std::string& What)
    {
        EXPECT_TRUE(xpointer::WaitFor([] { return Application->Terminated(); })) << What << " did not end it";
        FHome.Main = nullptr;
        FHome.EndProgram();
        main = nullptr;
    }

    uint32_t id = 0;
    TSknForm* skin = nullptr;
    QPoint park;
    QRect normal;
    QImage plainNormal, plainMaximised;
};

}  // namespace

// Maximised, restored and minimised by the window manager's own requests,
// twenty times each: every state holds, the maximise button shows the
// state, and the window comes back to its normal place and size.
TEST_F(WindowStatesX11, TheWindowManagersMaximiseRestoreAndMinimiseHoldAndTheCaptionFollows)
{
    startMain(true);
    ASSERT_FALSE(HasFatalFailure());
    takePlainCaptions();
    ASSERT_FALSE(HasFatalFailure());
    for (int round = 0; round < 20 && !HasFailure(); ++round) {
        SCOPED_TRACE("round " + std::to_string(round + 1));
        ASSERT_TRUE(X.AskMaximized(id, true));
        reachedAndHeld([&] { return maximised(); }, "the window manager's maximise");
        captionShows(plainMaximised, "maximised from outside");
        EXPECT_TRUE(xpointer::Drain());

        ASSERT_TRUE(X.AskMaximized(id, false));
        reachedAndHeld([&] { return normalAt(normal); }, "the window manager's restore");
        captionShows(plainNormal, "restored from outside");
        EXPECT_TRUE(xpointer::Drain());

        ASSERT_TRUE(minimisedFromOutside()) << where();
        ASSERT_TRUE(activatedFromOutside()) << where();
        reachedAndHeld([&] { return normalAt(normal); }, "the restore after a minimise");
        captionShows(plainNormal, "restored after a minimise");
        EXPECT_TRUE(xpointer::Drain());
    }
}

// The window manager's own maximise key, twelve times each way: each state
// holds and the caption shows it, and the caption's button then works at
// the user's next click, maximising and restoring in turn.
TEST_F(WindowStatesX11, TheWindowManagersMaximiseKeyHoldsAndTheCaptionAndItsButtonFollow)
{
    startMain(true);
    ASSERT_FALSE(HasFatalFailure());
    takePlainCaptions();
    ASSERT_FALSE(HasFatalFailure());
    for (int round = 0; round < 12 && !HasFailure(); ++round) {
        SCOPED_TRACE("round " + std::to_string(round + 1));
        ASSERT_TRUE(toggledByTheWindowManagersKey(true));
        reachedAndHeld([&] { return maximised(); }, "the key's maximise");
        captionShows(plainMaximised, "maximised by the key");
        EXPECT_TRUE(xpointer::Drain());

        ASSERT_TRUE(toggledByTheWindowManagersKey(false));
        reachedAndHeld([&] { return normalAt(normal); }, "the key's restore");
        captionShows(plainNormal, "restored by the key");
        EXPECT_TRUE(xpointer::Drain());

        // The maximise button, and the restore button in its place.
        for (const bool maximise : {true, false}) {
            const QImage before = maximise ? plainNormal : plainMaximised;
            ASSERT_TRUE(xpointer::MoveTo(captionButton(1)));
            ASSERT_TRUE(xpointer::WaitFor([&] { return caption() != before; }))
                << "the button does not light";
            ASSERT_TRUE(xpointer::Click());
            if (maximise)
                reachedAndHeld([&] { return maximised(); }, "the maximise button after the key");
            else
                reachedAndHeld([&] { return normalAt(normal); }, "the restore button after the key");
            ASSERT_TRUE(xpointer::MoveTo(park));
            captionShows(maximise ? plainMaximised : plainNormal, "after the button, the pointer gone");
            EXPECT_TRUE(xpointer::Drain());
        }
    }
}

// The window manager's own maximise key, thirty times each way: whenever the
// X server has the window as the active one, its caption is drawn active
// (a manager that moves the input focus about during its own maximise must
// not leave the caption drawn as a window in the background's).
TEST_F(WindowStatesX11, TheCaptionIsDrawnActiveWhileTheWindowIsTheActiveOneAfterTheManagersKey)
{
    startMain(true);
    ASSERT_FALSE(HasFatalFailure());
    takePlainCaptions();
    ASSERT_FALSE(HasFatalFailure());
    for (int round = 0; round < 30 && !HasFailure(); ++round) {
        SCOPED_TRACE("round " + std::to_string(round + 1));
        for (const bool maximise : {true, false}) {
            ASSERT_TRUE(toggledByTheWindowManagersKey(maximise));
            if (maximise)
                reachedAndHeld([&] { return maximised(); }, "the key's maximise");
            else
                reachedAndHeld([&] { return normalAt(normal); }, "the key's restore");
            ASSERT_TRUE(xpointer::WaitFor([&] { return X.ActiveWindow() == id; }))
                << "the window is not the active one";
            captionShows(maximise ? plainMaximised : plainNormal, maximise ? "maximised by the key" : "restored by the key");
            EXPECT_TRUE(skin->Active()) << "the caption is drawn inactive";
        }
    }
}

// The keyboard focus leaves the program for the root window behind the
// window manager's back (as a manager's own moves during its maximise may
// leave it), three times: the caption is drawn as the manager shows the
// window, active while it still names the window the active one, and
// inactive once it names another or none.
TEST_F(WindowStatesX11, WithTheFocusGoneTheCaptionIsDrawnAsTheWindowManagerNamesTheActiveWindow)
{
    startMain(true);
    ASSERT_FALSE(HasFatalFailure());
    takePlainCaptions();
    ASSERT_FALSE(HasFatalFailure());
    for (int round = 0; round < 3 && !HasFailure(); ++round) {
        SCOPED_TRACE("round " + std::to_string(round + 1));
        ASSERT_TRUE(X.FocusOnRoot());
        // A manager may give the focus straight back to its active window
        // (openbox does); the caption is then active as ever.
        ASSERT_TRUE(xpointer::Drain());
        if (QGuiApplication::focusWindow() != nullptr || X.ActiveWindow() == id) {
            captionShows(plainNormal, "still the active one");
            EXPECT_TRUE(skin->Active()) << "the caption is drawn inactive";
        } else {
            EXPECT_TRUE(xpointer::WaitFor([&] { return !skin->Active(); }))
                << "the caption is drawn active, the manager naming " << X.ActiveWindow();
        }
        ASSERT_TRUE(activatedFromOutside()) << where();
        captionShows(plainNormal, "active again");
        EXPECT_TRUE(xpointer::Drain());
    }
}

// Started again and again in one home, and closed in turn by Exit and by the
// window manager's close: every start opens at the size the program asks,
// where the first start opened, and keeps it.
TEST_F(WindowStatesX11, EveryStartOpensAtTheSizeAndPlaceOfTheFirst)
{
    QRect first;
    for (int start = 0; start < 30 && !HasFailure(); ++start) {
        SCOPED_TRACE("start " + std::to_string(start + 1));
        startMain(start == 0);
        ASSERT_FALSE(HasFatalFailure());
        if (start == 0)
            first = area();
        reachedAndHeld([&] { return normalAt(first); }, "the size and place of the first start");
        if (start % 2 == 0) {
            ASSERT_TRUE(clickOn(main->bExit));
            ended("Exit");
        } else {
            ASSERT_TRUE(closedByTheWindowManager());
            ended("the window manager's close");
        }
    }
}

// A caption button is lit while the pointer is over it and plain once the
// pointer has gone: when the window shrank away from under the pointer
// (the restore button), and after the minimise button (the pointer moved
// away meanwhile).
TEST_F(WindowStatesX11, ACaptionButtonIsLitOnlyWhileThePointerIsOverIt)
{
    startMain(true);
    ASSERT_FALSE(HasFatalFailure());
    takePlainCaptions();
    ASSERT_FALSE(HasFatalFailure());
    for (int round = 0; round < 3 && !HasFailure(); ++round) {
        SCOPED_TRACE("round " + std::to_string(round + 1));
        ASSERT_TRUE(xpointer::MoveTo(captionButton(1)));
        ASSERT_TRUE(xpointer::WaitFor([&] { return caption() != plainNormal; }))
            << "the button does not light";
        ASSERT_TRUE(xpointer::Click());
        reachedAndHeld([&] { return maximised(); }, "the maximise button");
        ASSERT_TRUE(xpointer::MoveTo(park));
        captionShows(plainMaximised, "maximised, the pointer gone");

        // The restore button stands where the maximise button stood, at the
        // screen's corner: the restored window leaves the pointer outside.
        ASSERT_TRUE(xpointer::MoveTo(captionButton(1)));
        ASSERT_TRUE(xpointer::WaitFor([&] { return caption() != plainMaximised; }))
            << "the button does not light";
        ASSERT_TRUE(xpointer::Click());
        reachedAndHeld([&] { return normalAt(normal); }, "the restore button");
        ASSERT_FALSE(area().contains(QCursor::pos()));
        captionShows(plainNormal, "restored from under the pointer");
        EXPECT_TRUE(xpointer::Drain());

        ASSERT_TRUE(xpointer::MoveTo(captionButton(2)));
        ASSERT_TRUE(xpointer::WaitFor([&] { return caption() != plainNormal; }))
            << "the button does not light";
        ASSERT_TRUE(xpointer::Click());
        ASSERT_TRUE(xpointer::WaitFor([&] { return main->WindowState() == wsMinimized && !X.Window(id).Viewable; }))
            << where();
        ASSERT_TRUE(xpointer::MoveTo(park));
        ASSERT_TRUE(activatedFromOutside()) << where();
        reachedAndHeld([&] { return normalAt(normal); }, "the restore after the minimise button");
        captionShows(plainNormal, "restored after the minimise button");
        EXPECT_TRUE(xpointer::Drain());
    }
}

// The size and place the user gave the window by hand come back when the
// window, left maximised at the end, is restored at the next start: by the
// window manager's restore or by the caption's double click. The place
// stored for the next start lies on the screen.
TEST_F(WindowStatesX11, TheUsersSizeComesBackAfterTheProgramWasLeftMaximised)
{
    // Each start comes at the size of the one before: grown and shrunk in
    // turn, back where it began every fourth round, the window stays inside
    // the screen (and no narrower than it may be).
    const QPoint grow[] = {QPoint(70, 40), QPoint(-40, -30), QPoint(50, -20), QPoint(-80, 10)};
    for (int round = 0; round < 10 && !HasFailure(); ++round) {
        SCOPED_TRACE("round " + std::to_string(round + 1));
        startMain(round == 0, round > 0);
        ASSERT_FALSE(HasFatalFailure());
        // The user's own size, by the bottom-right corner.
        const QRect before = area();
        const QPoint corner = before.bottomRight() - QPoint(2, 2);
        ASSERT_TRUE(xpointer::MoveTo(corner));
        ASSERT_TRUE(xpointer::Press());
        const QPoint by = grow[round % 4];
        ASSERT_TRUE(xpointer::MoveTo(corner + by / 2));
        ASSERT_TRUE(xpointer::MoveTo(corner + by));
        ASSERT_TRUE(xpointer::Release());
        const QRect own(before.topLeft(), before.size() + QSize(by.x(), by.y()));
        ASSERT_TRUE(xpointer::WaitFor(
            [&] { return area() == own && main->Width() == own.width() && main->Height() == own.height(); }))
            << "the corner's drag gave " << where();
        EXPECT_TRUE(xpointer::Drain());

        ASSERT_TRUE(X.AskMaximized(id, true));
        reachedAndHeld([&] { return maximised(); }, "the window manager's maximise");
        EXPECT_TRUE(xpointer::Drain());
        FHome.EndProgram();
        main = nullptr;

        startMain(false, true);
        ASSERT_FALSE(HasFatalFailure());
        reachedAndHeld([&] { return maximised(); }, "maximised at the start");
        if (round % 2 == 0) {
            ASSERT_TRUE(X.AskMaximized(id, false));
        } else {
            ASSERT_TRUE(doubleClickCaption());
        }
        reachedAndHeld([&] { return normalAt(own); }, round % 2 == 0 ? "the window manager's restore"
                                                                     : "the double click's restore");
        EXPECT_TRUE(xpointer::Drain());
        FHome.EndProgram();
        main = nullptr;
    }
}

namespace {
// The four previews alone, on the screen of the test's entry; they are
// placed without a window manager too.
class PreviewsX11 : public WindowManagerX11 {
protected:
    PreviewsX11() : WindowManagerX11(false) {}
};
}  // namespace

// Four conversions on four threads, each with its preview: the previews
// open where they cover none of the others nor any control of the main
// window the run leaves enabled (its list, Stop, Pause and the other
// buttons still enabled, the output folder and its "..."), nor the
// caption's buttons, nor its resize grip, with the main window where it
// starts and where the user moved it, at the right edge of the work area,
// and each caption shows the picture's time whole. Where the work area has
// room beside the main window (twice its width) they leave all of it in
// view. The program's modal windows open above them (where the main window
// starts).
TEST_F(PreviewsX11, FourPreviewsCoverNeitherEachOtherNorTheMainWindow)
{
    for (const bool moved : {false, true}) {
        SCOPED_TRACE(moved ? "main window at the right edge" : "main window where it starts");
        startProgram(!moved);
        ASSERT_FALSE(HasFatalFailure());
        const uint32_t id = windowId(main);
        if (moved) {
            // Dragged by the user: the window manager has the word.
            const QRect work = X.WorkArea();
            const QRect frame = X.Frame(id).Area;
            const QPoint to(work.right() + 1 - frame.width(), frame.y());
            ASSERT_TRUE(DragByCaption(X, main, to))
                << "the main window stands at " << X.Frame(id).Area.x() << "," << X.Frame(id).Area.y();
            EXPECT_TRUE(xpointer::Drain());
        }
        const bool room = X.WorkArea().width() >= 2 * X.Frame(id).Area.width();
        const QList<TPreviewForm*> shown = fourPreviewsHeld();
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_EQ(shown.size(), 4);
        expectPreviewsPlaced(shown, room);
        // Each shows the picture at a size one can watch it at, and its time.
        for (qsizetype i = 0; i < shown.size(); ++i) {
            TPreviewForm* preview = shown[i];
            EXPECT_GE(std::max(preview->ClientWidth(), preview->ClientHeight()), 128)
                << preview->ClientWidth() << "x" << preview->ClientHeight();
            expectTimeReadable(preview, "preview " + std::to_string(i + 1));
        }
        if (!moved)
            expectDialogsAbovePreviews(shown);
        stopTheRun();
        FHome.EndProgram();
        main = nullptr;
    }
}

namespace {
// The same without a window manager.
class ModalAbovePreviewsX11 : public WindowManagerX11 {
protected:
    ModalAbovePreviewsX11() : WindowManagerX11(false) {}
};
}  // namespace

// The modal windows of a run's four previews, without a window manager: the
// program's own stacking keeps them above the previews (a preview that
// opens while one is up maps above it unless the program raises it).
TEST_F(ModalAbovePreviewsX11, TheProgramsModalWindowsOpenAboveThePreviewsOfARun)
{
    startProgram(true);
    ASSERT_FALSE(HasFatalFailure());
    const QList<TPreviewForm*> shown = fourPreviewsHeld();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(shown.size(), 4);
    expectDialogsAbovePreviews(shown);
    stopTheRun();
}

namespace {
// Where the keys the X server delivers land: the toolkit's windows that
// receive them, in order.
class TKeyLandings : public QObject {
public:
    QList<const QWindow*> Windows;
    bool eventFilter(QObject* Watched, QEvent* Event) override
    {
        if (Event->type() == QEvent::KeyPress && Event->spontaneous())
            if (const auto* window = qobject_cast<const QWindow*>(Watched))
                Windows << window;
        return false;
    }
};
}  // namespace

// The user types in the main window, key by key with real keys, while a
// conversion's preview opens: every key lands in the main window, none in
// the preview, and the main window stays the active one.
TEST_F(PreviewsX11, APreviewOpeningWhileTheUserTypesTakesNoKey)
{
    startProgram(true);
    ASSERT_FALSE(HasFatalFailure());
    const uint32_t id = windowId(main);
    ASSERT_TRUE(xpointer::WaitFor([&] { return X.ActiveWindow() == id; })) << "the main window is not active";
    TKeyLandings landed;
    qApp->installEventFilter(&landed);
    const std::unique_ptr<IPreviewWindow> window = PreviewWindowFactory()([] {});
    auto* preview = dynamic_cast<TPreviewForm*>(window.get());
    ASSERT_NE(preview, nullptr);
    QImage picture(320, 240, QImage::Format_RGB32);
    picture.fill(qRgb(40, 160, 90));
    // A few keys before the preview opens, then on while the window manager
    // maps, places and (wrongly) focuses it, and for a while after.
    int typed = 0, afterShown = 0;
    while (afterShown < 12 && typed < 200 && !HasFatalFailure()) {
        if (typed == 3)
            window->PaintFrame(picture, 1, 40000);
        ASSERT_TRUE(xpointer::Xdotool({QStringLiteral("key"), QStringLiteral("a")}));
        ++typed;
        ASSERT_TRUE(xpointer::WaitFor([&] { return landed.Windows.size() == typed; }))
            << "key " << typed << " reached no window of the program";
        if (typed > 3 && X.Window(windowId(preview)).Viewable && X.Managed(windowId(preview)))
            ++afterShown;
    }
    qApp->removeEventFilter(&landed);
    EXPECT_EQ(afterShown, 12) << "the preview did not show";
    const QWindow* mainWindow = main->Widget()->windowHandle();
    for (int i = 0; i < landed.Windows.size(); ++i)
        EXPECT_EQ(landed.Windows[i], mainWindow)
            << "key " << i + 1 << " of " << typed << " landed in "
            << (landed.Windows[i] == preview->Widget()->windowHandle() ? "the preview" : "another window");
    EXPECT_EQ(X.ActiveWindow(), id) << "the main window is no longer the active one";
}

namespace {
// Windows the window manager moves: by a rule of its own (one that keeps a
// window inside the work area) and by the user's hand on its title bar. The
// program then knows where each window stands, as the X server shows it, so
// the next drag of its own starts from there, and a preview stays where its
// user leaves it.
class WindowMovesX11 : public WindowManagerX11 {
protected:
    void TearDown() override
    {
        FPaints.stop();
        FPreview.reset();
        WindowManagerX11::TearDown();
    }

    // A conversion's preview showing its first picture, once the window
    // manager has mapped it; with Stream, a picture every 100 ms after it,
    // as a running conversion hands them.
    TPreviewForm* openPreview(bool Stream)
    {
        FPaints.stop();
        FPreview.reset();
        FPreview = PreviewWindowFactory()([] {});
        auto* preview = dynamic_cast<TPreviewForm*>(FPreview.get());
        EXPECT_NE(preview, nullptr);
        if (preview == nullptr)
            return nullptr;
        QImage picture(320, 240, QImage::Format_RGB32);
        picture.fill(qRgb(40, 160, 90));
        FFrame = 1;
        FPreview->PaintFrame(picture, FFrame, 40000);
        if (Stream) {
            FPaints.setInterval(100);
            QObject::connect(&FPaints, &QTimer::timeout, &FTimers, [this, picture] {
                ++FFrame;
                FPreview->PaintFrame(picture, FFrame, int64_t(FFrame) * 40000);
            });
            FPaints.start();
        }
        // A preview that draws a frame of its own (the program's skin) may
        // be left without one of the manager's (metacity frames no window
        // that asks for none).
        const uint32_t id = windowId(preview);
        EXPECT_TRUE(xpointer::WaitFor(
            [&] { return X.Window(id).Viewable && (preview->CustomFrame() || X.Frame(id).Id != id); }))
            << "the preview is not mapped by the window manager";
        EXPECT_TRUE(xpointer::Drain());
        return preview;
    }

    // The program's idea of where Form stands is the X server's.
    static bool knows(const xview::TXServer& X, TCustomForm* Form)
    {
        const QRect shown = X.Window(windowId(Form)).Area;
        return Form->Widget()->geometry().topLeft() == shown.topLeft() && Form->Left() == shown.left()
               && Form->Top() == shown.top();
    }
    // Waits until the program knows where Form stands; the place otherwise.
    std::string knowsWhere(TCustomForm* Form) const
    {
        if (xpointer::WaitFor([&] { return knows(X, Form); }))
            return std::string();
        return "the X server shows the window at " + xview::Describe(X.Window(windowId(Form)).Area) + ", the program has "
               + std::to_string(Form->Left()) + "," + std::to_string(Form->Top()) + " (toolkit "
               + std::to_string(Form->Widget()->geometry().x()) + "," + std::to_string(Form->Widget()->geometry().y())
               + ")";
    }

    // The real pointer pressed at From on the window Form, once the X
    // server shows it there, moved by By in steps as a hand moves it, and
    // released.
    testing::AssertionResult dragFrom(TCustomForm* Form, QPoint From, QPoint By) const
    {
        // A user's hand comes once the window stands where the manager
        // leaves it, and the program has looked.
        if (!xpointer::WaitFor([Form] { return !Form->PlaceSettling(); }))
            return testing::AssertionFailure() << "the program still waits to see where the window stands";
        if (testing::AssertionResult shown = ShowsAt(X, windowId(Form), From); !shown)
            return shown;
        if (!xpointer::MoveTo(From) || !xpointer::Press())
            return testing::AssertionFailure() << "xdotool failed to press";
        constexpr int steps = 8;
        for (int i = 1; i <= steps; ++i)
            if (!xpointer::MoveTo(From + By * i / steps))
                return testing::AssertionFailure() << "xdotool failed to move the pointer";
        if (!xpointer::Release())
            return testing::AssertionFailure() << "xdotool failed to release";
        return testing::AssertionSuccess();
    }
    // Form, wherever the window manager left it, dragged by the point Grip
    // gives to Off from the middle of the work area: it lands where the
    // pointer drops it, and the program knows where it stands.
    void dragBack(TCustomForm* Form, const std::function<QPoint()>& Grip, QPoint Off)
    {
        const uint32_t id = windowId(Form);
        const QRect kept = X.Frame(id).Area;
        const QPoint back = X.WorkArea().center() - kept.center() + Off;
        ASSERT_TRUE(dragFrom(Form, Grip(), back));
        const QRect to = kept.translated(back);
        EXPECT_TRUE(xpointer::WaitFor([&] { return X.Frame(id).Area == to; }))
            << "dragged from " << xview::Describe(kept) << " by " << back.x() << "," << back.y() << ", the window stands at "
            << xview::Describe(X.Frame(id).Area) << ", not at " << xview::Describe(to);
        EXPECT_EQ(knowsWhere(Form), "") << "after the drag back";
    }
    // Where Form's skinned caption is on the screen (its top, clear of the
    // icon and the buttons), read from where the X server shows the window.
    QPoint skinCaption(TCustomForm* Form) const
    {
        const QRect window = X.Window(windowId(Form)).Area;
        const int caption = Form->ClientToScreen(TPoint{0, 0}).Y - Form->Widget()->geometry().top();
        return QPoint(window.left() + window.width() / 3, window.top() + std::max(4, caption / 2));
    }
    // The middle of the preview's picture on the screen.
    QPoint pictureCentre(TPreviewForm* Preview) const
    {
        const QRect w = X.Window(windowId(Preview)).Area;
        const TPoint at = Preview->Picture()->ClientToScreen(
            TPoint{Preview->Picture()->Width() / 2, Preview->Picture()->Height() / 2});
        return w.topLeft() + QPoint(at.X, at.Y) - Preview->Widget()->mapToGlobal(QPoint(0, 0));
    }

    std::unique_ptr<IPreviewWindow> FPreview;
    QTimer FPaints;
    int FFrame = 0;
};

}  // namespace

// The main window dragged by its caption partly past the work area (a
// window manager may keep it inside, icewm does), and back: the program
// knows where the window manager left it, and the drag back lands where the
// pointer drops it.
TEST_F(WindowMovesX11, TheMainWindowDraggedPastTheWorkAreaIsDraggedOnFromWhereItStands)
{
    startProgram(true);
    ASSERT_FALSE(HasFatalFailure());
    const uint32_t id = windowId(main);
    // Past the bottom, the right, and both; back towards the middle.
    const QPoint past[] = {QPoint(0, 1), QPoint(1, 0), QPoint(1, 1)};
    for (const QPoint& way : past) {
        SCOPED_TRACE("past " + std::to_string(way.x()) + "," + std::to_string(way.y()));
        const QRect work = X.WorkArea(), frame = X.Frame(id).Area;
        const QPoint out((work.right() + 40 - frame.right()) * way.x(), (work.bottom() + 40 - frame.bottom()) * way.y());
        ASSERT_TRUE(dragFrom(main, skinCaption(main), out));
        const std::string unknown = knowsWhere(main);
        EXPECT_EQ(unknown, "") << "after the drag past the work area";
        dragBack(main, [&] { return skinCaption(main); }, QPoint());
    }
}

// A preview dragged by its picture partly past the work area, and back:
// the drag back lands where the pointer drops it, however the window
// manager kept it inside the first time.
TEST_F(WindowMovesX11, APreviewDraggedPastTheWorkAreaIsDraggedOnFromWhereItStands)
{
    startProgram(true);
    ASSERT_FALSE(HasFatalFailure());
    TPreviewForm* preview = openPreview(false);
    ASSERT_NE(preview, nullptr);
    const uint32_t id = windowId(preview);
    const QPoint past[] = {QPoint(0, 1), QPoint(1, 1), QPoint(-1, -1)};
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    for (const QPoint& way : past) {
        SCOPED_TRACE("past " + std::to_string(way.x()) + "," + std::to_string(way.y()));
        const QRect work = X.WorkArea(), frame = X.Frame(id).Area;
        // Pressed near the picture's edge on the way, the pointer taken to
        // the screen's edge: the frame goes past it, and past the work area.
        const QSize shown(preview->Picture()->Width(), preview->Picture()->Height());
        const QRect picture(pictureCentre(preview) - QPoint(shown.width() / 2, shown.height() / 2), shown);
        const QPoint from(way.x() > 0 ? picture.right() - 4 : way.x() < 0 ? picture.left() + 4 : picture.center().x(),
                          way.y() > 0 ? picture.bottom() - 4 : way.y() < 0 ? picture.top() + 4 : picture.center().y());
        const QPoint edge(way.x() > 0 ? screen.right() - 1 : way.x() < 0 ? screen.left() + 1 : from.x(),
                          way.y() > 0 ? screen.bottom() - 1 : way.y() < 0 ? screen.top() + 1 : from.y());
        ASSERT_FALSE(work.contains(frame.translated(edge - from))) << "the drag stays inside the work area";
        ASSERT_TRUE(dragFrom(preview, from, edge - from));
        EXPECT_EQ(knowsWhere(preview), "") << "after the drag past the work area";
        dragBack(preview, [&] { return pictureCentre(preview); }, QPoint(way.x() * 40, way.y() * 30));
    }
}

// A preview the window manager puts its title bar on (one shown without the
// program's skin), dragged by that title bar five times while it shows one
// picture and five times while pictures come every 100 ms: each time it
// stays where it was dropped (some managers tell of the move only once the
// button is up).
TEST_F(WindowMovesX11, APreviewDraggedByTheWindowManagersTitleBarStaysWhereDropped)
{
    FHome.App = std::make_unique<TApplication>(nullptr);
    FHome.App->Initialize();
    for (const bool stream : {false, true}) {
        SCOPED_TRACE(stream ? "pictures every 100 ms" : "one picture");
        TPreviewForm* preview = openPreview(stream);
        ASSERT_NE(preview, nullptr);
        const uint32_t id = windowId(preview);
        const QRect work = X.WorkArea();
        const QSize size = X.Frame(id).Area.size();
        const QPoint middle = work.center() - QPoint(size.width() / 2, size.height() / 2);
        // Around the middle of the work area, clear of its edges and the
        // main window's, where no manager snaps a window.
        const QPoint spots[] = {QPoint(-150, -100), QPoint(120, -60), QPoint(-80, 90), QPoint(150, 100),
                                QPoint(-40, -30)};
        for (const QPoint& spot : spots) {
            const QPoint to = middle + spot;
            SCOPED_TRACE("dropped at " + std::to_string(to.x()) + "," + std::to_string(to.y()));
            // Settled first: icewm's task bar may grow after the manager has
            // taken the screen, and the preview that opened over its top is
            // then fitted above it; a press where it stood before misses the
            // title bar.
            // The frame and the window are read as one look: openbox on a
            // busy machine still mapping the window shows its frame first
            // where the window stood (its title bar above the screen), and a
            // grip taken from two looks either side of its placing misses.
            QRect frame, window;
            ASSERT_TRUE(xpointer::WaitFor([&] {
                const xview::TWindow f = X.Frame(id);
                frame = f.Area;
                window = X.Window(id).Area;
                return f.Id != id && f.Viewable && frame.contains(window) && X.WorkArea().contains(frame)
                       && knows(X, preview) && X.Frame(id).Area == frame && X.Window(id).Area == window;
            })) << "the preview stands at "
                << xview::Describe(X.Frame(id).Area) << " in a work area of " << xview::Describe(X.WorkArea()) << "; "
                << knowsWhere(preview);
            const int above = window.top() - frame.top();
            ASSERT_GT(above, 8) << "the window manager draws no title bar";
            // Where the manager left it (one may lag the pointer's last
            // step), once the program knows it; then it stays there. A
            // manager behind its events on a busy machine may lose a drag
            // (icewm left the preview where it stood): it is dragged again.
            const QPoint way = to - frame.topLeft();
            const auto reached = [&] {
                return (X.Frame(id).Area.topLeft() - to).manhattanLength() * 4 < way.manhattanLength();
            };
            // The grip on the title bar, from where the frame stands as the
            // drag starts.
            const QPoint grip(window.left() - frame.left() + window.width() / 3, above / 2);
            ASSERT_TRUE(DragWindowUntil(X, id, X.Frame(id).Area.topLeft() + grip, to, reached));
            const auto dropped = [&] { return reached() && knows(X, preview); };
            ASSERT_TRUE(xpointer::WaitFor(dropped))
                << "dragged from " << xview::Describe(frame) << ", the preview stands at " << xview::Describe(X.Frame(id).Area)
                << (X.Frame(id).Id == id ? " without the manager's frame" : "")
                << (X.Window(id).Viewable ? "" : ", unmapped") << (X.WindowManagerRunning() ? "" : ", no manager")
                << "; the work area " << xview::Describe(X.WorkArea()) << "; " << knowsWhere(preview);
            const QPoint at = X.Frame(id).Area.topLeft();
            ASSERT_TRUE(xpointer::Drain());
            // A manager that lagged the pointer may still take the last step
            // towards the drop; going anywhere farther from it is the fault.
            const int off = (at - to).manhattanLength();
            EXPECT_FALSE(xpointer::WaitFor([&] { return (X.Frame(id).Area.topLeft() - to).manhattanLength() > off; }, 1000))
                << "the preview went from where it was dropped (" << at.x() << "," << at.y() << ") to "
                << xview::Describe(X.Frame(id).Area);
            EXPECT_EQ(knowsWhere(preview), "");
        }
    }
}

namespace {

// The screen changes size under a window manager (RandR on a nested X
// server whose screen can change size; the test's ctest entry starts it):
// the window manager moves the program's windows as it sees fit (icewm puts
// them at the screen's corner), and the program knows where they stand.
class ScreenChangeMovesX11 : public WindowMovesX11 {
protected:
    void SetUp() override
    {
        WindowMovesX11::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        if (QStandardPaths::findExecutable(QStringLiteral("xrandr")).isEmpty())
            GTEST_SKIP() << "needs xrandr";
        FLarge = QGuiApplication::primaryScreen()->geometry().size();
        ASSERT_GE(FLarge.width(), 1280) << "the screen cannot shrink to 1024x768";
    }
    void TearDown() override
    {
        WindowMovesX11::TearDown();
        if (!FLarge.isEmpty())
            resize(FLarge);
    }
    // Sets the screen's size, as the system does when a monitor comes or
    // goes; true once the X server, the toolkit and the window manager's
    // work area have it.
    bool resize(QSize Size)
    {
        if (QGuiApplication::primaryScreen()->geometry().size() == Size)
            return true;
        const QRect before = X.WorkArea();
        const QString size = QString::number(Size.width()) + QLatin1Char('x') + QString::number(Size.height());
        if (vorlane::test::RunTool(QStringLiteral("xrandr"), {QStringLiteral("-s"), size}).ExitCode != 0)
            return false;
        return xpointer::WaitFor(
            [&] {
                const QRect work = X.WorkArea();
                return QGuiApplication::primaryScreen()->geometry().size() == Size && work != before
                       && work.right() < Size.width() && work.bottom() < Size.height();
            },
            10000);
    }

    QSize FLarge;
};

}  // namespace

// The screen shrinks with the main window and a preview open; then the main
// window is dragged by its caption six times, and the preview by the window
// manager's title bar and by its picture: each lands where it is dropped.
TEST_F(ScreenChangeMovesX11, AfterTheScreenShrankEveryDragLandsWhereItIsDropped)
{
    startProgram(true);
    ASSERT_FALSE(HasFatalFailure());
    TPreviewForm* preview = openPreview(false);
    ASSERT_NE(preview, nullptr);
    ASSERT_TRUE(resize(QSize(1024, 768))) << "the screen did not shrink";
    const uint32_t id = windowId(main), previewId = windowId(preview);
    // The window manager has moved the windows where it would.
    EXPECT_EQ(knowsWhere(main), "") << "the main window, after the screen shrank";
    EXPECT_EQ(knowsWhere(preview), "") << "the preview, after the screen shrank";
    EXPECT_TRUE(xpointer::Drain());
    const QRect work = X.WorkArea();
    // Inside the work area and clear of its edges, where no manager snaps
    // the window.
    const QSize size = X.Frame(id).Area.size();
    const QPoint room(std::max(0, work.width() - size.width()), std::max(0, work.height() - size.height()));
    const QPoint spots[] = {QPoint(room.x() / 2, room.y() / 2), QPoint(room.x() / 4, room.y() * 3 / 4),
                            QPoint(room.x() * 3 / 4, room.y() / 4), QPoint(room.x() / 3, room.y() / 3),
                            QPoint(room.x() * 2 / 3, room.y() * 2 / 3), QPoint(room.x() / 2, room.y() / 4)};
    for (const QPoint& spot : spots) {
        const QPoint to = work.topLeft() + spot;
        SCOPED_TRACE("main window dropped at " + std::to_string(to.x()) + "," + std::to_string(to.y()));
        const QRect frame = X.Frame(id).Area;
        ASSERT_TRUE(dragFrom(main, skinCaption(main), to - frame.topLeft()));
        EXPECT_TRUE(xpointer::WaitFor([&] { return X.Frame(id).Area.topLeft() == to; }))
            << "the main window stands at " << xview::Describe(X.Frame(id).Area) << ", dragged from " << xview::Describe(frame);
        EXPECT_EQ(knowsWhere(main), "");
    }
    // The preview, over the middle of the main window.
    const QRect middle = X.Frame(id).Area;
    const QSize previewSize = X.Frame(previewId).Area.size();
    const QPoint to = middle.center() - QPoint(previewSize.width() / 2, previewSize.height() / 2);
    EXPECT_TRUE(DragByCaption(X, preview, to, 0)) << "the preview stands at " << xview::Describe(X.Frame(previewId).Area);
    ASSERT_TRUE(xpointer::Drain());
    EXPECT_FALSE(xpointer::WaitFor([&] { return X.Frame(previewId).Area.topLeft() != to; }, 1000))
        << "the preview went from where it was dropped to " << xview::Describe(X.Frame(previewId).Area);
    const QPoint by(-70, 50);
    ASSERT_TRUE(dragFrom(preview, pictureCentre(preview), by));
    EXPECT_TRUE(xpointer::WaitFor([&] { return X.Frame(previewId).Area.topLeft() == to + by; }))
        << "the preview dragged by its picture stands at " << xview::Describe(X.Frame(previewId).Area);
    EXPECT_EQ(knowsWhere(preview), "");
}

namespace {
// Every window of the program under the window manager of the test's entry,
// one that may frame every window with a title bar of its own whatever the
// window asks (fvwm's default setup does).
class ManagerFrameX11 : public WindowManagerX11 {
protected:
    // Once the window shows, it has exactly one title bar: the window
    // manager's above it (the manager's frame reaching higher than a
    // border's width above the window) or the program's own caption at its
    // top (its client area starting that far below the window's top);
    // never both, never none.
    void expectOneTitleBar(TCustomForm* Form, const std::string& What)
    {
        SCOPED_TRACE(What);
        const uint32_t id = windowId(Form);
        const auto managers = [&] { return X.Window(id).Area.top() - X.Frame(id).Area.top() > 8; };
        const auto own = [&] {
            return Form->ClientToScreen(TPoint{0, 0}).Y - Form->Widget()->mapToGlobal(QPoint(0, 0)).y() > 8;
        };
        // The manager frames a window a moment after it maps, and the
        // program answers its frame.
        const auto one = [&] { return X.Window(id).Viewable && X.Managed(id) && managers() != own(); };
        xpointer::WaitFor(one);
        EXPECT_TRUE(xpointer::Drain());
        ASSERT_TRUE(X.Window(id).Viewable) << What << " is not mapped";
        EXPECT_TRUE(one()) << What << " has " << (managers() ? "two title bars" : "no title bar")
                           << ": the manager's frame at " << X.Frame(id).Area.y() << ", the window at "
                           << X.Window(id).Area.y() << ", its client "
                           << Form->ClientToScreen(TPoint{0, 0}).Y - Form->Widget()->mapToGlobal(QPoint(0, 0)).y()
                           << " px below its top";
    }
};
}  // namespace

// The main window, Settings, About, the output options and a conversion's
// preview each show one title bar, whether the window manager honours the
// program's wish to draw its own caption or frames the window anyway; and
// the main window's controls still take the pointer's clicks.
TEST_F(ManagerFrameX11, EveryWindowShowsOneTitleBar)
{
    main = FHome.StartProgram(&dialogs);
    expectOneTitleBar(main, "the main window");
    modal<TfrmSettings>([this] { main->Settings1->Click(); },
                        [this](TfrmSettings* f) {
                            expectOneTitleBar(f, "settings");
                            EXPECT_TRUE(clickOn(f->bOk));
                        },
                        "settings");
    modal<TfrmAbout>([this] { main->About1->Click(); },
                     [this](TfrmAbout* f) {
                         expectOneTitleBar(f, "about");
                         EXPECT_TRUE(clickOn(f->btnOk));
                     },
                     "about");
    dialogs.OpenFiles = QStringList{clips.first()};
    modal<TfrmOption>([this] { EXPECT_TRUE(clickOn(main->bAdd)); },
                      [this](TfrmOption* f) {
                          expectOneTitleBar(f, "output options");
                          EXPECT_TRUE(clickOn(f->btnCancel));
                      },
                      "output options");
    const std::unique_ptr<IPreviewWindow> window = shownPreview();
    auto* preview = dynamic_cast<TPreviewForm*>(window.get());
    ASSERT_NE(preview, nullptr);
    expectOneTitleBar(preview, "a preview");
}

namespace {
class WindowParentsX11 : public WindowManagerX11 {
protected:
    WindowParentsX11() : WindowManagerX11(false) {}

    // The window shows, taken in by the window manager where one runs, and
    // with one title bar: a program's window the manager frames with its
    // own title bar leaves its caption to it a moment later, and its
    // controls move up then.
    bool settled(uint32_t Id) const
    {
        if (!X.Window(Id).Viewable)
            return false;
        if (!X.WindowManagerRunning())
            return true;
        const QWidget* w = QWidget::find(WId(Id));
        const auto* t = dynamic_cast<const IToolkitWidget*>(w);
        auto* form = t != nullptr ? dynamic_cast<TCustomForm*>(t->OwnerControl()) : nullptr;
        if (!X.Managed(Id))
            return false;
        if (form == nullptr)
            return true;
        const bool managers = X.Window(Id).Area.top() - X.Frame(Id).Area.top() > 8;
        const bool own = form->ClientToScreen(TPoint{0, 0}).Y - form->Widget()->mapToGlobal(QPoint(0, 0)).y() > 8;
        return managers != own;
    }

    // Once Form's window shows (framed, where a manager frames it), its
    // frame and the frame of the window it belongs to.
    std::pair<xview::TWindow, xview::TWindow> shownFrames(uint32_t Id, uint32_t Parent) const
    {
        xpointer::WaitFor([&] { return settled(Id); });
        EXPECT_TRUE(xpointer::Drain());
        return {X.Frame(Id), X.Frame(Parent)};
    }
    // Id's window names Parent's as the one it belongs to, shows its frame
    // inside the work area and, where it is not a preview (the program
    // places those beside the main window), centred over Parent's frame (a
    // title bar's height off at most: the managers' frames differ), moved
    // inside the work area; over CentredOver's where that is given (a
    // dialog the program centres on the main window).
    // With Group, it may name the program's whole group of windows instead
    // (the toolkit's dialogs on X), which the window manager keeps it above.
    void expectBelongs(uint32_t Id, uint32_t Parent, const std::string& What, bool Centred = true,
                       uint32_t CentredOver = 0, bool Group = false)
    {
        SCOPED_TRACE(What);
        const auto [frame, parent] = shownFrames(Id, CentredOver != 0 ? CentredOver : Parent);
        ASSERT_TRUE(frame.Viewable) << What << " is not mapped";
        if (Group) {
            EXPECT_NE(X.TransientFor(Id), 0u) << What << " is no dialog of the program's windows";
        } else {
            EXPECT_EQ(X.TransientFor(Id), Parent) << What << " is no dialog of its parent window";
        }
        if (!Centred) {
            expectInside(frame.Area, What);
            return;
        }
        // A manager that first puts a new window by its own rule (awesome's:
        // where it overlaps the fewest windows, in a corner of the screen)
        // moves it once the program asks its place again: on a busy machine
        // that request is answered a while after the window showed, so the
        // place is waited for. A dialog the program leaves where the
        // manager put it never comes.
        QRect area = frame.Area;
        QPoint at = centredOn(parent.Area, area.size());
        xpointer::WaitFor([&] {
            area = X.Frame(Id).Area;
            at = centredOn(parent.Area, area.size());
            return (area.topLeft() - at).manhattanLength() <= 30;
        });
        expectInside(area, What);
        EXPECT_LE((area.topLeft() - at).manhattanLength(), 30)
            << What << " at " << area.x() << "," << area.y() << " " << area.width() << "x" << area.height()
            << ", centred over the window at " << parent.Area.x() << "," << parent.Area.y() << " "
            << parent.Area.width() << "x" << parent.Area.height() << " would be " << at.x() << "," << at.y();
    }
};
}  // namespace

// Every dialog (Settings, About, the output options, the filters opened from
// them, a message, the file dialog, which names the program's windows) and a
// conversion's preview is a window of the window it opens over: the window manager hears so (a tiling one
// floats it there, a panel lists only the parent), and each opens centred
// over it and inside the work area.
TEST_F(WindowParentsX11, EveryDialogAndPreviewIsAWindowOfItsParent)
{
    main = FHome.StartProgram(&dialogs);
    const uint32_t top = windowId(main);
    ASSERT_TRUE(xpointer::WaitFor([&] { return X.Window(top).Viewable; })) << "the main window is not mapped";
    modal<TfrmSettings>([this] { main->Settings1->Click(); },
                        [&](TfrmSettings* f) {
                            expectBelongs(windowId(f), top, "settings");
                            EXPECT_TRUE(clickOn(f->bOk));
                        },
                        "settings");
    modal<TfrmAbout>([this] { main->About1->Click(); },
                     [&](TfrmAbout* f) {
                         expectBelongs(windowId(f), top, "about");
                         EXPECT_TRUE(clickOn(f->btnOk));
                     },
                     "about");
    dialogs.OpenFiles = QStringList{clips.first()};
    modal<TfrmOption>([this] { EXPECT_TRUE(clickOn(main->bAdd)); },
                      [&](TfrmOption* f) {
                          expectBelongs(windowId(f), top, "output options");
                          EXPECT_TRUE(clickOn(f->btnAdv));
                          modal<TfrmFilters>([this, f] { EXPECT_TRUE(clickOn(f->btnFilters)); },
                                             [&](TfrmFilters* filters) {
                                                 expectBelongs(windowId(filters), windowId(f), "filters", true, top);
                                                 EXPECT_TRUE(clickOn(filters->btnCancel));
                                             },
                                             "filters");
                          EXPECT_TRUE(clickOn(f->btnCancel));
                      },
                      "output options");
    modal<TCustomForm>([] { CreateMessageDialog(QStringLiteral("A message"), mtInformation, {mbOK})->ShowModal(); },
                       [&](TCustomForm* f) {
                           expectBelongs(windowId(f), top, "a message");
                           f->SetModalResult(mrOk);
                       },
                       "a message");
    // The toolkit's file dialog the program opens for Add Video.
    bool seen = false;
    QTimer look;
    QObject::connect(&look, &QTimer::timeout, [&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<QFileDialog*>(w); d != nullptr && d->isVisible() && !seen) {
                seen = true;
                expectBelongs(uint32_t(d->winId()), top, "the file dialog", true, 0, true);
                d->reject();
            }
    });
    look.start(10);
    TOpenDialog open(nullptr);
    open.SetTitle(QStringLiteral("Add Video"));
    EXPECT_FALSE(CreateDefaultDialogService()->ExecuteOpen(open));
    look.stop();
    EXPECT_TRUE(seen) << "the file dialog did not open";
    const std::unique_ptr<IPreviewWindow> window = shownPreview();
    auto* preview = dynamic_cast<TPreviewForm*>(window.get());
    ASSERT_NE(preview, nullptr);
    expectBelongs(windowId(preview), top, "a preview", false);
    // Listed by no task bar: a panel that lists a window's dialogs too
    // leaves out the ones that ask so.
    if (X.WindowManagerRunning()) {
        EXPECT_TRUE(X.States(windowId(preview)).contains(QStringLiteral("_NET_WM_STATE_SKIP_TASKBAR")))
            << X.States(windowId(preview)).join(u' ').toStdString();
    }
}

namespace {
// A screen of 800x600 (the test's entry gives it), the managers' bars and
// title bars taking part of it.
class SmallScreenX11 : public WindowParentsX11 {
protected:
    // The controls of Form the user can act on (shown and enabled) that the
    // pointer cannot reach where the X server shows the window: off the
    // screen or under another window (a panel beside the work area among
    // them) at their left end, middle or right end; each named, with the
    // point.
    QStringList unreachable(TCustomForm* Form) const
    {
        static const QStringList passive{QStringLiteral("TLabel"), QStringLiteral("TImage"), QStringLiteral("TBevel"),
                                         QStringLiteral("TShape"), QStringLiteral("TProgressBar")};
        const uint32_t id = windowId(Form);
        const QPoint origin = Form->Widget()->mapToGlobal(QPoint(0, 0));
        const QPoint shown = X.Window(id).Area.topLeft();
        const uint32_t frame = X.Frame(id).Id;
        const QRect screen = X.ScreenArea();
        QStringList out;
        forEachActiveControl(
            Form, passive, [](const TWinControl& Holder) { return Holder.ControlCount() > 0; },
            [&](TControl* C) {
                const TPoint at = C->ClientToScreen(TPoint{0, 0});
                const QRect r(shown + QPoint(at.X, at.Y) - origin, QSize(C->Width(), C->Height()));
                for (const QPoint p : {QPoint(r.left() + 2, r.center().y()), r.center(), QPoint(r.right() - 2, r.center().y())})
                    if (!screen.contains(p) || X.TopmostAt(p) != frame) {
                        out << QStringLiteral("%1 at %2,%3").arg(C->Name()).arg(p.x()).arg(p.y());
                        break;
                    }
            });
        return out;
    }
};
}  // namespace

// On a small screen every window of the program stands with its frame, the
// window manager's title bar among it, wholly inside the work area: the main
// window where it starts, Settings, About, the output options short and
// long, and the filters. A dialog of a fixed size wider than the whole work
// area (the output options, 740 px with fvwm's frame beside the 680 px
// its panel leaves) starts at the work area's left edge, wholly on the
// screen and stacked above the panel (fvwm's default setup keeps the panel
// in the windows' own layer): the pointer reaches every control of every
// window.
TEST_F(SmallScreenX11, EveryFrameStandsInsideTheWorkArea)
{
    main = FHome.StartProgram(&dialogs);
    const auto inside = [&](TCustomForm* Form, const std::string& What) {
        SCOPED_TRACE(What);
        const uint32_t Id = windowId(Form);
        const QRect work = X.WorkArea();
        const auto fits = [&] {
            const QRect frame = X.Frame(Id).Area;
            const bool wide = frame.width() > work.width(), tall = frame.height() > work.height();
            const QRect kept(wide ? work.left() : frame.left(), tall ? work.top() : frame.top(),
                             std::min(frame.width(), work.width()), std::min(frame.height(), work.height()));
            return work.contains(kept) && (!wide || frame.left() == work.left()) && (!tall || frame.top() == work.top())
                   && X.ScreenArea().contains(frame);
        };
        // The manager frames the window, then the program answers the frame.
        xpointer::WaitFor([&] { return settled(Id) && fits() && unreachable(Form).isEmpty(); });
        EXPECT_TRUE(xpointer::Drain());
        ASSERT_TRUE(X.Window(Id).Viewable) << What << " is not mapped";
        const QRect frame = X.Frame(Id).Area;
        EXPECT_TRUE(fits()) << What << " at " << frame.x() << "," << frame.y() << " " << frame.width() << "x"
                            << frame.height() << " in a work area at " << work.x() << "," << work.y() << " "
                            << work.width() << "x" << work.height() << " on a screen of " << X.ScreenArea().width()
                            << "x" << X.ScreenArea().height();
        EXPECT_EQ(unreachable(Form).join(QStringLiteral(", ")).toStdString(), "")
            << What << " at " << frame.x() << "," << frame.y() << " " << frame.width() << "x" << frame.height()
            << ": controls off the screen or under another window";
    };
    inside(main, "the main window");
    modal<TfrmSettings>([this] { main->Settings1->Click(); },
                        [&](TfrmSettings* f) {
                            inside(f, "settings");
                            EXPECT_TRUE(clickOn(f->bOk));
                        },
                        "settings");
    modal<TfrmAbout>([this] { main->About1->Click(); },
                     [&](TfrmAbout* f) {
                         inside(f, "about");
                         EXPECT_TRUE(clickOn(f->btnOk));
                     },
                     "about");
    dialogs.OpenFiles = QStringList{clips.first()};
    modal<TfrmOption>([this] { EXPECT_TRUE(clickOn(main->bAdd)); },
                      [&](TfrmOption* f) {
                          inside(f, "output options");
                          EXPECT_TRUE(clickOn(f->btnAdv));
                          EXPECT_TRUE(xpointer::WaitFor([f] { return f->Height() > 400; }));
                          inside(f, "output options, advanced");
                          modal<TfrmFilters>([this, f] { EXPECT_TRUE(clickOn(f->btnFilters)); },
                                             [&](TfrmFilters* filters) {
                                                 inside(filters, "filters");
                                                 EXPECT_TRUE(clickOn(filters->btnCancel));
                                             },
                                             "filters");
                          EXPECT_TRUE(clickOn(f->btnCancel));
                      },
                      "output options");
}
