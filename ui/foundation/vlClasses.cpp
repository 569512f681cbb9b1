/*
 * Implements support code for components: collections and lists, class registries, the sharing out
 * of widths, links to objects that may be freed, and small helpers. The parts are mostly
 * independent of one another. The object links share one controller for the whole program: it
 * knows the links that still point somewhere, and a dying TvlComponent empties those that point to
 * it. Each link taken with AddObjectLink must be given back through RemoveObjectLink, and the last
 * one returned frees the controller.
 */
#include "ui/foundation/vlClasses.h"

#include <QCollator>
#include <QLocale>
#include <algorithm>
#include <cstring>

#include "platform/controls/AppEventHooks.h"
#include "platform/rtl/ClassRegistry.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/TypInfo.h"

String GetResourceString(const TResStringRec& AResString) { return LoadResString(AResString); }

// ---- base classes --------------------------------------------------------------

TvlComponent::~TvlComponent() { ClearObjectLinks(this); }

// Update tests this flag and no longer calls OnChange once destruction has begun.
TvlOwnedInterfacedCollection::~TvlOwnedInterfacedCollection() { FDestroying = true; }

// Switching sorting off leaves the items in the order they have.
void TvlOwnedInterfacedCollection::SetSorted(bool Value)
{
    if (FSorted == Value)
        return;
    FSorted = Value;
    if (FSorted)
        Sort();
}

// Compares by present position, so without OnCompare this comparison leaves the items where they
// are.
int TvlOwnedInterfacedCollection::CompareItems(TCollectionItem* AItem1, TCollectionItem* AItem2)
{
    const int d = AItem1->Index() - AItem2->Index();
    return (d > 0) - (d < 0);
}

void TvlOwnedInterfacedCollection::Sort()
{
    // During a batch update the sort is put off; the Update that closes the batch calls it again.
    // FSorting stops the nested call that EndUpdate below sets off through Update.
    if (UpdateCount() != 0 || FSorting)
        return;
    FSorting = true;
    // A copy of the pointers, because SetIndex moves items about while order still refers to the
    // old positions.
    std::vector<TCollectionItem*> items;
    for (int i = 0; i < Count(); ++i)
        items.push_back(Items(i));
    const std::vector<int> order = StableSortOrder(Count(), [&](int a, int b) {
        return (OnCompare ? OnCompare(this, items[size_t(a)], items[size_t(b)])
                          : CompareItems(items[size_t(a)], items[size_t(b)])) < 0;
    });
    BeginUpdate();
    try {
        // Filling from the front keeps finished places untouched. For C, A, B the order is 1, 2,
        // 0: A moves to 0, giving A, C, B, then B moves to 1, giving A, B, C.
        for (size_t i = 0; i < order.size(); ++i)
            items[size_t(order[i])]->SetIndex(int(i));
        EndUpdate();
    } catch (...) {
        EndUpdate();
        FSorting = false;
        throw;
    }
    FSorting = false;
}

void TvlOwnedInterfacedCollection::Update(TCollectionItem* Item)
{
    // Sorting and OnChange handlers can change the collection again, and this stops them from
    // coming back in here.
    if (FUpdating)
        return;
    FUpdating = true;
    try {
        // A null Item stands for a change to the collection as a whole; a change to one item does
        // not sort. Sorting precedes the notifications, so listeners see the final order.
        if (FSorted && Item == nullptr)
            Sort();
        TOwnedCollection::Update(Item);
        if (!FDestroying && OnChange)
            OnChange(this, Item);
    } catch (...) {
        FUpdating = false;
        throw;
    }
    FUpdating = false;
}

// ---- lists ------------------------------------------------------------------

TvlObjectList::~TvlObjectList() { Clear(); }

void TvlObjectList::Clear()
{
    // A list that does not own its objects just forgets the pointers.
    if (FOwnObjects)
        for (int i = 0; i < Count(); ++i)
            delete Items(i);
    TList::Clear();
}

void TvlOpenList::SetItems(int Index, void* Item)
{
    // Writing past the end grows the list: index 4 in a list of 2 makes the count 5, with slots 2
    // and 3 nil.
    if (Count() < Index + 1)
        SetCount(Index + 1);
    TList::SetItems(Index, Item);
}

