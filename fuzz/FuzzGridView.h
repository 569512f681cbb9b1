// A table view on its own for the grid's fuzz targets: the units it needs
// started once, then a view with three named columns (text, number, text),
// a footer summary and a filter, made fresh for each input.
#pragma once
#include <QApplication>
#include <memory>

#include "platform/rtl/Startup.h"
#include "ui/data/vlDataStorage.h"
#include "ui/editors/vlEdit.h"
#include "ui/editors/vlFilterControlUtils.h"
#include "ui/grid/vlGridTableView.h"
#include "ui/grid/vlGridTableViewSummary.h"

// One struct brings up the application and the units, the other builds a filled table view on top
// of them, so a FuzzGridWorld must exist before the first FuzzGridView and outlive the last. The
// world keeps the application and the unit list; each view keeps its own form, columns and
// records.
struct FuzzGridWorld {
    FuzzGridWorld()
    {
        // Qt picks its platform while the application object is constructed, so this must come
        // first; offscreen needs no display.
        qputenv("QT_QPA_PLATFORM", "offscreen");
        App = std::make_unique<QApplication>(Argc, Argv);
        Units.Add(String::fromLatin1("vlDataStorage"), &vlDataStorageInitialization, &vlDataStorageFinalization);
        AddvlEditUnit(Units);
        AddvlFilterControlUtilsUnit(Units);
        AddvlGridCustomViewUnit(Units);
        AddvlGridTableViewUnit(Units);
        Units.Initialize();
    }
    // QApplication keeps references to these arguments, so they are members declared before App
    // and outlive it.
    int Argc = 1;
    char Name[8] = "fuzz";
    char* Argv[2] = {Name, nullptr};
    std::unique_ptr<QApplication> App;
    TStartupList Units;
};

struct FuzzGridView {
    FuzzGridView()
    {
        View = TvlCustomGridView::Create<TvlGridTableView>(&Form);
        View->SetName(QStringLiteral("View"));
        const char* names[] = {"ColName", "ColCount", "ColNote"};
        for (const char* name : names) {
            TvlGridColumn* column = View->CreateColumn();
            column->SetName(QString::fromLatin1(name));
        }
        TvlGridDataController* controller = View->DataController();
        // The column becomes an integer one before any record is stored in it.
        controller->ChangeValueTypeClass(1, TvlIntegerValueType::Instance());
        for (int i = 0; i < 3; ++i) {
            const int record = controller->AppendRecord();
            controller->SetValue(record, 0, Variant(QStringLiteral("n%1").arg(i)));
            // The records are n0 with 0, n1 with 7 and n2 with 14, so the condition below, greater
            // than 3, holds for two of the three.
            controller->SetValue(record, 1, Variant(i * 7));
        }
        View->Columns(1)->Summary()->SetFooterKind(skSum);
        View->Columns(0)->SetSortOrder(soAscending);
        controller->Filter()->AddItem(nullptr, View->Columns(1), foGreater, Variant(3), QStringLiteral("3"));
    }
    TComponent Form{nullptr};
    TvlGridTableView* View = nullptr;
};
