// Tests of the image editor: picture values in every registered format
// (with and without their header, short, truncated, damaged), the class
// lookup and its streaming, the painted picture's place, the context
// menu's enabling and the in-place content size.
#include <gtest/gtest.h>

#include <utility>

#include <QApplication>
#include <QDir>
#include <QFile>

#include "fuzz/FuzzPictures.h"
#include "platform/controls/Clipbrd.h"
#include "platform/controls/Dialogs.h"
#include "platform/rtl/StringList.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Jpeg.h"
#include "platform/graphics/PngImage.h"
#include "platform/rtl/Startup.h"
#include "tests/harness/Mutation.h"
#include "tests/ui/editors/EditControlFixture.h"
#include "ui/controls/vlEditRepositoryItems.h"
#include "ui/controls/vlImage.h"
#include "ui/foundation/vxGDIPlusClasses.h"

namespace {

QImage solid(int W, int H, QRgb C)
{
    QImage image(W, H, QImage::Format_ARGB32);
    image.fill(C);
    return image;
}

// One picture of 6 x 4 pixels in each registered format, as file bytes.
using TSample = FuzzPictureFile;

std::vector<TSample> samples() { return FuzzPictureFiles(solid(6, 4, 0xFF20A040)); }

Variant blob(const QByteArray& ABytes) { return Variant(AnsiString(ABytes)); }

// Picture values the fuzz target found troublesome, checked in beside its corpus.
QByteArray corpusValue(const char* AName)
{
    QFile file(QStringLiteral(VORLANE_FUZZ_CORPUS_DIR "/vlimage/") + QString::fromLatin1(AName));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}  // namespace

TEST(ImagePictureValue, LoadsEachFormatWithAndWithoutTheHeaderAndRefusesDamage)
{
    for (const TSample& s : samples()) {
        SCOPED_TRACE(s.ClassName);
        TGraphicClass c = FindGraphicClass(String::fromLatin1(s.ClassName));
        ASSERT_NE(c, nullptr);
        TPicture picture;
        LoadPictureFromValue(&picture, c, blob(s.Bytes));
        ASSERT_FALSE(IsPictureEmpty(&picture));
        EXPECT_EQ(picture.Graphic()->ClassName(), String::fromLatin1(s.ClassName));
        EXPECT_EQ(picture.Width(), 6);
        EXPECT_EQ(picture.Height(), 4);

        // A header whose size is the rest is skipped; with a wrong size the
        // whole value is the picture (which then fails to read).
        LoadPictureFromValue(&picture, c, blob(FuzzPictureValue(s.Bytes)));
        EXPECT_EQ(picture.Width(), 6);
        LoadPictureFromValue(&picture, c, blob(FuzzPictureValue(s.Bytes, 1)));
        EXPECT_TRUE(IsPictureEmpty(&picture));

        // Save and load come back to the same picture.
        LoadPictureFromValue(&picture, c, blob(s.Bytes));
        const AnsiString saved = SavePictureToValue(&picture);
        TPicture again;
        LoadPictureFromValue(&again, c, blob(saved));
        ASSERT_FALSE(IsPictureEmpty(&again));
        EXPECT_EQ(again.Graphic()->ToImage().pixel(2, 2) & 0xFFFFFF, picture.Graphic()->ToImage().pixel(2, 2) & 0xFFFFFF);

        // Every truncation and a run of mutants: empty or a picture, never a crash.
        vorlane::test::ForEachTruncation(s.Bytes, [&](const QByteArray& cut) {
            TPicture p;
            LoadPictureFromValue(&p, c, blob(cut));
            if (cut.size() < 8) {
                EXPECT_TRUE(IsPictureEmpty(&p));
            }
        });
    }
    TPicture picture;
    LoadPictureFromValue(&picture, nullptr, blob(samples()[0].Bytes));  // no class: read as a bitmap
    EXPECT_EQ(picture.Graphic()->ClassName(), QStringLiteral("TBitmap"));
    for (const Variant& v : {Variant(Null()), Variant(42), blob(QByteArray("garbage garbage garbage"))}) {
        LoadPictureFromValue(&picture, nullptr, v);
        EXPECT_TRUE(IsPictureEmpty(&picture));
    }
    EXPECT_TRUE(SavePictureToValue(&picture).isEmpty());

    // A JPEG of 676 bytes that declares 1536 x 64259 pixels (395 MB decoded)
    // is refused, whichever class is asked to read it.
    const QByteArray huge = corpusValue("huge-declared-jpeg.bin");
    ASSERT_EQ(huge.size(), 684);
    for (TGraphicClass c : RegisteredGraphicClasses()) {
        TPicture p;
        LoadPictureFromValue(&p, c, blob(huge));
        EXPECT_TRUE(IsPictureEmpty(&p)) << c->Name.toStdString() << " read " << p.Width() << "x" << p.Height();
    }
}

TEST(ImagePictureValue, MutantsOfEveryFormatNeverBreakTheReaders)
{
    std::vector<QByteArray> seeds;
    for (const TSample& s : samples()) {
        seeds.push_back(s.Bytes);
        seeds.push_back(FuzzPictureValue(s.Bytes));
    }
    seeds.push_back(corpusValue("huge-declared-jpeg.bin"));
    int loaded = 0;
    vorlane::test::ForEachMutation(seeds, 57, 400, [&](const QByteArray& mutant) {
        for (TGraphicClass c : RegisteredGraphicClasses()) {
            TPicture p;
            LoadPictureFromValue(&p, c, blob(mutant));
            if (IsPictureEmpty(&p))
                continue;
            ++loaded;
            // What reads saves into a value that reads again, at the same size.
            TPicture again;
            LoadPictureFromValue(&again, GraphicClassOf(p.Graphic()), Variant(SavePictureToValue(&p)));
            ASSERT_EQ(again.Width(), p.Width());
            ASSERT_EQ(again.Height(), p.Height());
        }
    });
    EXPECT_GT(loaded, 0);  // mutants that stay readable still read
}

TEST(ImageProperties, GraphicClassByNameAndItsStreamingForm)
{
    const std::vector<TGraphicClass>& classes = RegisteredGraphicClasses();
    ASSERT_EQ(classes.size(), 4u);
    EXPECT_EQ(classes[0]->Name, QStringLiteral("TBitmap"));
    EXPECT_EQ(classes[1]->Name, QStringLiteral("TIcon"));
    EXPECT_EQ(classes[3]->Name, QStringLiteral("TJPEGImage"));

    TvlImageProperties p(nullptr);
    EXPECT_EQ(p.GraphicClassName(), QStringLiteral("TBitmap"));
    EXPECT_FALSE(IsStoredProp(&p, QStringLiteral("GraphicClassName")));
    p.SetGraphicClassName(QStringLiteral("tjpegimage"));
    EXPECT_EQ(p.GraphicClass(), FindGraphicClass(QStringLiteral("TJPEGImage")));
    EXPECT_TRUE(IsStoredProp(&p, QStringLiteral("GraphicClassName")));
    p.SetGraphicClassName(QStringLiteral("TMetafile"));  // not in the list: kept
    EXPECT_EQ(p.GraphicClassName(), QStringLiteral("TJPEGImage"));
    EXPECT_FALSE(IsStoredProp(&p, QStringLiteral("IsGraphicClassNameEmpty")));
    p.SetGraphicClassName(String());
    EXPECT_EQ(p.GraphicClass(), nullptr);
    EXPECT_TRUE(IsStoredProp(&p, QStringLiteral("IsGraphicClassNameEmpty")));
    EXPECT_TRUE(GetOrdProp(&p, QStringLiteral("IsGraphicClassNameEmpty")));

    // Reading the pseudo-property, whatever its value, empties the name.
    TvlImageProperties q(nullptr);
    SetOrdProp(&q, QStringLiteral("IsGraphicClassNameEmpty"), 0);
    EXPECT_EQ(q.GraphicClass(), nullptr);
    q.Assign(&p);
    EXPECT_EQ(q.GraphicClass(), nullptr);
    EXPECT_EQ(q.GetDisplayText(Null()), String());
    q.SetCaption(QStringLiteral("photo"));
    EXPECT_EQ(q.GetDisplayText(blob("x")), QStringLiteral("photo"));
}

namespace {

struct ImageControl : TEditControlFixture {
    ImageControl()
    {
        AddvxGDIPlusClassesUnit(More);
        AddvlImageUnit(More);
        More.Initialize();
    }
    ~ImageControl() override { More.Finalize(); }