void TvlStringList::Sort()
{
    if (OnCompare)
        CustomSort(OnCompare);
    else
        TStringList::Sort();
}

TvlMRUItems::~TvlMRUItems() { Clear(); }

void TvlMRUItems::Add(std::unique_ptr<TvlMRUItem> AItem)
{
    // Matching goes by Equals, not by pointer, so a separately created item can match a stored
    // one.
    const int i = IndexOf(AItem.get());
    if (i < 0) {
        FItems.insert(FItems.begin(), std::move(AItem));
        trim();
        return;
    }
    // The stored object moves to the front and the new one is destroyed with AItem. The count is
    // unchanged, so no trimming is needed.
    auto kept = std::move(FItems[size_t(i)]);
    FItems.erase(FItems.begin() + i);
    FItems.insert(FItems.begin(), std::move(kept));
}

int TvlMRUItems::IndexOf(const TvlMRUItem* AItem) const
{
    for (size_t i = 0; i < FItems.size(); ++i)
        if (FItems[i]->Equals(AItem))
            return int(i);
    return -1;
}

void TvlMRUItems::Delete(int AIndex)
{
    if (AIndex < 0 || AIndex >= Count())
        throw EListError(LoadResStringFmt(RtlConsts::SListIndexError, {AIndex}));
    FItems.erase(FItems.begin() + AIndex);
}

void TvlMRUItems::Clear()
{
    while (!FItems.empty())
        FItems.pop_back();
}

void TvlMRUItems::SetMaxCount(int Value)
{
    // Negative values become 0, which means no limit.
    Value = std::max(0, Value);
    if (Value == FMaxCount)
        return;
    FMaxCount = Value;
    trim();
}

void TvlMRUItems::trim()
{
    // New items enter at the front, so the ones unused longest leave from the back. A limit of 3
    // on 5 items drops the last two.
    while (FMaxCount != 0 && Count() > FMaxCount)
        FItems.pop_back();
}

// ---- class registries ---------------------------------------------------------

namespace {

bool inheritsFrom(TvlClass c, TvlClass ancestor)
{
    return c != nullptr && ancestor != nullptr && c->InheritsFrom(ancestor);
}

}  // namespace

// Register keeps ancestors ahead of their descendants, so searching from the end meets the closest
// ancestor first. On failure AIndex is the lowest position of a registered descendant, or
// unchanged if there is none; Register relies on this.
bool TvlRegisteredClassList::Find(TvlClass AItemClass, int& AIndex) const
{
    for (int i = Count() - 1; i >= 0; --i) {
        const TvlClass item = FItems[size_t(i)].first;
        if (inheritsFrom(AItemClass, item)) {
            AIndex = i;
            return true;
        }
        if (inheritsFrom(item, AItemClass))
            AIndex = i;
    }
    return false;
}

TvlClass TvlRegisteredClassList::FindClass(TvlClass AItemClass) const
{
    int index = -1;
    return Find(AItemClass, index) ? FItems[size_t(index)].second : nullptr;
}

// Inserts after the closest ancestor, before the first descendant, or at the end if unrelated.
// With Control and Button listed, an Edit derived from Control goes between them. Find needs this
// order.
void TvlRegisteredClassList::Register(TvlClass AItemClass, TvlClass ARegisteredClass)
{
    int index = -1;
    if (Find(AItemClass, index))
        FItems.insert(FItems.begin() + index + 1, {AItemClass, ARegisteredClass});
    else if (index == -1)
        FItems.push_back({AItemClass, ARegisteredClass});
    else
        FItems.insert(FItems.begin() + index, {AItemClass, ARegisteredClass});
}

void TvlRegisteredClassList::Unregister(TvlClass AItemClass, TvlClass ARegisteredClass)
{
    // Goes backwards, so erasing an entry does not shift the ones still to be checked.
    for (int i = Count() - 1; i >= 0; --i)
        if (FItems[size_t(i)].first == AItemClass && FItems[size_t(i)].second == ARegisteredClass)
            FItems.erase(FItems.begin() + i);
}

