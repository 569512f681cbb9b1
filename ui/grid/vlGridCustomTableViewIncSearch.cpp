// The record view controller's incremental search: the text typed so far
// lives in the data controller's search, which focuses the first record
// whose text in the search item starts with it.
#include "ui/grid/vlGridCustomTableViewInfo.h"
#include "ui/grid/vlGridCustomTableViewKeys.h"

namespace {

TvlDataControllerSearch* searchOf(const TvlCustomGridTableController* AController)
{
    return AController->GridView()->DataController()->Search();
}

}  // namespace

bool TvlCustomGridTableController::IsIncSearching() const { return searchOf(this)->GetSearching(); }

TvlCustomGridTableItem* TvlCustomGridTableController::IncSearchingItem() const
{
    // No search running gives nullptr, which the search functions here use as a plain "no item"
    // answer.
    if (!IsIncSearching())
        return nullptr;
    const int index = searchOf(this)->GetItemIndex();
    TvlCustomGridTableView* view = GridView();
    // The item index is checked against the view's current item count, so a negative index or one
    // past the last item gives nullptr instead of an out-of-range access.
    return index >= 0 && index < view->ItemCount() ? view->Items(index) : nullptr;
}

String TvlCustomGridTableController::IncSearchingText() const { return searchOf(this)->GetSearchText(); }

TvlCustomGridTableItem* TvlCustomGridTableController::GetIncSearchingItem() const
{
    TvlCustomGridTableView* view = GridView();
    if (view->OptionsSelection()->CellSelect())
        return FocusedItem();
    if (TvlCustomGridTableItem* item = view->OptionsBehavior()->IncSearchItem())
        return item;
    return view->VisibleItemCount() > 0 ? view->VisibleItems(0) : nullptr;
}

void TvlCustomGridTableController::SetIncSearchingText(const String& Value)
{
    if (IsIncSearching() && Value == IncSearchingText())
        return;
    // A running search keeps the item it started in, even when the focus has moved since;
    // GetIncSearchingItem chooses the item for a new search.
    TvlCustomGridTableItem* item = IsIncSearching() ? IncSearchingItem() : GetIncSearchingItem();
    if (item == nullptr)
        return;
    if (Value.isEmpty()) {
        CancelIncSearching();
        return;
    }
    searchOf(this)->Locate(item->Index(), Value);
}

void TvlCustomGridTableController::CancelIncSearching() { searchOf(this)->Cancel(); }

void TvlCustomGridTableController::ProcessIncSearchKeyDown(uint16_t& Key, TShiftState Shift)
{
    switch (Key) {
    case VK_BACK: {
        const String text = IncSearchingText();
        // Backspace searches again with one character less: "ab" becomes "a", and "a" becomes the
        // empty text, for which SetIncSearchingText cancels the search.
        SetIncSearchingText(text.left(text.size() - 1));
        Key = 0;
        break;
    }
    case VK_ESCAPE:
        CancelIncSearching();
        Key = 0;
        break;
    case VK_UP:
    case VK_DOWN:
        if (vlGridIsShift(Shift, {ssCtrl})) {
            // The direction is read from Key before Key is zeroed to mark it handled. Without Ctrl
            // the arrow keeps its value and stays available to the caller.
            searchOf(this)->LocateNext(Key == VK_DOWN);
            Key = 0;
        }
        break;
    default:
        break;
    }
}

void TvlCustomGridTableItem::cancelIncSearching()
{
    if (FGridView == nullptr)
        return;
    // IncSearchingItem is nullptr when no search runs, so the comparison fails then too, and a
    // search in another item goes on undisturbed.
    if (auto* controller = dynamic_cast<TvlCustomGridTableController*>(FGridView->Controller()))
        if (controller->IncSearchingItem() == this)
            controller->CancelIncSearching();
}

void TvlCustomGridTableOptionsBehavior::cancelIncSearching()
{
    if (auto* controller = dynamic_cast<TvlCustomGridTableController*>(GridView()->Controller()))
        controller->CancelIncSearching();
}
