// A skin replaced while windows wear it, the skin data kinds that skin
// their own form, and skins whose numbers or size are hostile. The address
// and undefined-behaviour sanitizer builds run these too: a frame that
// still pointed into the replaced skin would be caught there.
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QMouseEvent>
#include <QThread>
#include <algorithm>
#include <climits>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "fuzz/FuzzSkin.h"
#include "platform/controls/Forms.h"
#include "platform/graphics/Bitmap.h"
#include "platform/rtl/TypInfo.h"
#include "skin/SknData.h"
#include "skin/SknForm.h"
#include "skin/SknManage.h"
#include "skin/SknReader.h"
#include "tests/harness/Mutation.h"
#include "tools/skinpack/SkinPack.h"

namespace {

// Handles events until Condition holds; false after a minute, which only a
// hang reaches.
template <class F>
bool waitFor(F Condition)
{
    QElapsedTimer timer;
    timer.start();
    while (!Condition()) {
        if (timer.elapsed() > 60000)
            return false;
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    return true;
}

QByteArray flatStrip(int w, int h, int frames, QRgb colour, bool stacked)
{
    QImage image(stacked ? w : w * frames, stacked ? h * frames : h, QImage::Format_RGB32);
    image.fill(colour);
    return skinpack::WriteBmp(image);
}

// Framed borders, skinned buttons and check boxes, and Buttons caption
// buttons (close, maximise, minimise, ...) at the right of the caption;
// Extra is added to the description.
QByteArray skinDescription(int Buttons, const QByteArray& Extra = {})
{
    QByteArray description =
        "[Personality]\n"
        "Left=left.bmp\nLeftFrame=2\nRight=right.bmp\nRightFrame=2\n"
        "Top=top.bmp\nTopFrame=2\nBottom=bottom.bmp\nBottomFrame=2\n"
        "[Colours]\nButtonFace=200 210 220\n"
        "[Buttons]\nBitmap=button.bmp\nLeftWidth=3\nRightWidth=3\nTopHeight=3\nBottomHeight=3\n"
        "CheckButton=button.bmp\nCheckButtonFrame=3\n";
    for (int i = 0; i < Buttons; ++i)
        description += "[BUTTON" + QByteArray::number(i + 1) + "]\nAction=" + QByteArray::number(i) +
                       "\nAlign=1\nXcoord=" + QByteArray::number(20 * (i + 1)) +
                       "\nYcoord=2\nButtonImage=button.bmp\n";
    return description + Extra;
}

// The description with borders Top high and Side wide.
QByteArray packSkin(const QByteArray& Description, int Top = 21, int Side = 8)
{
    return skinpack::PackSkinFile(skinpack::WriteContainer({
        {"skin.ini", Description},
        {"left.bmp", flatStrip(Side, 40, 2, qRgb(10, 20, 30), false)},
        {"right.bmp", flatStrip(Side, 40, 2, qRgb(10, 20, 40), false)},
        {"top.bmp", flatStrip(120, Top, 2, qRgb(10, 20, 50), true)},
        {"bottom.bmp", flatStrip(40, 4, 2, qRgb(10, 20, 60), true)},
        {"button.bmp", flatStrip(16, 16, 3, qRgb(90, 20, 60), false)},
    }), skinpack::LzhufMode::LiteralOnly);
}

QByteArray makeSkin(int Top, int Side, int Buttons, const QByteArray& Extra = {})
{
    return packSkin(skinDescription(Buttons, Extra), Top, Side);
}

class SkinChange : public ::testing::Test {
protected:
    void SetUp() override
    {
        FreeSkinManager();
        if (Application == nullptr)
            app = std::make_unique<TApplication>(nullptr);
        main = std::make_unique<TForm>(nullptr);
        main->SetBounds(40, 40, 320, 200);
    }
    void TearDown() override
    {
        forms.clear();
        main.reset();
        FreeSkinManager();
        app.reset();
    }
    // A component read from a form: Kind, Active, the skin as "SkinStream".
    TSkinData* loadSkinData(TSkinFormType Kind, const QByteArray& SkinFile, bool Active = true)
    {
        auto* data = new TSkinData(main.get());
        data->Loading();
        data->SetSkinFormtype(Kind);
        data->SetActive(Active);
        SetBinaryProp(data, QStringLiteral("SkinStream"), skinpack::SkinStreamValue(SkinFile));
        data->Loaded();
        return data;
    }
    TForm* showForm(int X)
    {
        forms.push_back(std::make_unique<TForm>(nullptr));
        TForm* form = forms.back().get();
        form->SetBounds(X, 300, 260, 160);
        form->SetCaption(QStringLiteral("Shown"));
        form->Show();
        QEvent activate(QEvent::WindowActivate);
        QApplication::sendEvent(form->Widget(), &activate);
        QApplication::processEvents();  // the "finish" message
        return form;
    }
    // The manager runs a queued action when the test says so.
    void holdActions()
    {
        SkinManager()->SetScheduler([this](int) { ++scheduled; });
    }
    // Everything a frame does with its caption buttons: paint, layout,
    // the pointer moving over the caption, the hover timer's tick. True
    // when the pointer was over a caption button at some point.
    static bool useTheFrame(TCustomForm* Form, TSknForm* Skinner)
    {
        bool hovered = false;
        QEvent activate(QEvent::WindowActivate);  // only an active frame tracks the pointer
        QApplication::sendEvent(Form->Widget(), &activate);
        TBitmap target;
        target.SetPixelFormat(pf24bit);
        target.SetSize(Form->Width(), Form->Height());
        Skinner->PaintNC(target.Canvas(), Form->Width(), Form->Height());
        Skinner->LayoutCaptionButtons(Form->Width());
        for (int x = Form->Width() - 2; x > Form->Width() - 90; x -= 6) {
            const QPoint g = Form->Widget()->mapToGlobal(QPoint(x, 6));
            QMouseEvent move(QEvent::MouseMove, QPointF(x, 6), QPointF(g), Qt::NoButton, Qt::NoButton,
                             Qt::NoModifier);
            QApplication::sendEvent(Form->Widget(), &move);
            hovered = hovered || dynamic_cast<TWinSysButton*>(Skinner->MouseObject()) != nullptr;
            Skinner->HoverTick(TPoint{g.x(), g.y()});
        }
        Form->Widget()->grab();
        return hovered;
    }
    static bool pointsInto(const TSknForm* Skinner, const TSkinData* Data)
    {
        for (const auto& button : Skinner->CaptionButtons()) {
            bool found = false;
            for (const auto& own : Data->CaptionButtons)
                found = found || own.get() == button->SkinButton;
            if (!found)
                return false;
        }
        return true;
    }
    std::unique_ptr<TApplication> app;
    std::unique_ptr<TForm> main;
    std::vector<std::unique_ptr<TForm>> forms;
    int scheduled = 0;
};

}  // namespace

TEST_F(SkinChange, ANewSkinReplacesTheOldOneUnderShownWindowsWithoutUsingItAgain)
{
    TSkinData* data = loadSkinData(sfMainform, makeSkin(21, 8, 3));
    std::vector<TSknForm*> skinners;
    for (TForm* form : {showForm(20), showForm(320)}) {
        TSknForm* skinner = SkinManager()->FindSkinner(form);
        ASSERT_NE(skinner, nullptr);
        ASSERT_EQ(skinner->State(), 1);
        EXPECT_EQ(skinner->CaptionButtons().size(), 3u + 3u);  // and the three of a maximised child
        EXPECT_EQ(form->ClientWidth(), 260);
        EXPECT_TRUE(useTheFrame(form, skinner));  // the moves reach the caption buttons
        skinners.push_back(skinner);
    }
    holdActions();

    // A skin file: the frames drop the buttons at once; the rebuild waits for the action.
    const QString path = QDir::temp().filePath(QStringLiteral("vorlane-change-%1.skn").arg(QCoreApplication::applicationPid()));
    {
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(makeSkin(30, 6, 5));
    }
    data->SetSkinFile(path);
    QFile::remove(path);
    ASSERT_TRUE(data->SkinLoaded());
    EXPECT_EQ(SkinManager()->PendingAction(), 3);
    EXPECT_GT(scheduled, 0);
    for (size_t i = 0; i < skinners.size(); ++i) {
        EXPECT_TRUE(skinners[i]->CaptionButtons().empty());
        useTheFrame(forms[i].get(), skinners[i]);
    }
    SkinManager()->DoAction();
    for (size_t i = 0; i < skinners.size(); ++i) {
        EXPECT_EQ(skinners[i]->CaptionButtons().size(), 5u + 3u);
        EXPECT_TRUE(pointsInto(skinners[i], data));
        EXPECT_EQ(skinners[i]->TopHeight(), 30);
        EXPECT_EQ(forms[i]->ClientWidth(), 260);
        EXPECT_EQ(forms[i]->ClientHeight(), 160);
        useTheFrame(forms[i].get(), skinners[i]);
    }

    // The form property set at run time does the same.
    scheduled = 0;
    SetBinaryProp(data, QStringLiteral("SkinStream"), skinpack::SkinStreamValue(makeSkin(21, 8, 2)));
    EXPECT_EQ(scheduled, 1);
    for (size_t i = 0; i < skinners.size(); ++i) {
        EXPECT_TRUE(skinners[i]->CaptionButtons().empty());
        useTheFrame(forms[i].get(), skinners[i]);
    }
    SkinManager()->DoAction();
    for (size_t i = 0; i < skinners.size(); ++i) {
        EXPECT_EQ(skinners[i]->CaptionButtons().size(), 2u + 3u);
        EXPECT_TRUE(pointsInto(skinners[i], data));
        EXPECT_EQ(skinners[i]->TopHeight(), 21);
        useTheFrame(forms[i].get(), skinners[i]);
    }

    // A refused skin leaves the objects of the last good one: the frames
    // get their buttons back from those.
    SetBinaryProp(data, QStringLiteral("SkinStream"), skinpack::SkinStreamValue(QByteArray(40, 'x')));
    EXPECT_FALSE(data->SkinLoaded());
    SkinManager()->DoAction();
    for (size_t i = 0; i < skinners.size(); ++i) {
        EXPECT_EQ(skinners[i]->CaptionButtons().size(), 2u + 3u);
        EXPECT_TRUE(pointsInto(skinners[i], data));
        useTheFrame(forms[i].get(), skinners[i]);
    }
}

// The kinds other than the main one skin their owner form themselves, and
// their later actions run without waiting for a window's activation.
TEST_F(SkinChange, OnlyThisFormDialogAndLibraryKindsSkinTheirOwnForm)
{
    for (TSkinFormType kind : {sfOnlyThisForm, sfDialog, sfDLL}) {
        SCOPED_TRACE(int(kind));
        TearDown();
        SetUp();
        TSkinData* data = loadSkinData(kind, makeSkin(21, 8, 3));
        ASSERT_NE(SkinManager(), nullptr);
        EXPECT_FALSE(SkinManager()->HookInstalled());
        TSknForm* skinner = SkinManager()->FindSkinner(main.get());
        ASSERT_NE(skinner, nullptr);
        EXPECT_EQ(skinner->SkinData(), data);
        main->Show();
        QApplication::processEvents();
        EXPECT_EQ(skinner->State(), 1);
        EXPECT_TRUE(main->CustomFrame());
        EXPECT_EQ(main->ClientWidth(), 320);
        // Other forms are not this component's.
        TForm* other = showForm(400);
        EXPECT_EQ(SkinManager()->FindSkinner(other), nullptr);

        // A skin change reaches the owner form through the timer.
        bool changed = false;
        data->OnSkinChanged = TNotifyEvent::FromFunction([&](TObject*) { changed = true; });
        SetBinaryProp(data, QStringLiteral("SkinStream"), skinpack::SkinStreamValue(makeSkin(26, 8, 4)));
        EXPECT_TRUE(skinner->CaptionButtons().empty());
        EXPECT_TRUE(SkinManager()->TimerEnabled());
        EXPECT_TRUE(waitFor([&] { return changed; }));
        EXPECT_EQ(skinner->CaptionButtons().size(), 4u + 3u);
        EXPECT_EQ(skinner->TopHeight(), 26);
        data->OnSkinChanged = nullptr;
    }

    // Only this form: switched off and on again through the timer.
    TearDown();
    SetUp();
    TSkinData* data = loadSkinData(sfOnlyThisForm, makeSkin(21, 8, 3));
    main->Show();
    QApplication::processEvents();
    data->SetActive(false);
    EXPECT_TRUE(waitFor([&] { return SkinManager()->FindSkinner(main.get()) == nullptr; }));
    EXPECT_FALSE(main->CustomFrame());
    data->SetActive(true);
    EXPECT_TRUE(waitFor([&] {
        const TSknForm* s = SkinManager()->FindSkinner(main.get());
        return s != nullptr && s->State() == 1;
    }));
    EXPECT_TRUE(main->CustomFrame());
    EXPECT_EQ(main->ClientWidth(), 320);
}

// Numbers far outside any real skin are brought into range where they are
// read; the drawing routines take any margins; the frame draws.
TEST_F(SkinChange, HostileNumbersAreBoundedWhereTheyAreRead)
{
    // First keys win: the hostile ones go first in their sections.
    QByteArray description = skinDescription(1, "[BUTTON9]\nAction=1\nAlign=1\nXcoord=2147483647\n"
                                                 "Ycoord=-2147483648\nButtonImage=button.bmp\n");
    description.replace("[Personality]\n",
                        "[Personality]\nLeftTopHeight=2147483647\nLeftBotHeight=-2147483648\n"
                        "TopTopHeight=2147483647\nTopBotHeight=2147483600\nTextShift=2147483647\n"
                        "TextShiftVert=-2147483647\nTextRightClip=2147483647\nTXTBackleft=2147483647\n"
                        "TXTBackRight=2147483647\nLeftFrame=0x7FFFFFFF\n");
    description.replace("[Buttons]\n", "[Buttons]\nLeftWidth=2147483647\nRightWidth=2147483647\n"
                                        "TopHeight=-2147483648\n");
    TSkinData* data = loadSkinData(sfMainform, packSkin(description));
    ASSERT_TRUE(data->SkinLoaded());
    EXPECT_EQ(data->Left->TopHeight, TSkinData::SkinNumberLimit);
    EXPECT_EQ(data->Left->BottomHeight, -TSkinData::SkinNumberLimit);
    EXPECT_EQ(data->Top->LeftWidth, TSkinData::SkinNumberLimit);
    EXPECT_EQ(data->Title->LeftWidth, TSkinData::SkinNumberLimit);
    EXPECT_EQ(data->Buttons->LeftWidth, TSkinData::SkinNumberLimit);
    const auto hostileButton = std::find_if(data->CaptionButtons.begin(), data->CaptionButtons.end(),
                                            [](const auto& b) { return b->Name == QLatin1String("BUTTON9"); });
    ASSERT_NE(hostileButton, data->CaptionButtons.end());
    EXPECT_EQ((*hostileButton)->XCoord, TSkinData::SkinNumberLimit);
    EXPECT_EQ((*hostileButton)->YCoord, -TSkinData::SkinNumberLimit);
    TForm* form = showForm(20);
    TSknForm* skinner = SkinManager()->FindSkinner(form);
    ASSERT_NE(skinner, nullptr);
    useTheFrame(form, skinner);
    DrawSkinnedForm(*data);

    // The drawing routines on their own, with margins at the ends of int.
    // A one-colour source: margins brought into the target's size still
    // cover every pixel of the image with it.
    TBitmap source;
    source.SetPixelFormat(pf24bit);
    source.SetSize(30, 20);
    source.Canvas()->Brush()->SetColor(TColor(0x1EC80A));
    source.Canvas()->FillRect(TRect{0, 0, 30, 20});
    TBitmap target;
    target.SetPixelFormat(pf24bit);
    target.SetSize(50, 40);
    for (const TRect margins : {TRect{INT_MAX, INT_MAX, INT_MAX, INT_MAX}, TRect{INT_MIN, INT_MIN, INT_MIN, INT_MIN},
                                TRect{INT_MAX, 0, INT_MAX, 0}, TRect{5, INT_MAX, 5, INT_MAX}}) {
        SCOPED_TRACE(std::to_string(margins.Left) + " " + std::to_string(margins.Top));
        const auto image = BuildSkinImage(TRect{0, 0, 50, 40}, &source, margins, false, true, 1, 1);
        ASSERT_EQ(image->Width(), 50);
        const QImage pixels = image->ToImage();
        int covered = 0;
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 50; ++x)
                covered += (pixels.pixel(x, y) & 0xFFFFFFu) == 0x0AC81Eu;
        EXPECT_EQ(covered, 50 * 40);
        DrawSkinBar(target.Canvas(), TRect{0, 0, 50, 40}, &source, margins, false, true, 1, 1);
        DrawSkinImageH(target.Canvas()->Handle(), TRect{0, 0, 50, 40}, &source, margins, false, 1, 1);
    }
}

