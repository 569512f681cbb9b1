/*
 * Keeps a view's recently used filters and an item's recently chosen values, together with the
 * filtering options' part in both. A filter comes in through AddFilterToMRUItems, is copied into
 * an entry and stored; then the visible entries are rebuilt as those that differ from the
 * controller's current filter. That rebuild must follow each change to the stored entries, because
 * the visible list holds plain pointers to entries it does not own. A changed visible count is
 * reported back to the filtering options, which announce a size change when the list appears or
 * disappears.
 */
#include "ui/grid/vlGridCustomTableViewFilterMRU.h"

#include "platform/rtl/Stream.h"
#include "ui/data/vlCustomData.h"
#include "ui/data/vlFilter.h"

namespace {
// The filter's stored form: two filters are the same filter when these
// bytes are.
void writeFilter(TvlFilterCriteria* ACriteria, TMemoryStream& AStream)
{
    ACriteria->WriteData(&AStream);
}

// Only the written bytes count, so two filters that select the same rows but are written
// differently are different entries. The pointer test spares writing a filter against itself.
bool sameFilters(TvlFilterCriteria* A, TvlFilterCriteria* B)
{
    if (A == B)
        return true;
    TMemoryStream a, b;
    writeFilter(A, a);
    writeFilter(B, b);
    return StreamsEqual(&a, &b);
}
}  // namespace

// ---- one recent filter

TvlGridFilterMRUItem::TvlGridFilterMRUItem(TvlCustomDataController* ADataController, TvlFilterCriteria* ACriteria)
    : FDataController(ADataController), FFilter(ADataController->CreateFilter())
{
    // A constructor that throws gets no destructor call, so the copy has to be given back to the
    // controller here.
    try {
        FFilter->Assign(ACriteria);
    } catch (...) {
        FDataController->Filters()->Free(FFilter);
        throw;
    }
}

TvlGridFilterMRUItem::~TvlGridFilterMRUItem()
{
    // The controller outlives the view's options, so it still keeps the copy.
    if (FDataController->Filters()->Contains(FFilter))
        FDataController->Filters()->Free(FFilter);
}

String TvlGridFilterMRUItem::GetCaption() const { return FFilter->GetFilterCaption(); }

bool TvlGridFilterMRUItem::Equals(const TvlMRUItem* AItem) const
{
    // The cast gives null for a null AItem and for an entry of another class, and both compare as
    // unequal.
    const auto* other = dynamic_cast<const TvlGridFilterMRUItem*>(AItem);
    return other != nullptr && sameFilters(FFilter, other->FFilter);
}

bool TvlGridFilterMRUItem::HoldsFilter(TvlFilterCriteria* ACriteria) const
{
    return ACriteria != nullptr && sameFilters(FFilter, ACriteria);
}

// ---- the view's recent filters

TvlGridFilterMRUItems::TvlGridFilterMRUItems(TvlCustomGridTableFiltering* AFiltering) : FFiltering(AFiltering) {}

TvlCustomDataController* TvlGridFilterMRUItems::dataController() const
{
    TvlCustomGridView* view = FFiltering != nullptr ? FFiltering->GridView() : nullptr;
    return view != nullptr ? view->DataController() : nullptr;
}

void TvlGridFilterMRUItems::Add(TvlFilterCriteria* ACriteria)
{
    TvlCustomDataController* controller = dataController();
    if (ACriteria == nullptr || ACriteria->IsEmpty() || controller == nullptr)
        return;
    TvlMRUItems::Add(std::make_unique<TvlGridFilterMRUItem>(controller, ACriteria));
    // Adding can also drop old entries beyond the maximum count, so the visible pointers must be
    // rebuilt before anyone reads them.
    RefreshVisibleItems();
}

void TvlGridFilterMRUItems::Clear()
{
    TvlMRUItems::Clear();
    RefreshVisibleItems();
}

void TvlGridFilterMRUItems::Delete(int AIndex)
{
    TvlMRUItems::Delete(AIndex);
    RefreshVisibleItems();
}

void TvlGridFilterMRUItems::SetMaxCount(int Value)
{
    TvlMRUItems::SetMaxCount(Value);
    RefreshVisibleItems();
}

