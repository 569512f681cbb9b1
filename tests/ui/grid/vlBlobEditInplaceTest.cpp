// The blob and image editors in a grid cell: the class that reads a picture
// value is chosen for the cell's own item and data record, both when the
// editor takes the value and when the blob editor's popup shows it.
#include <QApplication>

#include <gtest/gtest.h>

#include "TableJobListFixture.h"
#include "platform/graphics/PngImage.h"
#include "platform/rtl/Stream.h"
#include "ui/controls/vlBlobEdit.h"
#include "ui/controls/vlImage.h"
#include "ui/foundation/vxGDIPlusClasses.h"
#include "ui/grid/vlGridTableViewController.h"

using namespace gridtest;

namespace {

// Finalized last, after the grid and the units it stands on.
struct PictureUnits {
    ~PictureUnits() { More.Finalize(); }
    TStartupList More;
};

// A picture value: PNG file bytes of a W x H picture.
Variant pngValue(int W, int H)
{
    QImage image(W, H, QImage::Format_ARGB32);
    image.fill(0xFF20A040);
    TPngImage png;
    png.SetImage(image);
    TMemoryStream s;
    png.SaveToStream(&s);
    return Variant(AnsiString(QByteArray(static_cast<const char*>(s.Memory()), qsizetype(s.Size()))));
}

struct PicturesInGrid : PictureUnits, TableJobList {
    PicturesInGrid()
    {
        AddvxGDIPlusClassesUnit(More);
        AddvlImageUnit(More);
        AddvlBlobEditUnit(More);
        More.Initialize();
        picture = f.view->CreateColumn();
        picture->SetName(QStringLiteral("ColPicture"));
        picture->DataBinding()->SetValueTypeClass(TvlVariantValueType::Instance());
        picture->SetWidth(60);
        addJobs(3);
        // Each record holds a picture of its own width.
        for (int r = 0; r < 3; ++r)
            f.view->DataController()->SetValue(r, picture->Index(), pngValue(4 + r, 3));
        // Sorted the other way round: row 0 shows record 2.
        f.columns[JobListFixture::colFile]->SetSortOrder(soDescending);
        f.view->OptionsData()->SetEditing(true);
        f.view->OptionsSelection()->SetCellSelect(true);
        picture->Options()->SetEditing(true);
        f.grid->LayoutChanged();
        site()->SetFocus();
        QApplication::processEvents();
    }
    TvlCustomGridTableController* controller() const
    {
        return static_cast<TvlCustomGridTableController*>(f.view->Controller());
    }
    // The editor opened on the picture cell of row ARow.
    TvlCustomEdit* open(int ARow)
    {
        controller()->SetFocusedRecordIndex(ARow);
        controller()->SetFocusedItem(picture);
        controller()->EditingController()->ShowEdit(picture);
        return controller()->EditingController()->Edit();
    }
    // Records (item, record index, pasting) and answers with the PNG class.
    void recordAsks(TvlImageGraphicClassEvent& AEvent)
    {
        AEvent = TvlImageGraphicClassEvent::FromFunction(
            [this](TObject* AItem, int ARecordIndex, bool APasting, TGraphicClass& AClass) {
                asked.push_back({AItem, ARecordIndex, APasting});
                AClass = FindGraphicClass(QStringLiteral("TvxPNGImage"));
            });
    }
    struct Asked {
        TObject* Item;
        int RecordIndex;
        bool Pasting;
    };
    std::vector<Asked> asked;
    TvlGridColumn* picture = nullptr;
};

}  // namespace

TEST_F(PicturesInGrid, BlobEditorsPopupReadsThePictureForItsCell)
{
    picture->SetPropertiesClassName(QStringLiteral("TvlBlobEditProperties"));
    auto* properties = dynamic_cast<TvlBlobEditProperties*>(picture->Properties());
    ASSERT_NE(properties, nullptr);
    properties->SetBlobEditKind(bekPict);
    // No class of its own: the cell's handler decides.
    properties->SetPictureGraphicClass(nullptr);
    recordAsks(properties->OnGetGraphicClass);
    // Opened in place, the popup drops at once (ImmediatePopup).
    auto* edit = dynamic_cast<TvlCustomBlobEdit*>(open(0));
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->InplaceItem(), picture);
    EXPECT_EQ(edit->InplaceRecordIndex(), 2);
    edit->PopupWindow()->LockDeactivate(true);
    edit->SetDroppedDown(true);
    QApplication::processEvents();
    auto* image = dynamic_cast<TvlPopupImage*>(edit->PopupControl());
    ASSERT_NE(image, nullptr);
    ASSERT_FALSE(asked.empty());
    EXPECT_EQ(asked[0].Item, picture);
    EXPECT_EQ(asked[0].RecordIndex, 2);
    EXPECT_FALSE(asked[0].Pasting);
    // Read as PNG: record 2's picture, 6 pixels wide.
    EXPECT_EQ(image->Picture()->Width(), 6);
    // The popup image's own question reaches the same handler for the cell.
    asked.clear();
    TGraphicClass chosen = nullptr;
    image->Properties()->OnGetGraphicClass(nullptr, -1, true, chosen);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].RecordIndex, 2);
    EXPECT_TRUE(asked[0].Pasting);
    edit->SetDroppedDown(false);

    // Another row, another record; a hidden editor edits nothing.
    controller()->EditingController()->HideEdit(false);
    EXPECT_EQ(edit->InplaceItem(), nullptr);
    EXPECT_EQ(edit->InplaceRecordIndex(), -1);
    site()->SetFocus();
    QApplication::processEvents();
    ASSERT_EQ(open(2), edit);
    EXPECT_EQ(edit->InplaceRecordIndex(), 0);
    controller()->EditingController()->HideEdit(false);
}

TEST_F(PicturesInGrid, ImageEditorReadsItsValueForItsCell)
{
    picture->SetPropertiesClassName(QStringLiteral("TvlImageProperties"));
    auto* properties = dynamic_cast<TvlImageProperties*>(picture->Properties());
    ASSERT_NE(properties, nullptr);
    properties->SetGraphicClass(nullptr);
    recordAsks(properties->OnGetGraphicClass);
    asked.clear();
    auto* edit = dynamic_cast<TvlCustomImage*>(open(2));
    ASSERT_NE(edit, nullptr);
    // The value was read for row 2's record, 0, as PNG.
    ASSERT_FALSE(asked.empty());
    EXPECT_EQ(asked.back().Item, picture);
    EXPECT_EQ(asked.back().RecordIndex, 0);
    EXPECT_EQ(edit->Picture()->Width(), 4);
    controller()->EditingController()->HideEdit(false);
}