// A file larger than any skin is refused by its size, before it is read.
TEST_F(SkinChange, AnOversizedSkinFileIsRefusedByItsSize)
{
    TSkinData* data = loadSkinData(sfMainform, makeSkin(21, 8, 3));
    const QString path = QDir::temp().filePath(QStringLiteral("vorlane-huge-%1.skn").arg(QCoreApplication::applicationPid()));
    {
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(makeSkin(30, 6, 5));
        // Sparse: no disk is used for the hole.
        ASSERT_TRUE(out.resize(TSkinReader::MaxFileSize + 1));
    }
    data->SetSkinFile(path);
    QFile::remove(path);
    EXPECT_FALSE(data->SkinLoaded());
    EXPECT_EQ(data->LastError(), "The skin file is too large to be a skin");
    EXPECT_TRUE(data->SkinBytes().isEmpty());
    EXPECT_EQ(data->Top->Bitmap->Height(), 2 * 21);  // the last good skin's objects stay
}

// A device or a pipe has no size to refuse it by: it is refused as what it
// is, at once, and the last good skin stays. Before, a pipe without a writer
// blocked the caller and /dev/zero was read until memory ran out.
TEST_F(SkinChange, ADeviceOrAPipeIsRefusedWithoutReadingIt)
{
    const QString fifo = QDir::temp().filePath(QStringLiteral("vorlane-pipe-%1.skn").arg(QCoreApplication::applicationPid()));
    QFile::remove(fifo);
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    TSkinData* data = loadSkinData(sfMainform, makeSkin(21, 8, 3));
    for (const QString& path : {fifo, QStringLiteral("/dev/zero")}) {
        data->SetSkinFile(path);
        EXPECT_FALSE(data->SkinLoaded()) << path.toStdString();
        EXPECT_EQ(data->LastError(), "The skin file is not a file: a device or a pipe cannot hold a skin");
        EXPECT_TRUE(data->SkinBytes().isEmpty());
        EXPECT_EQ(data->Top->Bitmap->Height(), 2 * 21);
    }
    QFile::remove(fifo);

    // A regular file next to them still loads, through a link too.
    const QString real = QDir::temp().filePath(QStringLiteral("vorlane-real-%1.skn").arg(QCoreApplication::applicationPid()));
    const QString link = real + QStringLiteral(".lnk");
    {
        QFile out(real);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(makeSkin(30, 6, 5));
    }
    QFile::remove(link);
    ASSERT_TRUE(QFile::link(real, link));
    data->SetSkinFile(link);
    QFile::remove(link);
    QFile::remove(real);
    EXPECT_TRUE(data->SkinLoaded());
    EXPECT_EQ(data->Top->Bitmap->Height(), 2 * 30);
}