void TvlGridFilterMRUItems::DeleteEmptyItems()
{
    const int count = Count();
    // Runs backwards so that a deletion does not shift the entries still to be checked. The base
    // class's Delete is called on purpose: the class's own would rebuild the visible entries after
    // every removal instead of once at the end.
    for (int i = count - 1; i >= 0; --i)
        if (Items(i)->Filter()->IsEmpty())
            TvlMRUItems::Delete(i);
    if (Count() != count)
        RefreshVisibleItems();
}

// With three stored filters of which one is current, two are visible; when the current filter
// becomes one that is not stored, all three are, and the change is reported as 2 to 3. If other
// entries become visible but their number stays the same, nothing is reported.
void TvlGridFilterMRUItems::RefreshVisibleItems()
{
    const int oldCount = VisibleCount();
    TvlCustomDataController* controller = dataController();
    TvlFilterCriteria* current = controller != nullptr ? controller->Filter() : nullptr;
    FVisibleItems.clear();
    for (int i = 0; i < Count(); ++i)
        if (!Items(i)->HoldsFilter(current))
            FVisibleItems.push_back(Items(i));
    if (VisibleCount() != oldCount && FFiltering != nullptr)
        FFiltering->MRUItemsVisibleCountChanged(oldCount, VisibleCount());
}

// ---- an item's recent values

bool TvlGridFilterMRUValueItem::Equals(const TvlMRUItem* AItem) const
{
    const auto* other = dynamic_cast<const TvlGridFilterMRUValueItem*>(AItem);
    // The display text is left out of the comparison, so one value with two texts is still one
    // entry.
    return other != nullptr && VarCompare(Value, other->Value) == 0;
}

void TvlGridFilterMRUValueItems::Add(const Variant& AValue, const String& ADisplayText)
{
    TvlMRUItems::Add(std::make_unique<TvlGridFilterMRUValueItem>(AValue, ADisplayText));
}

void TvlGridFilterMRUValueItems::AddToValueList(TvlFilterValueList* AValueList) const
{
    // Each entry lands just in front of the separator, after those added
    // before it: newest first keeps the newest on top.
    for (int i = 0; i < Count(); ++i)
        AValueList->AddEntry(fviMRUItem, Items(i)->Value, false, Items(i)->DisplayText);
}

// ---- the filtering options' side

TvlCustomGridTableFiltering::TMRUItemsClass TvlCustomGridTableFiltering::GetMRUItemsClass() const
{
    return &vlGridCreate<TvlGridFilterMRUItems, TvlGridFilterMRUItems, TvlCustomGridTableFiltering*>;
}

void TvlCustomGridTableFiltering::AddFilterToMRUItems(TvlFilterCriteria* ACriteria)
{
    // Null stands for the controller's current filter. An empty filter passes through here and is
    // turned away by Add.
    if (ACriteria == nullptr) {
        TvlCustomDataController* controller = GridView() != nullptr ? GridView()->DataController() : nullptr;
        if (controller == nullptr)
            return;
        ACriteria = controller->Filter();
    }
    FMRUItems->Add(ACriteria);
}

void TvlCustomGridTableFiltering::FilterChanged() { FMRUItems->RefreshVisibleItems(); }

bool TvlCustomGridTableFiltering::IsMRUItemsListAvailable() const
{
    return FMRUItemsList && FMRUItems->VisibleCount() > 0;
}

void TvlCustomGridTableFiltering::MRUItemsVisibleCountChanged(int AOldCount, int ANewCount)
{
    // Only a step to or from zero changes whether the list is available: 0 to 1 matters, 2 to 3
    // does not.
    if (FMRUItemsList && (AOldCount == 0 || ANewCount == 0))
        Changed(vckSize);
}

void TvlCustomGridTableFiltering::itemMRUCountChanged()
{
    auto* view = dynamic_cast<TvlCustomGridTableView*>(GridView());
    if (view == nullptr)
        return;
    // The limit is kept by each item's own value list, so a new one has to be handed to all of
    // them; items without a data binding have no such list.
    for (int i = 0; i < view->ItemCount(); ++i)
        if (TvlGridItemDataBinding* binding = view->Items(i)->DataBinding())
            binding->FilterMRUValueItems()->SetMaxCount(FItemMRUItemsListCount);
}

TvlGridItemDataBinding::TFilterMRUValueItemsClass TvlGridItemDataBinding::GetFilterMRUValueItemsClass() const
{
    return &vlGridCreate<TvlGridFilterMRUValueItems, TvlGridFilterMRUValueItems>;
}
