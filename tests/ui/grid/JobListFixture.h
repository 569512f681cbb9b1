// The converter's job list built as its main form builds it: a grid with
// one table view of ten columns (two hidden), the form's option set and its
// three styles. Grid tests start from it and append jobs.
#pragma once
#include <memory>
#include <vector>

#include "platform/graphics/Bitmap.h"
#include "platform/rtl/Startup.h"
#include "ui/controls/vlProgressBar.h"
#include "ui/data/vlDataStorage.h"
#include "ui/editors/vlEdit.h"
#include "ui/editors/vlFilterControlUtils.h"
#include "ui/editors/vlImageComboBox.h"
#include "ui/foundation/vlLookAndFeelPainters.h"
#include "ui/grid/vlGrid.h"
#include "ui/grid/vlGridTableView.h"

namespace gridtest {

// The units the job list's grid needs, started for one test.
struct GridTableUnits {
    // Fills the list completely before the single Initialize call, since the units are started
    // together and not one by one as they are added.
    GridTableUnits()
    {
        // The painters' unit, as the program starts it: the indicator's
        // images come from it.
        AddvlLookAndFeelPaintersUnit(units);
        units.Add(String::fromLatin1("vlDataStorage"), &vlDataStorageInitialization, &vlDataStorageFinalization);
        AddvlEditUnit(units);
        AddvlFilterControlUtilsUnit(units);
        AddvlProgressBarUnit(units);
        AddvlGridCustomViewUnit(units);
        AddvlGridTableViewUnit(units);
        units.Initialize();
    }
    ~GridTableUnits() { units.Finalize(); }
    TStartupList units;
};

// The constructor does all the work: styles first, then grid, level and view, then the columns,
// and last the options that refer to the styles. The grid gets no parent here, so a test that
// needs it on a shown form has to place it itself.
struct JobListFixture {
    // The main form's columns, in their order.
    struct ColumnDesign {
        const char* Name;
        const char* Caption;
        const char* Properties;
        int Width;
        bool Visible;
        TAlignment Header;
    };
    // A row's position here is the column's index everywhere else: in the enum below, in the
    // columns vector and in the data controller's SetValue. Moving or inserting a row means
    // changing the enum in the same way. The eight visible widths add up to 845 pixels.
    static constexpr ColumnDesign Design[10] = {
        {"ColFile", " File", "TvlTextEditProperties", 252, true, taLeftJustify},
        {"ColTotalTime", "Total Time", "TvlTextEditProperties", 77, true, taCenter},
        {"ColFileSize", "File Size", "TvlTextEditProperties", 78, true, taCenter},
        {"ColOutput", "Output File", "TvlTextEditProperties", 64, false, taLeftJustify},
        {"ColTime", "Current Time", "TvlTextEditProperties", 77, true, taCenter},
        {"ColSize", "File Size", "TvlTextEditProperties", 79, true, taCenter},
        {"ColFPS", "FPS", "TvlTextEditProperties", 45, true, taCenter},
        {"ColProgress", " Progress", "TvlProgressBarProperties", 187, true, taLeftJustify},
        {"colFulPath", "", "", 64, false, taLeftJustify},
        {"colStatus", " Status", "TvlImageComboBoxProperties", 50, true, taCenter},
    };
    // Unscoped on purpose of use: the names convert to int, so they serve directly as an index
    // into columns and as the item index in SetValue. For example, colStatus is 9, the last row of
    // Design.
    enum { colFile, colTotalTime, colFileSize, colOutput, colTime, colSize, colFPS, colProgress, colFullPath, colStatus };