// Damaged descriptions in sound containers: each skin accepted draws a
// skinned form with its numbers (the fuzz target does the same).
TEST_F(SkinChange, MutatedDescriptionsDrawASkinnedForm)
{
    const QByteArray hostile = "[Personality]\nTextShift=2147483647\nTopTopHeight=-5\n[BUTTON7]\nAction=1\n"
                               "Align=0\nXcoord=-2147483648\nButtonImage=button.bmp\n";
    int drawn = 0;
    vorlane::test::ForEachMutation({skinDescription(3), skinDescription(2, hostile)}, 20261212u, 150,
                                   [&](const QByteArray& description) {
                                       TSkinData skin(nullptr);
                                       if (!skin.LoadSkin(packSkin(description)))
                                           return;
                                       DrawSkinnedForm(skin);
                                       ++drawn;
                                   });
    EXPECT_GT(drawn, 0);
}

TEST(SkinTextRoutines, CopyConvertAndDraw)
{
    const struct {
        int count;
        const char* expected;
    } copies[] = {{0, ""}, {-3, ""}, {2, "Sk"}, {4, "Skin"}, {40, "Skin"}};
    for (const auto& c : copies)
        EXPECT_EQ(WideCopy(QStringLiteral("Skin"), c.count), QString::fromLatin1(c.expected)) << c.count;
    EXPECT_EQ(AnsiToWide(QByteArray("Caption")), QStringLiteral("Caption"));

    TBitmap bitmap;
    bitmap.SetPixelFormat(pf24bit);
    bitmap.SetSize(200, 40);
    TRect measured{0, 0, 0, 0}, direct{0, 0, 0, 0};
    const int height = SkinDrawText(bitmap.Canvas()->Handle(), QStringLiteral("Caption"), measured,
                                    DT_SINGLELINE | DT_CALCRECT);
    DrawText(bitmap.Canvas()->Handle(), QStringLiteral("Caption"), direct, DT_SINGLELINE | DT_CALCRECT);
    EXPECT_GT(height, 0);
    EXPECT_EQ(measured, direct);
    TRect r{0, 0, 10, 10};
    EXPECT_EQ(SkinDrawText(nullptr, QStringLiteral("Caption"), r, 0), 0);
}