void TvlRegisteredClasses::Register(TvlClass AClass, const String& ARegistrationText,
                                    std::function<TPersistent*(TComponent*)> AFactory)
{
    // A class is listed once; a repeated call is ignored, along with its text and factory.
    if (IndexOf(AClass) >= 0)
        return;
    FItems.push_back({ARegistrationText, AClass});
    if (FSorted)
        Sort();
    if (FRegisterClasses)
        RegisterClass(AClass, std::move(AFactory));
}

void TvlRegisteredClasses::Unregister(TvlClass AClass)
{
    const int i = IndexOf(AClass);
    if (i >= 0)
        FItems.erase(FItems.begin() + i);
}

String TvlRegisteredClasses::GetDescription(int Index) const
{
    const String& text = FItems.at(size_t(Index)).Text;
    // The description ends at the first bar: "Edit|Text" gives "Edit". A text without a bar is
    // used whole, and an index out of range throws.
    const qsizetype bar = text.indexOf(u'|');
    return bar < 0 ? text : text.left(bar);
}

TvlClass TvlRegisteredClasses::FindByClassName(const String& AName) const
{
    for (const TItem& item : FItems)
        if (item.Class != nullptr && item.Class->ClassName == AName)
            return item.Class;
    return nullptr;
}

int TvlRegisteredClasses::IndexOf(TvlClass AClass) const
{
    for (size_t i = 0; i < FItems.size(); ++i)
        if (FItems[i].Class == AClass)
            return int(i);
    return -1;
}

void TvlRegisteredClasses::SetSorted(bool Value)
{
    if (FSorted == Value)
        return;
    FSorted = Value;
    if (FSorted)
        Sort();
}

int TvlRegisteredClasses::CompareItems(int AIndex1, int AIndex2) const
{
    // Compares by the default locale's rules and ignores case. Only the part before the bar
    // counts.
    QCollator collator{QLocale()};
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    const int r = collator.compare(GetDescription(AIndex1), GetDescription(AIndex2));
    return (r > 0) - (r < 0);
}

void TvlRegisteredClasses::Sort()
{
    // The order is complete before anything moves, since CompareItems reads FItems by position.
    const std::vector<int> order = StableSortOrder(Count(), [&](int a, int b) { return CompareItems(a, b) < 0; });
    std::vector<TItem> sorted;
    sorted.reserve(FItems.size());
    for (int i : order)
        sorted.push_back(FItems[size_t(i)]);
    FItems = std::move(sorted);
}

// ---- auto width ---------------------------------------------------------------

TvlAutoWidthItem* TvlAutoWidthObject::AddItem()
{
    // Items are held by pointer, so the returned address stays valid when more are added.
    FItems.push_back(std::make_unique<TvlAutoWidthItem>());
    return FItems.back().get();
}

int TvlAutoWidthObject::Width() const
{
    int w = 0;
    for (const auto& item : FItems)
        w += item->Width;
    return w;
}