    JobListFixture()
    {
        repository = new TvlStyleRepository(&form);
        background = static_cast<TvlStyle*>(repository->CreateStyle());
        // All three colour bytes are equal in each of these greys, so the value reads the same
        // whichever end red is stored at.
        background->SetColor(TColor(0xDDDDDD));
        selection = static_cast<TvlStyle*>(repository->CreateStyle());
        selection->SetColor(TColor(0xEBEBEB));
        selection->SetTextColor(clBlack);
        TFont font;
        font.SetName(QStringLiteral("DejaVu Sans"));
        font.SetSize(8);
        font.SetColor(clBlack);
        selection->SetFont(&font);
        header = static_cast<TvlStyle*>(repository->CreateStyle());
        header->SetColor(TColor(0xF3F3F3));
        TBitmap tile;
        // The tile is 24 pixels high, the same as the header height set further down; change both
        // together.
        tile.SetSize(8, 24);
        header->SetBitmap(&tile);

        grid = TvlCustomGrid::Create<TvlGrid>(&form);
        grid->SetName(QStringLiteral("lvFiles"));
        level = TvlGridLevel::Create<TvlGridLevel>(&form);
        grid->RootLevel()->AddChild(level);
        view = TvlCustomGridView::Create<TvlGridTableView>(&form, grid);
        view->SetName(QStringLiteral("lvFilesTableView1"));
        level->SetGridView(view);

        // Hidden columns are created and stored too, so that columns[i] matches Design[i] without
        // gaps.
        for (const ColumnDesign& d : Design) {
            TvlGridColumn* column = view->CreateColumn();
            column->SetName(QString::fromLatin1(d.Name));
            column->SetCaption(QString::fromLatin1(d.Caption));
            // The class name has to be set before Properties() is used: the status column below is
            // given its items only if this produced image combo box properties.
            column->SetPropertiesClassName(QString::fromLatin1(d.Properties));
            column->SetWidth(d.Width);
            column->SetVisible(d.Visible);
            column->SetHeaderAlignmentHorz(d.Header);
            column->Options()->SetEditing(false);
            columns.push_back(column);
        }
        TvlGridColumn* status = columns[colStatus];
        status->SetMinWidth(50);
        status->Options()->SetHorzSizing(false);
        status->Options()->SetMoving(false);
        if (auto* combo = dynamic_cast<TvlImageComboBoxProperties*>(status->Properties())) {
            combo->SetReadOnly(true);
            combo->SetShowDescriptions(false);
            // Makes the items "0" to "3", each showing the image of the same number. The values
            // are strings because AddJob stores the status as a string: its "0" stands for the
            // first item, with image 0.
            for (int i = 0; i < 4; ++i) {
                TvlImageComboBoxItem* item = combo->Items()->Add();
                item->SetImageIndex(i);
                item->SetValue(Variant(String::number(i)));
            }
        }

        // These switches concern what the user may do in the view; AddJob writes through the data
        // controller instead.
        TvlGridTableOptionsData* data = view->OptionsData();
        data->SetEditing(false);
        data->SetInserting(false);
        data->SetDeleting(false);
        data->SetDeletingConfirmation(false);
        data->SetCancelOnExit(false);
        TvlGridTableOptionsCustomize* customize = view->OptionsCustomize();
        customize->SetColumnFiltering(false);
        customize->SetColumnGrouping(false);
        customize->SetColumnHidingOnGrouping(false);
        customize->SetColumnMoving(false);
        customize->SetColumnSorting(false);
        TvlGridTableOptionsSelection* select = view->OptionsSelection();
        select->SetCellSelect(false);
        select->SetHideSelection(true);
        select->SetInvertSelect(false);
        TvlGridTableOptionsView* options = view->OptionsView();
        options->SetCellEndEllipsis(true);
        options->SetColumnAutoWidth(true);
        // A fixed row height, equal to the header's, lets tests work out row positions: three rows
        // take 72 pixels, for instance.
        options->SetDataRowHeight(24);
        options->SetHeaderHeight(24);
        options->SetGridLineColor(clSilver);
        options->SetGroupByBox(false);
        options->SetNoDataToDisplayInfoText(QStringLiteral(" "));
        view->FilterBox()->SetCustomizeDialog(false);
        view->Styles()->SetBackground(background);
        view->Styles()->SetSelection(selection);
        view->Styles()->SetHeader(header);
        // One layout at the end takes in every column, option and style set above.
        grid->LayoutChanged();
    }

    // Appends one job as the application does: a record, then its cells.
    int AddJob(const String& AFile, const String& ATotalTime, const String& AFileSize)
    {
        TvlGridDataController* controller = view->DataController();
        // The record and its five values form one batch, so the view is not brought up to date for
        // each value separately. Each BeginUpdate needs its EndUpdate, or the view stays locked.
        view->BeginUpdate();
        const int record = controller->AppendRecord();
        controller->SetValue(record, colFile, Variant(AFile));
        controller->SetValue(record, colTotalTime, Variant(ATotalTime));
        controller->SetValue(record, colFileSize, Variant(AFileSize));
        // Progress is stored as a number and the status as a string. The output, current time,
        // size, FPS and path columns get no value here; a test that reads them must set them by
        // the returned record index.
        controller->SetValue(record, colProgress, Variant(0));
        controller->SetValue(record, colStatus, Variant(String::fromLatin1("0")));
        view->EndUpdate();
        return record;
    }

    // Declared first and so destroyed last: the units are finalized only after the form below has
    // gone.
    GridTableUnits units;
    // Passed as owner to the repository, grid, level and view. The pointers that follow are plain
    // handles, which the fixture itself does not delete.
    TComponent form{nullptr};
    TvlStyleRepository* repository = nullptr;
    TvlStyle* background = nullptr;
    TvlStyle* selection = nullptr;
    TvlStyle* header = nullptr;
    TvlGrid* grid = nullptr;
    TvlGridLevel* level = nullptr;
    TvlGridTableView* view = nullptr;
    std::vector<TvlGridColumn*> columns;
};

}  // namespace gridtest
