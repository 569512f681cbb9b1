// The clones of a detail level's pattern view: making one for a master
// record, and keeping the pattern and every clone alike when a setting
// changes on any of them.
#include "ui/grid/vlGridCustomView.h"

#include "ui/grid/vlGrid.h"

TvlCustomGridView* TvlCustomGridView::CreateTransient(TvlCustomGrid* AControl) const
{
    TvlCustomGridView* view = NewTransient(AControl != nullptr ? AControl->Owner() : nullptr);
    if (view == nullptr)
        return nullptr;
    // Owned by the grid's owner; without one, by whoever asked for it.
    view->FTransient = true;
    view->Initialize();
    if (AControl != nullptr)
        view->SetControl(AControl);
    return view;
}

void TvlCustomGridView::synchronizeClones(bool APostpone)
{
    // A clone whose copy from the pattern is still pending holds stale
    // settings: it must not spread them.
    if (IsLoading() || IsDestroying() || Control() == nullptr || !canSynchronize() || FAssigningPattern || FSynchronizing ||
        FSynchronizationAssignNeeded)
        return;
    if (APostpone && IsUpdateLocked()) {
        FSynchronizationNeeded = true;
        return;
    }
    FSynchronizing = true;
    try {
        if (FPatternGridView == nullptr) {
            BeginUpdate();
            try {
                for (TvlCustomGridView* clone : std::vector<TvlCustomGridView*>(FClones))
                    clone->SynchronizeWith(this);
            } catch (...) {
                EndUpdate();
                throw;
            }
            EndUpdate();
        } else {
            // The pattern takes this clone's settings and, when its lock
            // ends, hands them on to the other clones (this one is still
            // synchronizing and is passed over).
            FPatternGridView->SynchronizeWith(this);
        }
    } catch (...) {
        FSynchronizing = false;
        FSynchronizationNeeded = false;
        throw;
    }
    FSynchronizing = false;
    FSynchronizationNeeded = false;
}

void TvlCustomGridView::SynchronizeWith(const TvlCustomGridView* Source)
{
    if (!canSynchronize() || FSynchronizing || FAssigningPattern)
        return;
    if (OptionsBehavior()->PostponedSynchronization() && !IsPattern() && !IsVisible()) {
        FSynchronizationAssignNeeded = true;
        return;
    }
    BeginUpdate();
    try {
        AssignPattern(Source);
        FSynchronizationAssignNeeded = false;
        if (IsPattern())
            synchronizeClones(true);
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

void TvlCustomGridView::ApplyPendingSynchronization()
{
    if (!FSynchronizationAssignNeeded || FPatternGridView == nullptr)
        return;
    BeginUpdate();
    try {
        SynchronizeWith(FPatternGridView);
    } catch (...) {
        CancelUpdate();
        throw;
    }
    CancelUpdate();
}