// Fixed items keep their width and the others share the rest by Width, but not below MinWidth. For
// 100 available, widths 100, 50, 50 and minimums 10, 40, 10, the first shares are 50, 25, 25; the
// second item settles at 40, and the remaining 60 splits into 40 and 20.
void TvlAutoWidthObject::Calculate()
{
    int A = FAvailableWidth;
    int W = Width();
    int NA = A, NW = W;
    // -1 marks an item not yet settled; the passes below skip the others.
    for (auto& item : FItems)
        item->AutoWidth = -1;
    for (auto& item : FItems)
        if (item->Fixed) {
            item->AutoWidth = item->Width;
            NA -= item->AutoWidth;
            NW -= item->Width;
        }
    // With no width left to go by, the free items share the rest equally
    // instead of each falling back to its minimum.
    if (NW == 0) {
        std::vector<TvlAutoWidthItem*> free;
        for (auto& item : FItems)
            if (!item->Fixed)
                free.push_back(item.get());
        // When all items are fixed, n is 0 and the loop does not run. Otherwise, 100 among three
        // gives 33, 34, 33, raised to the minimum where needed.
        const int n = int(free.size());
        for (int i = 0; i < n; ++i)
            free[size_t(i)]->AutoWidth = std::max(free[size_t(i)]->MinWidth, MulDiv(i + 1, NA, n) - MulDiv(i, NA, n));
        return;
    }
    bool assignAll = false;
    bool dropped = false;
    // When every width left is 0, MulDiv's answer for a zero divisor (-1)
    // makes every share 0: the loop still ends, nothing divides by zero.
    do {
        // The pass works with frozen totals, because settling an item changes NA and NW midway.
        A = NA;
        W = NW;
        int offset = 0;
        dropped = false;
        for (auto& item : FItems) {
            if (item->AutoWidth != -1)
                continue;
            // The difference of two rounded running totals, so rounding errors do not add up and
            // the shares sum to A.
            const int share = MulDiv(offset + item->Width, A, W) - MulDiv(offset, A, W);
            if (assignAll) {
                item->AutoWidth = share;
            } else if (item->MinWidth >= share) {
                item->AutoWidth = item->MinWidth;
                NA -= item->MinWidth;
                NW -= item->Width;
                dropped = true;
            }
            offset += item->Width;
        }
        // A pass that settles nobody at a minimum switches to assigning. The assigning pass
        // switches back, which ends the loop.
        if (!dropped)
            assignAll = !assignAll;
    } while (NW != 0 && (dropped || assignAll));
}

// ---- object links and free notifications -------------------------------------------

namespace {

// The link controller: the live links, and how many were handed out.
struct TLinkController {
    std::vector<TvlObjectLink*> Links;
};
std::unique_ptr<TLinkController>& linkController()
{
    static std::unique_ptr<TLinkController> controller;
    return controller;
}
// Counts the links handed out, including emptied ones, until their holders return them.
int& linkHolders()
{
    static int count = 0;
    return count;
}

}  // namespace

TvlObjectLink* AddObjectLink(TObject* AObject)
{
    if (AObject == nullptr)
        return nullptr;
    ++linkHolders();
    if (linkController() == nullptr)
        linkController() = std::make_unique<TLinkController>();
    auto* link = new TvlObjectLink;  // owned by the caller until RemoveObjectLink
    link->Ref = AObject;
    linkController()->Links.push_back(link);
    return link;
}

void RemoveObjectLink(TvlObjectLink* ALink)
{
    if (ALink == nullptr)
        return;
    // An emptied link has already left the list, so there is nothing to take out.
    if (linkController() != nullptr && ALink->Ref != nullptr)
        std::erase(linkController()->Links, ALink);
    delete ALink;
    if (--linkHolders() <= 0) {
        linkHolders() = 0;
        linkController().reset();
    }
}

// Empties the links without deleting them, since their holders still own them and see a null Ref.
// ~TvlComponent runs after the destructors of its descendants, so the links are still set while
// those run.
void ClearObjectLinks(TObject* AObject)
{
    if (linkController() == nullptr)
        return;
    std::erase_if(linkController()->Links, [AObject](TvlObjectLink* link) {
        if (link->Ref != AObject)
            return false;
        link->Ref = nullptr;
        return true;
    });
}

int ObjectLinkCount() { return linkHolders(); }

void TvlFreeNotificator::AddSender(TComponent* AComponent)
{
    if (AComponent != nullptr)
        AComponent->FreeNotification(this);
}

void TvlFreeNotificator::RemoveSender(TComponent* AComponent)
{
    if (AComponent != nullptr)
        AComponent->RemoveFreeNotification(this);
}

void TvlFreeNotificator::Notification(TComponent* AComponent, TOperation Operation)
{
    TComponent::Notification(AComponent, Operation);
    // Insertions are reported through the same method, hence the test for opRemove.
    if (Operation == opRemove && OnFreeNotification.Assigned())
        OnFreeNotification(AComponent);
}

// ---- routines -----------------------------------------------------------------

namespace {
// Reaches the protected owner query of any persistent.
struct TPersistentOwnerAccess : TPersistent {
    // GetOwner is protected, but naming it through a derived class is allowed, and the resulting
    // member pointer works on any TPersistent. The struct itself is never created.
    static TPersistent* OwnerOf(const TPersistent* P) { return (P->*(&TPersistentOwnerAccess::GetOwner))(); }
};
}  // namespace