    TvlImage* make()
    {
        auto* image = TvlCustomEdit::Create<TvlImage>(Form.get());
        image->SetParent(Form.get());
        image->Style()->SetBorderStyle(ebsNone);
        image->Properties()->SetShowFocusRect(false);
        image->HandleNeeded();
        image->SetBounds(10, 10, 100, 80);
        QApplication::processEvents();
        // The client area of 100 x 80 whatever the frame takes.
        const TRect c = image->ViewInfo()->ClientRect;
        image->SetBounds(10, 10, 200 - c.Width(), 160 - c.Height());
        QApplication::processEvents();
        return image;
    }
    QImage paint(TvlImage* AImage)
    {
        QImage shot(AImage->Width(), AImage->Height(), QImage::Format_RGB32);
        shot.fill(Qt::magenta);
        AImage->PaintTo(shot);
        return shot;
    }
    static void setPicture(TvlImage* AImage, int W, int H, QRgb C)
    {
        TBitmap b;
        b.SetImage(solid(W, H, C));
        AImage->Picture()->Assign(&b);
        QApplication::processEvents();
    }
    TStartupList More;
};

// The extent of colour C in row Y (first and last column), -1 when absent.
std::pair<int, int> spanOf(const QImage& AShot, int Y, QRgb C)
{
    int first = -1, last = -1;
    for (int x = 0; x < AShot.width(); ++x)
        if ((AShot.pixel(x, Y) & 0xFFFFFF) == (C & 0xFFFFFF)) {
            if (first < 0)
                first = x;
            last = x;
        }
    return {first, last};
}

}  // namespace

TEST_F(ImageControl, PlacesThePictureAtNaturalSizeShrunkOrCentred)
{
    TvlImage* image = make();
    const TRect c = image->ViewInfo()->ClientRect;
    ASSERT_EQ(c.Width(), 100);
    ASSERT_EQ(c.Height(), 80);
    // Picture coordinates below are client coordinates.
    auto spanAt = [&](const QImage& AShot, int Y, QRgb C) {
        auto s = spanOf(AShot.copy(c.Left, c.Top, c.Width(), c.Height()), Y, C);
        return s;
    };

    // A small picture: natural size, centred.
    setPicture(image, 20, 10, 0xFFFF0000);
    QImage shot = paint(image);
    EXPECT_EQ(spanAt(shot, 40, 0xFF0000), std::make_pair(40, 59));
    EXPECT_EQ(spanAt(shot, 34, 0xFF0000).first, -1);
    EXPECT_EQ(spanAt(shot, 35, 0xFF0000).first, 40);

    // Not centred: at the top-left corner.
    image->Properties()->SetCenter(false);
    shot = paint(image);
    EXPECT_EQ(spanAt(shot, 0, 0xFF0000), std::make_pair(0, 19));
    EXPECT_EQ(spanAt(shot, 10, 0xFF0000).first, -1);

    // A larger picture is shrunk with its aspect kept (200 x 100 into 100 x
    // 80 gives 100 x 50), centred vertically.
    image->Properties()->SetCenter(true);
    setPicture(image, 200, 100, 0xFF0000FF);
    shot = paint(image);
    EXPECT_EQ(spanAt(shot, 40, 0x0000FF), std::make_pair(0, 99));
    EXPECT_EQ(spanAt(shot, 14, 0x0000FF).first, -1);
    EXPECT_EQ(spanAt(shot, 15, 0x0000FF).first, 0);
    EXPECT_EQ(spanAt(shot, 64, 0x0000FF).first, 0);
    EXPECT_EQ(spanAt(shot, 65, 0x0000FF).first, -1);

    // Centred, there is nothing to scroll.
    EXPECT_FALSE(image->IsHScrollBarVisible());
    EXPECT_EQ(image->ViewInfo()->TopLeft.X, 0);

    // Without Proportional and not centred the large picture keeps its size
    // and scrolls: the bars take their room and the picture fills the rest.
    image->Properties()->SetProportional(false);
    image->Properties()->SetCenter(false);
    shot = paint(image);
    EXPECT_TRUE(image->IsHScrollBarVisible());
    EXPECT_TRUE(image->IsVScrollBarVisible());
    const TRect scrolled = image->ViewInfo()->ClientRect;
    EXPECT_LT(scrolled.Width(), 100);
    const QImage inner = shot.copy(scrolled.Left, scrolled.Top, scrolled.Width(), scrolled.Height());
    EXPECT_EQ(spanOf(inner, scrolled.Height() - 1, 0x0000FF), std::make_pair(0, scrolled.Width() - 1));

    // The edit value is the bitmap's file; reading it back gives the picture.
    const Variant value = image->EditValue();
    ASSERT_TRUE(VarIsStr(value));
    TvlImage* other = make();
    other->SetEditValue(value);
    EXPECT_EQ(other->Picture()->Width(), 200);
    other->SetEditValue(Null());
    EXPECT_TRUE(IsPictureEmpty(other->Picture()));
    EXPECT_TRUE(VarIsNull(other->EditValue()));
}

TEST_F(ImageControl, MenuEnablingFollowsPictureClassAndReadOnly)
{
    TvlImage* image = make();
    Clipboard()->SetAsText(QStringLiteral("no picture here"));
    struct TCase {
        const char* Class;
        bool HasPicture;
        bool ReadOnly;
        bool Cut, Copy, Paste, Delete, Load, Save;
    };
    const TCase cases[] = {
        {"TBitmap", true, false, true, true, false, true, true, true},
        {"TBitmap", false, false, false, false, false, false, true, false},
        {"TBitmap", true, true, false, true, false, false, false, true},
        {"TIcon", true, false, false, false, false, true, true, true},
    };
    for (const TCase& t : cases) {
        SCOPED_TRACE(t.Class);
        image->Properties()->SetGraphicClassName(String::fromLatin1(t.Class));
        image->Properties()->SetReadOnly(t.ReadOnly);
        if (t.HasPicture)
            setPicture(image, 8, 8, 0xFF00FF00);
        else
            image->Picture()->Assign(nullptr);
        TMenuItem* items = image->UpdateContextMenu()->Items();
        ASSERT_EQ(items->Count(), 9);
        EXPECT_EQ(items->Items(0)->Enabled(), t.Cut);
        EXPECT_EQ(items->Items(1)->Enabled(), t.Copy);
        EXPECT_EQ(items->Items(2)->Enabled(), t.Paste);
        EXPECT_EQ(items->Items(3)->Enabled(), t.Delete);
        EXPECT_EQ(items->Items(5)->Enabled(), t.Load);
        EXPECT_EQ(items->Items(6)->Enabled(), t.Save);
    }
    image->Properties()->SetReadOnly(false);
    image->Properties()->SetGraphicClassName(QStringLiteral("TBitmap"));
    setPicture(image, 8, 8, 0xFF00FF00);
    image->CopyToClipboard();
    EXPECT_TRUE(image->UpdateContextMenu()->Items()->Items(2)->Enabled());  // a bitmap to paste
    TMenuItem* items = image->UpdateContextMenu()->Items();
    EXPECT_EQ(items->Items(0)->Caption(), QStringLiteral("Cu&t"));
    EXPECT_EQ(items->Items(6)->Caption(), QStringLiteral("Save &As..."));
    EXPECT_FALSE(items->Items(8)->Visible());  // no custom command by default
    EXPECT_TRUE(items->Items(4)->Visible());

    // Cut through the menu command leaves the picture on the clipboard.
    image->ExecuteMenuCommand(0);
    EXPECT_TRUE(IsPictureEmpty(image->Picture()));
    EXPECT_TRUE(image->ModifiedAfterEnter());
    image->ExecuteMenuCommand(2);
    EXPECT_EQ(image->Picture()->Width(), 8);

    // A keyboard request opens the menu at (10, 10).
    struct TOpenImage : TvlImage {
        using TvlImage::TvlImage;
        using TvlCustomImage::DoContextPopup;
    };
    auto* opened = TvlCustomEdit::Create<TOpenImage>(Form.get());
    opened->SetParent(Form.get());
    bool handled = false;
    opened->DoContextPopup(TPoint{-1, -1}, handled);
    EXPECT_TRUE(handled);
    EXPECT_EQ(opened->LastContextMenuPoint.X, 10);
    EXPECT_EQ(opened->LastContextMenuPoint.Y, 10);
}

// The custom command shows the layout's caption and its glyph, whose key
// colour (the bottom-left pixel) stays out of the menu's picture.
TEST_F(ImageControl, TheCustomCommandShowsItsGlyph)
{
    TvlImage* image = make();
    TvlPopupMenuLayout* layout = image->Properties()->PopupMenuLayout();
    layout->SetMenuItems(layout->MenuItems() + TvlPopupMenuItems{pmiCustom});
    layout->SetCustomMenuItemCaption(QStringLiteral("Stamp"));
    TMenuItem* custom = image->UpdateContextMenu()->Items()->Items(8);
    EXPECT_TRUE(custom->Visible());
    EXPECT_EQ(custom->Caption(), QStringLiteral("Stamp"));
    EXPECT_FALSE(custom->HasImage());  // no glyph yet

    TBitmap glyph;
    glyph.SetSize(16, 16);
    glyph.Canvas()->Brush()->SetColor(clFuchsia);
    glyph.Canvas()->FillRect(Rect(0, 0, 16, 16));
    glyph.Canvas()->Brush()->SetColor(clNavy);
    glyph.Canvas()->FillRect(Rect(4, 4, 12, 12));
    layout->SetCustomMenuItemGlyph(&glyph);
    custom = image->UpdateContextMenu()->Items()->Items(8);
    ASSERT_TRUE(custom->HasImage());
    const QImage shown = custom->Bitmap()->ToImage();
    EXPECT_EQ(qAlpha(shown.pixel(0, 15)), 0);
    EXPECT_EQ(shown.pixel(8, 8), QColor(0, 0, 0x80).rgb());

    layout->SetCustomMenuItemGlyph(nullptr);
    EXPECT_FALSE(image->UpdateContextMenu()->Items()->Items(8)->HasImage());
}

TEST_F(ImageControl, InplaceContentSizeOfEmptyCaptionAndFittedPictures)
{
    TvlImageProperties p(nullptr);
    TvlEditStyle style(nullptr, csNormal, nullptr, true);
    auto data = p.CreateViewData(&style, true);
    TBitmap canvasBitmap;
    canvasBitmap.SetSize(4, 4);
    TvlCanvas canvas(canvasBitmap.Canvas());
    TvlEditMeasureParams params;
    TSize size = data->MeasureContent(&canvas, Null(), params);
    EXPECT_EQ(size.cx, 0);
    EXPECT_EQ(size.cy, 15);

    TBitmap b;
    b.SetImage(solid(40, 20, 0xFF000000));
    TPicture picture;
    picture.SetGraphic(&b);
    const Variant value = blob(SavePictureToValue(&picture));
    size = data->MeasureContent(&canvas, value, params);
    EXPECT_EQ(size.cx, 40);
    EXPECT_EQ(size.cy, 20);
    params.MaxWidth = 30;  // narrower than the picture: fitted to the width
    size = data->MeasureContent(&canvas, value, params);
    EXPECT_EQ(size.cx, 30);
    EXPECT_EQ(size.cy, 15);
}

TEST_F(ImageControl, RegistersTheEditorAndItsRepositoryItem)
{
    const TvlClass registered = FindEditPropertiesClass(QStringLiteral("TvlImageProperties"));
    EXPECT_EQ(registered, &TvlImageProperties::StaticClassInfo());
    EXPECT_EQ(ImageMenuImages()->Count(), 6);
    TvlEditRepositoryImageItem item(nullptr);
    item.Properties()->SetCaption(QStringLiteral("x"));
    EXPECT_EQ(item.Properties()->ClassName(), QStringLiteral("TvlImageProperties"));
}

namespace {

// Hands out the file names it was given and records the filters shown.
class PictureDialogs : public IDialogService {
public:
    bool ExecuteOpen(TOpenDialog& Dialog) override
    {
        Filters.push_back(Dialog.Filter());
        FocusedDuring = Image != nullptr && Image->InternalFocused();
        if (OpenName.isEmpty())
            return false;
        Dialog.Files()->Add(OpenName);
        return true;
    }
    bool ExecuteSave(TOpenDialog& Dialog) override
    {
        Filters.push_back(Dialog.Filter());
        DefaultExt = Dialog.DefaultExt();
        Dialog.SetFileName(SaveName);
        return !SaveName.isEmpty();
    }
    bool BrowseForFolder(const String&, String&) override { return false; }
    int MessageBox(const String&, const String&, UINT) override { return IDCANCEL; }
    TModalResult MessageDlg(const String&, TMsgDlgType, TMsgDlgButtons) override { return mrCancel; }
    String OpenName, SaveName, DefaultExt;
    std::vector<String> Filters;
    TvlImage* Image = nullptr;
    bool FocusedDuring = false;
};

// Frees the image while its dialog is open, as a closing cell or form does,
// and then answers as the user chose.
class FreeingDialogs : public PictureDialogs {
public:
    bool ExecuteOpen(TOpenDialog& Dialog) override
    {
        delete std::exchange(Image, nullptr);
        return PictureDialogs::ExecuteOpen(Dialog);
    }
    bool ExecuteSave(TOpenDialog& Dialog) override
    {
        delete std::exchange(Image, nullptr);
        return PictureDialogs::ExecuteSave(Dialog);
    }
};

}  // namespace

TEST_F(ImageControl, SaveAndLoadGoThroughTheDialogsAndReportTheOutcome)
{
    PictureDialogs dialogs;
    App->SetDialogService(&dialogs);
    TvlImage* image = make();
    dialogs.Image = image;
    std::vector<int> reasons;
    image->Properties()->OnPopupClose =
        TvlEditPopupCloseEvent::FromFunction([&](TObject*, int AReason) { reasons.push_back(AReason); });
    setPicture(image, 12, 7, 0xFF336699);
    const String file = QDir::temp().filePath(QStringLiteral("vorlane-image-%1.bmp").arg(QCoreApplication::applicationPid()));
    dialogs.SaveName = file;
    image->ExecuteMenuCommand(5);
    EXPECT_EQ(dialogs.DefaultExt, QStringLiteral("bmp"));
    EXPECT_EQ(dialogs.Filters.back(), QStringLiteral("Bitmaps (*.bmp)|*.bmp"));

    image->ExecuteMenuCommand(3);  // delete
    EXPECT_TRUE(IsPictureEmpty(image->Picture()));
    image->ExecuteMenuCommand(4);  // load, cancelled
    EXPECT_EQ(reasons, std::vector<int>{3});
    EXPECT_TRUE(IsPictureEmpty(image->Picture()));
    image->Properties()->SetCustomFilter(QStringLiteral("Mine|*.bmp"));
    dialogs.OpenName = file;
    image->ExecuteMenuCommand(4);
    EXPECT_EQ(reasons, (std::vector<int>{3, 4}));
    EXPECT_EQ(dialogs.Filters.back(), QStringLiteral("Mine|*.bmp"));
    EXPECT_EQ(image->Picture()->Width(), 12);
    EXPECT_TRUE(dialogs.FocusedDuring);  // the editor counts as focused while its dialog is open
    EXPECT_FALSE(image->InternalFocused());
    QFile::remove(file);
    App->SetDialogService(nullptr);
}

TEST_F(ImageControl, LoadAndSaveOutliveTheControlFreedWhileTheirDialogIsOpen)
{
    FreeingDialogs dialogs;
    App->SetDialogService(&dialogs);
    const String file = QDir::temp().filePath(QStringLiteral("vorlane-freed-%1.bmp").arg(QCoreApplication::applicationPid()));
    dialogs.OpenName = file;
    dialogs.SaveName = file;
    for (const int command : {4, 5}) {  // load, save
        SCOPED_TRACE(command);
        TvlImage* image = make();
        setPicture(image, 4, 4, 0xFF336699);
        dialogs.Image = image;
        image->ExecuteMenuCommand(command);
        EXPECT_EQ(dialogs.Image, nullptr);
        EXPECT_FALSE(QFile::exists(file));  // nothing written for a control that is gone
    }
    App->SetDialogService(nullptr);
}
