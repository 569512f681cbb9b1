// vlGridCustomTableViewDrag.h - what a drag resting over a record view
// opens: a record's expand button expands the record, a detail tab of an
// expanded master row makes that detail the row's active one.
#pragma once
#include "ui/grid/vlGrid.h"

class TvlGridDragOpenInfoExpand : public TvlCustomGridDragOpenInfo {
public:
    explicit TvlGridDragOpenInfoExpand(TvlCustomGridRecord* ARecord) : GridRecord(ARecord) {}
    String ClassName() const override { return String::fromLatin1("TvlGridDragOpenInfoExpand"); }
    bool Equals(const TvlCustomGridDragOpenInfo* AInfo) const override;
    void Run() override;
    TvlCustomGridRecord* const GridRecord;  // not owned
};

class TvlGridDragOpenInfoMasterDataRowTab : public TvlGridDragOpenInfoTab {
public:
    TvlGridDragOpenInfoMasterDataRowTab(TvlGridLevel* ALevel, TvlCustomGridRecord* ARow)
        : TvlGridDragOpenInfoTab(ALevel), GridRow(ARow)
    {
    }
    String ClassName() const override { return String::fromLatin1("TvlGridDragOpenInfoMasterDataRowTab"); }
    bool Equals(const TvlCustomGridDragOpenInfo* AInfo) const override;
    void Run() override;
    TvlCustomGridRecord* const GridRow;  // not owned: a master row
};

// The record a drag-open info acts on, nullptr for one that acts on none.
TvlCustomGridRecord* vlGridDragOpenInfoRecord(const TvlCustomGridDragOpenInfo* AInfo);