TPersistent* GetPersistentOwner(const TPersistent* APersistent)
{
    return APersistent != nullptr ? TPersistentOwnerAccess::OwnerOf(APersistent) : nullptr;
}

void CallNotifyEvent(TObject* Sender, const TNotifyEvent& AEvent)
{
    if (AEvent.Assigned())
        AEvent(Sender);
}

void CopyListItems(const TList* ASource, TList* ADest)
{
    // Setting the count first also drops surplus entries. The pointers are copied, not the
    // objects, so both lists then share them.
    ADest->SetCount(ASource->Count());
    for (int i = 0; i < ASource->Count(); ++i)
        ADest->SetItems(i, ASource->Items(i));
}

void RenameSubComponents(TComponent* AComponent, TComponent* AOwner, const String& ANewName,
                         const TvlGetSubComponentProc& AGetSubComponent, int ACount, const String& AOldName)
{
    if (AComponent->ComponentState().Contains(csAncestor))
        return;
    for (int i = 0; i < ACount; ++i) {
        TComponent* c = AGetSubComponent(AComponent, i);
        // Renames only what AOwner owns and whose name extends the old one, ignoring case. From
        // Grid1 to Orders, Grid1View becomes OrdersView, while MyView stays as it is.
        if (c == nullptr || c->Owner() != AOwner || c->Name().size() <= AOldName.size() ||
            CompareText(c->Name().left(AOldName.size()), AOldName) != 0)
            continue;
        try {
            c->SetName(ANewName + c->Name().mid(AOldName.size()));
        } catch (const EComponentError&) {
            // a duplicate or invalid name: the sub-component keeps its name
        }
    }
}

int RoundDiv(int A, int B)
{
    // A true ceiling: the truncated quotient moves up only when the exact
    // quotient is positive and not whole.
    const int q = A / B;
    // 7 / 2 gives 4, -7 / 2 gives -3 and 6 / 2 gives 3. B must not be 0.
    return (A % B != 0 && ((A < 0) == (B < 0))) ? q + 1 : q;
}

TSize MakeSize(int cx, int cy) { return {cx, cy}; }

int GetRangeCenter(int ABound1, int ABound2)
{
    const int sum = ABound1 + ABound2;
    // Rounds down on both sides of zero, where plain division would round towards it: a sum of 7
    // gives 3, and -3 gives -2.
    return sum > 0 ? sum / 2 : (sum - 1) / 2;
}

bool StreamsEqual(TMemoryStream* AStream1, TMemoryStream* AStream2)
{
    // The sizes are compared first, so memcmp stays within both buffers.
    return AStream1->Size() == AStream2->Size() &&
           std::memcmp(AStream1->Memory(), AStream2->Memory(), size_t(AStream1->Size())) == 0;
}

// Zero counts as positive, so the result is never 0.
int GetSign(double AValue) { return AValue >= 0 ? 1 : -1; }

int CharSizeAt(const String& S, int APosition)
{
    // Positions start at 1 and count UTF-16 units. A surrogate pair gives 2, a lone half 1, and a
    // position outside the text 0.
    const int i = APosition - 1;
    if (i < 0 || i >= S.size())
        return 0;
    return (S[i].isHighSurrogate() && i + 1 < S.size() && S[i + 1].isLowSurrogate()) ? 2 : 1;
}

void InstallThreadHook(int& AHook, int AHookId, TvlHookProc AHookProc)
{
    (void)AHookId;  // one kind of hook here: every event of the application
    // AHook must start at 0; any other value means a hook is already installed there.
    if (AHook != 0)
        throw Exception(QStringLiteral("Assertion failure (vlClasses)"));
    AHook = AddAppEventHook(std::move(AHookProc));
}

void RemoveThreadHook(int& AHook)
{
    if (AHook == 0)
        return;
    RemoveAppEventHook(AHook);
    // Back to 0, so that a second removal does nothing and the variable can take a new hook.
    AHook = 0;
}
