// The grid as a navigator's data side: every navigation and state question
// goes to the focused view, which answers it for its records.
#include "ui/grid/vlGrid.h"

// The view is asked for the interface at run time. No focused view and a view that lacks the
// interface both give null, so callers have to test the result. Since it is looked up on every
// call, a change of focus needs no extra step here.
IvlNavigator* TvlCustomGrid::focusedNavigator() const { return dynamic_cast<IvlNavigator*>(FFocusedView); }

bool TvlCustomGrid::CanAppend() const
{
    IvlNavigator* navigator = focusedNavigator();
    // The null test comes first, so without a navigator the answer is simply no; the other state
    // questions follow the same pattern.
    return navigator != nullptr && navigator->CanAppend();
}

bool TvlCustomGrid::CanDelete() const
{
    IvlNavigator* navigator = focusedNavigator();
    return navigator != nullptr && navigator->CanDelete();
}

bool TvlCustomGrid::CanEdit() const
{
    IvlNavigator* navigator = focusedNavigator();
    return navigator != nullptr && navigator->CanEdit();
}

bool TvlCustomGrid::CanInsert() const
{
    IvlNavigator* navigator = focusedNavigator();
    return navigator != nullptr && navigator->CanInsert();
}

bool TvlCustomGrid::IsActive() const
{
    IvlNavigator* navigator = focusedNavigator();
    return navigator != nullptr && navigator->IsActive();
}

bool TvlCustomGrid::IsBof() const
{
    IvlNavigator* navigator = focusedNavigator();
    // Without a navigator both this and IsEof are false, so false does not prove that there are
    // records to move through.
    return navigator != nullptr && navigator->IsBof();
}

bool TvlCustomGrid::IsBookmarkAvailable() const
{
    IvlNavigator* navigator = focusedNavigator();
    return navigator != nullptr && navigator->IsBookmarkAvailable();
}

bool TvlCustomGrid::IsEditing() const
{
    IvlNavigator* navigator = focusedNavigator();
    return navigator != nullptr && navigator->IsEditing();
}

bool TvlCustomGrid::IsEof() const
{
    IvlNavigator* navigator = focusedNavigator();
    return navigator != nullptr && navigator->IsEof();
}

void TvlCustomGrid::ClearBookmark()
{
    // With nothing to act on, the request is dropped silently.
    if (IvlNavigator* navigator = focusedNavigator())
        navigator->ClearBookmark();
}

void TvlCustomGrid::DoAction(int AButtonIndex)
{
    if (IvlNavigator* navigator = focusedNavigator())
        navigator->DoAction(AButtonIndex);
}

// This goes to the notifier and not to a view, so it works without a focused view too.
void TvlCustomGrid::RefreshNavigators() { FNavigatorNotifier.RefreshNavigatorButtons(); }
