// Summaries: summary items, their groups and links, the footer and group
// summaries they compute, their default display formats and property tables.
#include <cmath>

#include "platform/rtl/Format.h"
#include "platform/rtl/SysUtils.h"
#include "ui/data/vlCustomData.h"
#include "ui/data/vlDataUtils.h"

// ---- summaries

namespace {

// Variant addition as the summaries need it: texts join, a date stays a
// date, currency stays exact, integers stay integers while they fit, and
// anything else adds as doubles (a text that is no number raises).
Variant summaryAdd(const Variant& A, const Variant& B)
{
    const TVarType ta = VarType(A), tb = VarType(B);
    if (VarIsStr(A) && VarIsStr(B))
        return Variant(A.AsString() + B.AsString());
    // A date with a number, or two dates, adds as day counts, and the result is wrapped as a date
    // again, so a running date total keeps its type from record to record.
    if (IsDateVarType(ta) || IsDateVarType(tb))
        return VarFromDateTime(A.AsDouble() + B.AsDouble());
    // Ticks are added as integers, so no rounding through double takes place. Only when the tick
    // sum overflows is the addition repeated in double.
    if (ta == varCurrency || tb == varCurrency) {
        TCurrency sum;
        if (!__builtin_add_overflow(A.AsCurrency().Ticks, B.AsCurrency().Ticks, &sum.Ticks))
            return Variant(sum);
        return Variant(A.AsDouble() + B.AsDouble());
    }
    if (IsIntegerVarType(ta) && IsIntegerVarType(tb)) {
        int64_t sum;
        if (__builtin_add_overflow(A.AsInt64(), B.AsInt64(), &sum))
            return Variant(A.AsDouble() + B.AsDouble());
        // The smallest fitting type is chosen: 2000000000 + 2000000000 gives 4000000000, which is
        // past INT32_MAX and comes back as a 64-bit integer. Only a sum beyond 64 bits becomes a
        // double.
        if (sum >= INT32_MIN && sum <= INT32_MAX)
            return Variant(int(sum));
        return Variant(static_cast<long long>(sum));
    }
    return Variant(A.AsDouble() + B.AsDouble());
}

// Summary values are Null instead of an array when the collection had no items, so the array test
// comes before the bounds. The Null returned for a bad index formats as empty text.
Variant valueAt(const Variant& AValues, int AIndex)
{
    if (!VarIsArray(AValues) || AIndex < VarArrayLowBound(AValues) || AIndex > VarArrayHighBound(AValues))
        return Null();
    return VarArrayGet(AValues, AIndex);
}

}  // namespace

// A source that is not a summary item goes to the base class. Otherwise the values are copied
// under the collection's update lock, and both the normal and the throwing path release it, since
// a lost EndUpdate would leave the collection locked.
void TvlCustomDataSummaryItem::Assign(const TPersistent* Source)
{
    const auto* source = dynamic_cast<const TvlCustomDataSummaryItem*>(Source);
    if (source == nullptr) {
        TCollectionItem::Assign(Source);
        return;
    }
    Collection()->BeginUpdate();
    try {
        AssignValues(source);
    } catch (...) {
        Collection()->EndUpdate();
        throw;
    }
    Collection()->EndUpdate();
}

void TvlCustomDataSummaryItem::AssignValues(const TvlCustomDataSummaryItem* ASource)
{
    // The field pointer is not copied, because the source may belong to another controller. Its
    // item link is translated into this controller's matching item and then into that item's
    // field. Without a match the item ends up with no field; without a controller the present
    // field stays.
    if (TvlCustomDataController* dc = GetDataController()) {
        TObject* item = ASource->ItemLink() != nullptr ? dc->GetItemByItemLink(ASource->ItemLink()) : nullptr;
        FField = item != nullptr ? dc->Fields()->FieldByItem(item) : nullptr;
    }
    // Written straight to the fields, past the setters and their change reports. Assign holds the
    // update lock around this call.
    FFormat = ASource->FFormat;
    FKind = ASource->FKind;
}

// The item's own format wins, then the default of the owning summary collection. Items in another
// kind of collection, such as group links, fall through to the general default table.
String TvlCustomDataSummaryItem::GetValueFormat(int AValueType, TvlSummaryKind AKind, bool AIsFooter) const
{
    if (!FFormat.isEmpty())
        return FFormat;
    if (auto* items = dynamic_cast<TvlDataSummaryItems*>(Collection()))
        return items->DefaultFormat(AValueType, FKind, AIsFooter);
    return GetDefaultSummaryDisplayFormat(AValueType, AKind, AIsFooter);
}

// Null and Empty give empty text, so a summary without a result shows nothing. Without a kind the
// value is shown unformatted.
String TvlCustomDataSummaryItem::FormatValue(const Variant& AValue, bool AIsFooter)
{
    if (VarIsNull(AValue) || VarIsEmpty(AValue))
        return {};
    if (FKind == skNone)
        return VarToStr(AValue);
    const TVarType type = VarType(AValue);
    const bool isDate = type == varDate;
    // These codes select the table in GetDefaultSummaryDisplayFormat: 1 for currency, 2 for dates,
    // 0 for everything else. The type is that of the result, so a count over a currency column is
    // an integer and gets code 0.
    const int valueType = IsCurrency(type) ? 1 : isDate ? 2 : 0;
    const String format = GetValueFormat(valueType, FKind, AIsFooter);
    // For a number the format is a numeric pattern. For a date it is only a prefix put before the
    // date text, as in "MIN=" followed by the date.
    if (!isDate || FKind == skCount)
        return FormatFloat(format, static_cast<long double>(AValue.AsDouble()));
    const TDateTime value = AValue.AsDateTime();
    String text;
    // The whole part is the day and the fraction the time: 2.0 prints as a date, 0.5 as a time,
    // 2.25 as both. A value of 0 passes the first test and so prints as a date.
    if (std::trunc(value) == value)
        text = DateToStr(value);
    else if (std::trunc(value) == 0)
        text = TimeToStr(value);
    else
        text = DateTimeToStr(value);
    return format + text;
}

// Does nothing without a controller or when the link stays the same. A null link, or one the
// controller has no field for, leaves the item without a field.
void TvlCustomDataSummaryItem::SetItemLink(TObject* AValue)
{
    TvlCustomDataController* dc = GetDataController();
    if (dc == nullptr || AValue == ItemLink())
        return;
    TvlCustomDataField* field = AValue != nullptr ? dc->Fields()->FieldByItem(AValue) : nullptr;
    Collection()->BeginUpdate();
    try {
        // Must run before FField is set. For group links it clears the field from every link that
        // holds it, and in the reverse order it would also wipe the one just assigned.
        ItemLinkChanging(field);
        FField = field;
    } catch (...) {
        Collection()->EndUpdate();
        throw;
    }
    Collection()->EndUpdate();
}

void TvlCustomDataSummaryItem::SetFormat(const String& AValue)
{
    if (FFormat == AValue)
        return;
    // Changed(false) names this single item to the collection's Update, which the summary
    // collections pass on as a redraw only: a new format alters no computed value.
    FFormat = AValue;
    Changed(false);
}

void TvlCustomDataSummaryItem::SetKind(TvlSummaryKind AValue)
{
    if (FKind == AValue)
        return;
    // Changed(true) stands for the whole collection, so Update gets no item and reports a full
    // change. Another kind needs other values, not just another text.
    FKind = AValue;
    Changed(true);
}

// The collection hears of the new flag before it is stored, so that a group collection can clear
// the flag of the other items first. At that moment Sorted() of this item still gives the old
// value.
void TvlCustomDataSummaryItem::SetSorted(bool AValue)
{
    TvlCustomDataController* dc = GetDataController();
    if (FSorted == AValue)
        return;
    Collection()->BeginUpdate();
    try {
        if (auto* items = dynamic_cast<TvlDataSummaryItems*>(Collection()))
            items->SortedChanging(this, AValue);
        FSorted = AValue;
        // The controller is left alone while it is being destroyed. Otherwise
        // SortingBySummaryChanged is set before the sorting change is reported, so that the
        // handling of that change finds it set.
        if (dc != nullptr && !dc->IsDestroying()) {
            dc->SortingBySummaryChanged = true;
            dc->Changed(TvlDataControllerChanges{dccSorting});
        }
    } catch (...) {
        Collection()->EndUpdate();
        throw;
    }
    Collection()->EndUpdate();
}

// The cast is unchecked: an item of this class may only live in a TvlDataSummaryItems collection.
TvlDataSummaryItems* TvlDataSummaryItem::SummaryItems() const
{
    return static_cast<TvlDataSummaryItems*>(Collection());
}

TvlCustomDataController* TvlDataSummaryItem::GetDataController() const
{
    return SummaryItems() != nullptr ? SummaryItems()->Summary()->DataController() : nullptr;
}

void TvlDataSummaryItem::Assign(const TPersistent* Source)
{
    // The base call copies the summary values under the update lock. Tag follows outside it, as no
    // summary depends on it.
    TvlCustomDataSummaryItem::Assign(Source);
    if (const auto* source = dynamic_cast<const TvlDataSummaryItem*>(Source))
        Tag = source->Tag;
}

void TvlDataSummaryItem::AssignValues(const TvlCustomDataSummaryItem* ASource)
{
    TvlCustomDataSummaryItem::AssignValues(ASource);
    if (const auto* source = dynamic_cast<const TvlDataSummaryItem*>(ASource)) {
        FPosition = source->FPosition;
        FSorted = source->FSorted;
        OnGetText = source->OnGetText;
    }
}

// The handler runs after the default text is made and gets that text to replace. It is called for
// Null values too, where the text is still empty, so it can supply a text of its own.
String TvlDataSummaryItem::FormatValue(const Variant& AValue, bool AIsFooter)
{
    String text = TvlCustomDataSummaryItem::FormatValue(AValue, AIsFooter);
    if (OnGetText)
        OnGetText(this, AValue, AIsFooter, text);
    return text;
}

// Every kind needs a data field to read from, except a count in group position, which can count
// the records of the group without one.
bool TvlDataSummaryItem::CanCalculate() const
{
    return DataField() != nullptr || (FKind == skCount && Position() == spGroup);
}

bool TvlDataSummaryItem::IsPositionStored() const { return SummaryItems()->IsPositionStored(this); }

TvlSummaryPosition TvlDataSummaryItem::Position() const { return SummaryItems()->GetItemPosition(this); }

// Position() asks the collection, which may answer something other than FPosition. The answers
// before and after are compared, so a change is reported only when the effective position moved.
void TvlDataSummaryItem::SetPosition(TvlSummaryPosition AValue)
{
    const TvlSummaryPosition old = Position();
    FPosition = AValue;
    if (Position() != old)
        Changed(false);
}

TvlDataSummaryItems::TvlDataSummaryItems(TvlDataSummary* ASummary, TCollectionItemClass AItemClass)
    : TvlCollection(std::move(AItemClass)), FSummary(ASummary)
{
}

void TvlDataSummaryItems::Assign(const TPersistent* Source)
{
    TvlCollection::Assign(Source);
    if (const auto* source = dynamic_cast<const TvlDataSummaryItems*>(Source))
        AssignEvents(source);
}

TvlSummaryPosition TvlDataSummaryItems::GetItemPosition(const TvlDataSummaryItem* AItem) const
{
    return AItem->FPosition;
}

String TvlDataSummaryItems::DefaultFormat(int AValueType, TvlSummaryKind AKind, bool AIsFooter) const
{
    return GetDefaultSummaryDisplayFormat(AValueType, AKind, AIsFooter);
}

// Returns the first item with this field and position, or null. AKind takes part only when
// ACheckKind is set; the property getters below leave it out and so see just the first match.
TvlDataSummaryItem* TvlDataSummaryItems::GetDataItem(int AItemIndex, TvlSummaryPosition APosition, bool ACheckKind,
                                                     TvlSummaryKind AKind) const
{
    TvlCustomDataController* dc = FSummary->DataController();
    dc->CheckItemIndex(AItemIndex);
    const TvlCustomDataField* field = dc->GetItemField(AItemIndex);
    for (int i = 0; i < Count(); ++i) {
        TvlDataSummaryItem* item = GetItem(i);
        if (item->FField == field && item->Position() == APosition && (!ACheckKind || item->Kind() == AKind))
            return item;
    }
    return nullptr;
}

// AProperties is a mask of what to look at: 1 the format, 2 the kind, 4 the sorted flag. With 5,
// an item that has only a kind counts as empty, because bit 2 is not set; with 7 it does not.
bool TvlDataSummaryItems::IsPropertiesEmpty(int AProperties, const String& AFormat, bool ASorted,
                                            TvlSummaryKind AKind)
{
    return !(((AProperties & 1) && !AFormat.isEmpty()) || ((AProperties & 2) && AKind != skNone) ||
             ((AProperties & 4) && ASorted));
}

TvlDataSummaryItem* TvlDataSummaryItems::Add(TObject* AItemLink, TvlSummaryPosition APosition, const String& AFormat,
                                             TvlSummaryKind AKind)
{
    // One lock spans the creation and the four setters, so that observers are not told of a
    // half-filled item. It is released on a throw as well.
    BeginUpdate();
    TvlDataSummaryItem* item = nullptr;
    try {
        item = Add();
        item->SetItemLink(AItemLink);
        item->SetPosition(APosition);
        item->SetKind(AKind);
        item->SetFormat(AFormat);
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
    return item;
}

int TvlDataSummaryItems::IndexOfItemLink(const TObject* AItemLink) const
{
    for (int i = 0; i < Count(); ++i)
        if (GetItem(i)->ItemLink() == AItemLink)
            return i;
    return -1;
}

TvlDataSummaryItem* TvlDataSummaryItems::ItemOfItemLink(const TObject* AItemLink) const
{
    const int i = IndexOfItemLink(AItemLink);
    return i >= 0 ? GetItem(i) : nullptr;
}

int TvlDataSummaryItems::IndexOfField(const TvlCustomDataField* AField) const
{
    for (int i = 0; i < Count(); ++i)
        if (GetItem(i)->Field() == AField)
            return i;
    return -1;
}

TvlDataSummaryItem* TvlDataSummaryItems::ItemOfField(const TvlCustomDataField* AField) const
{
    const int i = IndexOfField(AField);
    return i >= 0 ? GetItem(i) : nullptr;
}

String TvlDataSummaryItems::GetDataItemFormat(int AItemIndex, TvlSummaryPosition APosition) const
{
    TvlDataSummaryItem* item = GetDataItem(AItemIndex, APosition);
    return item != nullptr ? item->Format() : String();
}

TvlSummaryKind TvlDataSummaryItems::GetDataItemKind(int AItemIndex, TvlSummaryPosition APosition) const
{
    TvlDataSummaryItem* item = GetDataItem(AItemIndex, APosition);
    return item != nullptr ? item->Kind() : skNone;
}

bool TvlDataSummaryItems::GetDataItemSorted(int AItemIndex, TvlSummaryPosition APosition) const
{
    TvlDataSummaryItem* item = GetDataItem(AItemIndex, APosition);
    return item != nullptr && item->Sorted();
}

// Finds the item for a column and position. It creates one only on request, and the setters
// request it only for a value other than the default, so clearing a property that was never set
// makes no item.
TvlDataSummaryItem* TvlDataSummaryItems::dataItemFor(int AItemIndex, TvlSummaryPosition APosition, bool ACreate)
{
    TvlDataSummaryItem* item = GetDataItem(AItemIndex, APosition);
    if (item == nullptr && ACreate)
        item = Add(FSummary->DataController()->GetItemField(AItemIndex)->Item(), APosition, String(), skNone);
    return item;
}

// Deletes the item once format, kind and sorted flag are all at their defaults. The pointer is
// invalid after that, so a caller must make this its last use of the item.
void TvlDataSummaryItems::dropIfEmpty(TvlDataSummaryItem* AItem)
{
    if (IsPropertiesEmpty(7, AItem->Format(), AItem->Sorted(), AItem->Kind()))
        Delete(AItem->Index());
}

void TvlDataSummaryItems::SetDataItemFormat(int AItemIndex, TvlSummaryPosition APosition, const String& AValue)
{
    if (TvlDataSummaryItem* item = dataItemFor(AItemIndex, APosition, !AValue.isEmpty())) {
        item->SetFormat(AValue);
        dropIfEmpty(item);
    }
}

void TvlDataSummaryItems::SetDataItemKind(int AItemIndex, TvlSummaryPosition APosition, TvlSummaryKind AValue)
{
    // Setting skSum on a bare column creates an item. Setting skNone later finds that item, resets
    // it and, if it has neither a format nor a sorted flag, removes it again.
    if (TvlDataSummaryItem* item = dataItemFor(AItemIndex, APosition, AValue != skNone)) {
        item->SetKind(AValue);
        dropIfEmpty(item);
    }
}

void TvlDataSummaryItems::SetDataItemSorted(int AItemIndex, TvlSummaryPosition APosition, bool AValue)
{
    if (TvlDataSummaryItem* item = dataItemFor(AItemIndex, APosition, AValue)) {
        item->SetSorted(AValue);
        dropIfEmpty(item);
    }
}

// The argument is ARedrawOnly: a change of one named item only redraws, a change without an item
// is a full one. The setters pick between the two through Changed.
void TvlDataSummaryItems::Update(TCollectionItem* Item) { FSummary->Changed(Item != nullptr); }

void TvlDataGroupSummaryItems::Assign(const TPersistent* Source)
{
    TvlDataSummaryItems::Assign(Source);
    if (const auto* source = dynamic_cast<const TvlDataGroupSummaryItems*>(Source)) {
        SetBeginText(source->FBeginText);
        SetEndText(source->FEndText);
        SetSeparator(source->FSeparator);
    }
}

// Keeps at most one item of a group collection sorted when the flag is set through SetSorted. The
// others are cleared by writing FSorted directly, since going through SetSorted would report a
// sorting change for each of them. Clearing a flag affects no other item.
void TvlDataGroupSummaryItems::SortedChanging(TvlCustomDataSummaryItem* AItem, bool AValue)
{
    if (!AValue)
        return;
    for (int i = 0; i < Count(); ++i)
        if (GetItem(i) != AItem)
            GetItem(i)->FSorted = false;
}

// Joins the texts of the group-position items and frames the result. With "(", "," and ")", a sum
// of 5 and a count of 2 in the default formats give "(SUM=5.00, COUNT=2)".
String TvlDataGroupSummaryItems::GetGroupSummaryDisplayText(const Variant& AValues)
{
    String text;
    bool first = true;
    for (int i = 0; i < Count(); ++i) {
        TvlDataSummaryItem* item = GetItem(i);
        // Other positions are skipped in the text but still use up an index: the values array has
        // one slot for each item, so i must remain the index in the whole collection.
        if (item->Position() != spGroup)
            continue;
        if (!first)
            text += FSeparator + u' ';
        first = false;
        text += item->FormatValue(valueAt(AValues, i), false);
    }
    // The begin and end texts are added only around something, so an empty summary does not show
    // as a bare pair of brackets.
    return text.isEmpty() ? text : FBeginText + text + FEndText;
}

TvlDataSummaryItem* TvlDataGroupSummaryItems::GetSortedSummaryItem() const
{
    for (int i = 0; i < Count(); ++i)
        if (GetItem(i)->Sorted())
            return GetItem(i);
    return nullptr;
}

void TvlDataGroupSummaryItems::textChanged()
{
    // Handing over the first item makes Update report a redraw only, as these texts change no
    // value. An empty collection has no text to redraw and stays silent.
    if (Count() > 0)
        Update(Items(0));
}

void TvlDataGroupSummaryItems::SetBeginText(const String& AValue)
{
    if (FBeginText != AValue) {
        FBeginText = AValue;
        textChanged();
    }
}

void TvlDataGroupSummaryItems::SetEndText(const String& AValue)
{
    if (FEndText != AValue) {
        FEndText = AValue;
        textChanged();
    }
}

void TvlDataGroupSummaryItems::SetSeparator(const String& AValue)
{
    if (FSeparator != AValue) {
        FSeparator = AValue;
        textChanged();
    }
}

TvlDataSummaryGroup* TvlDataSummaryGroupItemLink::SummaryGroup() const
{
    auto* links = static_cast<TvlDataSummaryGroupItemLinks*>(Collection());
    return links != nullptr ? links->SummaryGroup() : nullptr;
}

TvlCustomDataController* TvlDataSummaryGroupItemLink::GetDataController() const
{
    TvlDataSummaryGroup* group = SummaryGroup();
    return group != nullptr ? group->Summary()->DataController() : nullptr;
}

// Keeps a field in at most one link across all groups, as a grouping level can use the items of
// one group only. Unlinking, with a null field, takes nothing from anyone and returns early.
void TvlDataSummaryGroupItemLink::ItemLinkChanging(TvlCustomDataField* AField)
{
    if (AField == nullptr)
        return;
    TvlDataSummary* summary = SummaryGroup()->Summary();
    // The links are cleared by direct writes, without a report of their own. The summary lock
    // around the loop ends in one report for all of them.
    summary->BeginUpdate();
    TvlDataSummaryGroups* groups = summary->SummaryGroups();
    for (int g = 0; g < groups->Count(); ++g)
        if (TvlDataSummaryGroupItemLinks* links = groups->GetItem(g)->FindLinks())
            for (int i = 0; i < links->Count(); ++i)
                if (links->GetItem(i)->FField == AField)
                    links->GetItem(i)->FField = nullptr;
    summary->EndUpdate();
}

int TvlDataSummaryGroupItemLinks::IndexOfField(const TvlCustomDataField* AField) const
{
    for (int i = 0; i < Count(); ++i)
        if (GetItem(i)->Field() == AField)
            return i;
    return -1;
}

// A link decides which summary items a grouping level uses, so any change of links is a full
// change and not a redraw.
void TvlDataSummaryGroupItemLinks::Update(TCollectionItem*) { FSummaryGroup->Summary()->Changed(false); }

namespace {

// The controller names the item class when an item is made, not when the
// collection is: a controller's own class is not yet there while its base
// constructor makes the summary.
TCollectionItemClass summaryItemClassOf(TvlDataSummary* ASummary)
{
    // The summary is captured by pointer and asked for its controller at each call. The function
    // must therefore not outlive the summary, which owns the collections that hold it.
    return [ASummary](TCollection* ACollection) {
        return ASummary->DataController()->GetSummaryItemClass()(ACollection);
    };
}

}  // namespace

TCollectionItemClass TvlCustomDataController::GetSummaryItemClass() const { return ItemClassOf<TvlDataSummaryItem>(); }

TCollectionItemClass TvlCustomDataController::GetSummaryGroupItemLinkClass() const
{
    return ItemClassOf<TvlDataSummaryGroupItemLink>();
}

TvlDataSummaryGroup::TvlDataSummaryGroup(TCollection* ACollection) : TCollectionItem(ACollection)
{
    // The summary is taken from the owning collection, so a group can only be created inside a
    // TvlDataSummaryGroups whose summary is already set.
    FSummaryItems = std::make_unique<TvlDataGroupSummaryItems>(
        static_cast<TvlDataSummaryGroups*>(ACollection)->Summary(),
        summaryItemClassOf(static_cast<TvlDataSummaryGroups*>(ACollection)->Summary()), this);
}

TvlDataSummaryGroup::~TvlDataSummaryGroup() = default;

void TvlDataSummaryGroup::Assign(const TPersistent* Source)
{
    const auto* source = dynamic_cast<const TvlDataSummaryGroup*>(Source);
    if (source == nullptr) {
        TCollectionItem::Assign(Source);
        return;
    }
    FSummaryItems->Assign(source->FSummaryItems.get());
    // Links are created on demand. A source without them does not cause any to be made here; links
    // already present are emptied but the collection is kept.
    if (source->FLinks)
        Links()->Assign(source->FLinks.get());
    else if (FLinks)
        FLinks->Clear();
}

TvlDataSummaryGroups* TvlDataSummaryGroup::SummaryGroups() const
{
    return static_cast<TvlDataSummaryGroups*>(Collection());
}

TvlDataSummary* TvlDataSummaryGroup::Summary() const { return FSummaryItems->Summary(); }

// Creates the link collection at first use. Loops that only look call FindLinks instead and skip a
// group for which it returns null.
TvlDataSummaryGroupItemLinks* TvlDataSummaryGroup::Links()
{
    if (!FLinks)
        FLinks = std::make_unique<TvlDataSummaryGroupItemLinks>(this, [summary = Summary()](TCollection* ACollection) {
            return summary->DataController()->GetSummaryGroupItemLinkClass()(ACollection);
        });
    return FLinks.get();
}

TvlDataSummaryGroups::TvlDataSummaryGroups(TvlDataSummary* ASummary)
    : TvlCollection(ItemClassOf<TvlDataSummaryGroup>()), FSummary(ASummary)
{
}

// Returns the first group with a link to the item. ItemLinkChanging keeps a field in one link at a
// time, which makes the answer unambiguous for links set that way.
TvlDataSummaryGroup* TvlDataSummaryGroups::FindByItemLink(const TObject* AItemLink) const
{
    for (int g = 0; g < Count(); ++g)
        if (TvlDataSummaryGroupItemLinks* links = GetItem(g)->FindLinks())
            for (int i = 0; i < links->Count(); ++i)
                if (links->GetItem(i)->ItemLink() == AItemLink)
                    return GetItem(g);
    return nullptr;
}

void TvlDataSummaryGroups::Update(TCollectionItem*) { FSummary->Changed(false); }

TvlCustomDataController* TvlSortingBySummaryEngine::GetDataController() const
{
    return FDataControllerInfo->DataController();
}

TvlDataSummary::TvlDataSummary(TvlCustomDataController* ADataController) : FDataController(ADataController)
{
    FDefaultGroupSummaryItems = std::make_unique<TvlDataGroupSummaryItems>(this, summaryItemClassOf(this));
    FFooterSummaryItems = std::make_unique<TvlDataFooterSummaryItems>(this, summaryItemClassOf(this));
    FSummaryGroups = std::make_unique<TvlDataSummaryGroups>(this);
    // Null instead of an array, so that reading footer values before the first calculation yields
    // Null for every index.
    FFooterSummaryValues = Null();
}

TvlDataSummary::~TvlDataSummary()
{
    // Set before the collections go: changes they report while being torn down then stop in
    // Changed and do not reach the controller.
    FDestroying = true;
    FSummaryGroups.reset();
    FFooterSummaryItems.reset();
    FDefaultGroupSummaryItems.reset();
}

void TvlDataSummary::Assign(const TPersistent* Source)
{
    const auto* source = dynamic_cast<const TvlDataSummary*>(Source);
    if (source == nullptr) {
        TPersistent::Assign(Source);
        return;
    }
    if (source == this)
        return;
    // The lock turns the changes of three collections and the options into one report at the end,
    // and it is released on a throw too.
    BeginUpdate();
    try {
        FDefaultGroupSummaryItems->Assign(source->FDefaultGroupSummaryItems.get());
        FFooterSummaryItems->Assign(source->FFooterSummaryItems.get());
        FSummaryGroups->Assign(source->FSummaryGroups.get());
        SetOptions(source->FOptions);
        OnAfterSummary = source->OnAfterSummary;
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

// The two selection options exclude each other and the newly added one wins. If
// soMultipleSelectedRecords was set and both arrive, it is dropped and soSelectedRecords stays. If
// it was not set, soSelectedRecords is dropped, also when neither was set before.
void TvlDataSummary::SetOptions(TvlSummaryOptions AValue)
{
    if (AValue.Contains(soSelectedRecords) && AValue.Contains(soMultipleSelectedRecords)) {
        if (FOptions.Contains(soMultipleSelectedRecords))
            AValue.Exclude(soMultipleSelectedRecords);
        else
            AValue.Exclude(soSelectedRecords);
    }
    // Compared after the exclusion, so a request that reduces to the present options reports
    // nothing.
    if (AValue == FOptions)
        return;
    FOptions = AValue;
    Changed(false);
}

void TvlDataSummary::BeginUpdate()
{
    // The controller is locked first and released last, so the summary's own report in EndUpdate
    // still falls inside the controller's lock.
    FDataController->BeginUpdate();
    ++FLockCount;
}

void TvlDataSummary::EndUpdate()
{
    // The count drops before Changed is called, because Changed returns at once while it is above
    // zero. In nested locks only the outermost EndUpdate therefore reports, and it does so whether
    // or not anything changed.
    --FLockCount;
    Changed(false);
    FDataController->EndUpdate();
}

// Releases both locks without a report, for callers that found nothing to alter. Like EndUpdate it
// must pair with one BeginUpdate.
void TvlDataSummary::CancelUpdate()
{
    --FLockCount;
    FDataController->EndUpdate();
}

void TvlDataSummary::Changed(bool ARedrawOnly)
{
    // Reports are dropped, not queued, under a lock, inside the OnAfterSummary handler and during
    // destruction. For the lock, EndUpdate makes up for it; a handler that alters the summary
    // causes no further report from within itself.
    if (FLockCount > 0 || FInAfterSummary || FDestroying)
        return;
    FDataController->SummaryChanged(ARedrawOnly);
}

bool TvlDataSummary::IsGroupSortedBySummary() const
{
    const int levels = FDataController->DataControllerInfo()->GroupingFieldList()->GetCount();
    for (int level = 0; level < levels; ++level)
        if (TvlDataGroupSummaryItems* items = GetGroupSummaryItems(level); items && items->GetSortedSummaryItem())
            return true;
    return false;
}

// With soMultipleSelectedRecords a single selected record does not narrow the summary: one
// selected still sums all records, two or more sum only the selected ones.
bool TvlDataSummary::coversSelectedOnly() const
{
    return FOptions.Contains(soSelectedRecords) ||
           (FOptions.Contains(soMultipleSelectedRecords) && FDataController->GetSelectedCount() > 1);
}

// Makes one pass over the records, keeping a running value and a count for each item, then a
// second pass over the items to turn these into results. AValues becomes an array indexed like the
// items, or Null when there are none.
void TvlDataSummary::calculateItems(TvlDataSummaryItems* AItems, const std::vector<int>& ARecords, Variant& AValues)
{
    const int n = AItems != nullptr ? AItems->Count() : 0;
    if (n == 0) {
        AValues = Null();
        return;
    }
    // The slots start out Empty, which here means that no value has been taken yet and is kept
    // apart from Null, a value read from a record.
    TvlDataSummaryValues values(static_cast<size_t>(n));
    TvlDataSummaryCountValues counts(static_cast<size_t>(n), 0);
    const bool nullIgnore = FOptions.Contains(soNullIgnore);
    for (const int r : ARecords)
        for (int i = 0; i < n; ++i) {
            TvlDataSummaryItem* item = AItems->GetItem(i);
            // A skipped item keeps its slot, left Empty in the result, so the indexes of the items
            // after it still match.
            if (!item->CanCalculate())
                continue;
            Variant value = Null();
            if (TvlCustomDataField* field = item->DataField())
                FDataController->GetInternalValue(r, field, value);
            Variant& running = values[size_t(i)];
            bool done = false;
            // The handler sees each record before the built-in step and may replace the value, the
            // running value and the count, which are all taken back. Setting Done skips the
            // built-in step for this record, including its increment of the count.
            if (AItems->OnSummary) {
                TvlSummaryEventArguments arguments{r, item};
                TvlSummaryEventOutArguments out{value, running, counts[size_t(i)], false};
                AItems->OnSummary(AItems, arguments, out);
                running = out.SummaryValue;
                counts[size_t(i)] = out.Count;
                value = out.Value;
                done = out.Done;
            }
            const TvlSummaryKind kind = item->Kind();
            // Without soNullIgnore a Null adds nothing to the sum but is still counted. For 10,
            // Null, 20 the average is 30 / 3 = 10; with the option it is 30 / 2 = 15.
            if (done || kind == skNone || (nullIgnore && VarIsNull(value)))
                continue;
            if (VarIsEmpty(running)) {
                // The first value starts the running one. A leading Null is passed over for
                // minimum and maximum, so the slot stays Empty for the next value, while sum and
                // average start from 0 so that later values can be added. A count keeps no running
                // value.
                if (kind != skCount && !((kind == skMin || kind == skMax) && VarIsNull(value))) {
                    running = value;
                    if (VarIsNull(value) && (kind == skSum || kind == skAverage))
                        running = Variant(0);
                }
            } else if (!VarIsNull(value) && !VarIsNull(running)) {
                // Reached with both sides non-null. Average only sums here and is divided after
                // the last record; a count needs nothing beyond the increment below.
                switch (kind) {
                case skSum:
                case skAverage: running = summaryAdd(running, value); break;
                case skMin:
                    if (VarCompareValue(value, running) == vrLessThan)
                        running = value;
                    break;
                case skMax:
                    if (VarCompareValue(value, running) == vrGreaterThan)
                        running = value;
                    break;
                default: break;
                }
            }
            ++counts[size_t(i)];
        }
    for (int i = 0; i < n; ++i) {
        TvlDataSummaryItem* item = AItems->GetItem(i);
        if (!item->CanCalculate())
            continue;
        Variant& v = values[size_t(i)];
        // A slot still Empty had no usable value, for instance a minimum over Nulls or over no
        // records, and is given out as Null.
        if (VarIsEmpty(v))
            v = Null();
        const int count = counts[size_t(i)];
        // A count is taken from the counter alone, so a handler that wants to change it must set
        // Count; a running value it sets is overwritten here.
        if (item->Kind() == skCount)
            v = Variant(count);
        else if (item->Kind() == skAverage && count > 0 && !VarIsNull(v)) {
            // A date average becomes a date again, everything else a double: a sum of 7 over 2
            // records gives 3.5. With a count of 0 the division is skipped.
            const double average = v.AsDouble() / count;
            v = VarType(v) == varDate ? VarFromDateTime(average) : Variant(average);
        }
    }
    AValues = VarArrayOf(values);
}

void TvlDataSummary::CalculateFooterSummary()
{
    // Without items there is nothing to sum: a change in a long list then
    // costs no walk over its rows.
    if (FFooterSummaryItems->Count() == 0) {
        FFooterSummaryValues = Null();
        return;
    }
    std::vector<int> records;
    // In grid mode the record list stays empty. The items are still evaluated, so a count that can
    // be calculated becomes 0 and the other values stay Null, unlike the plain Null of a footer
    // without items.
    if (!FDataController->IsGridMode()) {
        TvlCustomDataControllerInfo* info = FDataController->DataControllerInfo();
        const bool selectedOnly = coversSelectedOnly();
        const int focused = FDataController->GetFocusedRecordIndex();
        for (int i = 0; i < info->GetRecordListCount(); ++i) {
            const int r = info->GetRecordListItem(i);
            // With multiple selection the record must be selected; without it the focused record
            // stands for the selection. The group summaries filter by the same rule.
            if (selectedOnly && (FDataController->MultiSelect() ? !info->Selection()->IsRecordSelected(r)
                                                                : r != focused))
                continue;
            records.push_back(r);
        }
    }
    calculateItems(FFooterSummaryItems.get(), records, FFooterSummaryValues);
}

// Each group is summed from its own records, not from the results of its subgroups, as averages of
// different-sized subgroups could not simply be combined. The results are stored in the group
// itself.
void TvlDataSummary::CalculateGroupSummary()
{
    TvlCustomDataControllerInfo* info = FDataController->DataControllerInfo();
    TvlDataGroups* groups = info->DataGroups();
    const bool selectedOnly = coversSelectedOnly();
    const int focused = FDataController->GetFocusedRecordIndex();
    std::vector<int> records;
    for (int g = 0; g < groups->GetCount(); ++g) {
        TvlDataGroupInfo* group = groups->GetItem(g);
        records.clear();
        info->LoadRecordIndexes(records, g);
        if (selectedOnly)
            std::erase_if(records, [&](int r) {
                return FDataController->MultiSelect() ? !info->Selection()->IsRecordSelected(r) : r != focused;
            });
        // The items depend on the level alone, so groups on the same level share one set of items
        // while each has its own values.
        calculateItems(GetGroupSummaryItems(group->Level), records, group->SummaryValues);
    }
    DoAfterSummary();
}

void TvlDataSummary::Calculate()
{
    // The footer goes first, because CalculateGroupSummary ends by raising OnAfterSummary and the
    // handler should find both results up to date.
    CalculateFooterSummary();
    CalculateGroupSummary();
}

void TvlDataSummary::DoAfterSummary()
{
    if (!OnAfterSummary)
        return;
    // During loading the event is only noted in AfterSummaryPending, not raised.
    if (FDataController->IsLoading()) {
        FDataController->AfterSummaryPending = true;
        return;
    }
    // Cleared before the tests below, so for a pattern controller, or after a structure change in
    // grid mode, the event is dropped and not left pending.
    FDataController->AfterSummaryPending = false;
    if (FDataController->IsPattern() ||
        (FDataController->IsGridMode() && FDataController->IsStructureChangedInGridMode()))
        return;
    // While this is set, Changed ignores reports. It has to be reset on a throw too, or every
    // later change of the summary would be swallowed.
    FInAfterSummary = true;
    try {
        OnAfterSummary(this);
    } catch (...) {
        FInAfterSummary = false;
        throw;
    }
    FInAfterSummary = false;
}

Variant TvlDataSummary::GetFooterSummaryValue(int AIndex) const { return valueAt(FFooterSummaryValues, AIndex); }

String TvlDataSummary::GetFooterSummaryDisplayText(int AIndex) const
{
    if (AIndex < 0 || AIndex >= FFooterSummaryItems->Count())
        return {};
    return FFooterSummaryItems->GetItem(AIndex)->FormatValue(GetFooterSummaryValue(AIndex), true);
}

// A level outside the grouping gives null. Otherwise the items of the group linked to that level's
// field are used, and the default ones if no group is linked or the field has no item.
TvlDataGroupSummaryItems* TvlDataSummary::GetGroupSummaryItems(int ALevel) const
{
    TvlGroupingFieldList* grouping = FDataController->DataControllerInfo()->GroupingFieldList();
    if (ALevel < 0 || ALevel >= grouping->GetCount())
        return nullptr;
    TvlCustomDataField* field = grouping->GetItem(ALevel).Field;
    if (field != nullptr && field->Item() != nullptr)
        if (TvlDataSummaryGroup* group = FSummaryGroups->FindByItemLink(field->Item()))
            return group->SummaryItems();
    return FDefaultGroupSummaryItems.get();
}

// Both results are cleared first, so an early failure leaves null pointers. AValues points into
// the group without copying, so it is valid only as long as the group exists. Callers should rely
// on the result and not on the pointers: the last test can fail with both set.
bool TvlDataSummary::GetGroupSummaryInfo(int ARowIndex, TvlDataGroupSummaryItems*& AItems, Variant*& AValues) const
{
    AItems = nullptr;
    AValues = nullptr;
    TvlCustomDataControllerInfo* info = FDataController->DataControllerInfo();
    if (!info->IsGrouped() || ARowIndex < 0 || ARowIndex >= info->GetRowCount())
        return false;
    int listIndex = -1;
    const int g = info->DataGroups()->FindByRowIndex(ARowIndex, listIndex);
    if (g < 0)
        return false;
    TvlDataGroupInfo* group = info->DataGroups()->GetItem(g);
    AItems = GetGroupSummaryItems(group->Level);
    AValues = &group->SummaryValues;
    // Empty means the group has not been calculated yet. Null, from a collection without items,
    // passes and leads to empty text.
    return AItems != nullptr && !VarIsEmpty(*AValues);
}

String TvlDataSummary::GetGroupSummaryText(int ARowIndex) const
{
    TvlDataGroupSummaryItems* items;
    Variant* values;
    if (!GetGroupSummaryInfo(ARowIndex, items, values))
        return {};
    return items->GetGroupSummaryDisplayText(*values);
}

String TvlDataSummary::GetGroupFooterSummaryDisplayText(int ARowIndex, int ALevel, int AIndex) const
{
    TvlDataGroups* groups = FDataController->DataControllerInfo()->DataGroups();
    const int g = groups->GetGroupIndexByRowIndex(ARowIndex, ALevel);
    TvlDataGroupSummaryItems* items = GetGroupSummaryItems(ALevel);
    if (g < 0 || items == nullptr || AIndex < 0 || AIndex >= items->Count())
        return {};
    const Variant& values = groups->GetItem(g)->SummaryValues;
    // The values may come from an earlier calculation with fewer items, so the index is checked
    // against the array as well as against the collection.
    if (!VarIsArray(values) || AIndex > VarArrayHighBound(values))
        return {};
    // Formatted as a footer although the value belongs to a group: a sum of 5 shows as "5.00" by
    // default, not as "SUM=5.00".
    return items->GetItem(AIndex)->FormatValue(VarArrayGet(values, AIndex), true);
}

// Finds the collection with the same role in another summary: footer to footer, default to
// default, and groups by their index. Null if the other summary has fewer groups or AItems is not
// part of this one.
TvlDataSummaryItems* TvlDataSummary::GetMatchingSummaryItems(TvlDataSummary* AOther, TvlDataSummaryItems* AItems) const
{
    if (AItems == FFooterSummaryItems.get())
        return AOther->FooterSummaryItems();
    if (AItems == FDefaultGroupSummaryItems.get())
        return AOther->DefaultGroupSummaryItems();
    for (int i = 0; i < FSummaryGroups->Count(); ++i)
        if (FSummaryGroups->GetItem(i)->SummaryItems() == AItems)
            return i < AOther->SummaryGroups()->Count() ? AOther->SummaryGroups()->GetItem(i)->SummaryItems()
                                                        : nullptr;
    return nullptr;
}

// Cuts every reference to the field but keeps the items, so their kind and format remain. It has
// to reach all places that hold a field pointer: footer, default group items, each group's items
// and its links.
void TvlDataSummary::RemoveItemByField(TvlCustomDataField* AField)
{
    BeginUpdate();
    bool any = false;
    auto unbind = [&](TCollection* ACollection) {
        for (int i = 0; i < ACollection->Count(); ++i)
            if (auto* item = static_cast<TvlCustomDataSummaryItem*>(ACollection->Items(i)); item->FField == AField) {
                item->FField = nullptr;
                any = true;
            }
    };
    unbind(FFooterSummaryItems.get());
    unbind(FDefaultGroupSummaryItems.get());
    for (int g = 0; g < FSummaryGroups->Count(); ++g) {
        unbind(FSummaryGroups->GetItem(g)->SummaryItems());
        if (TvlDataSummaryGroupItemLinks* links = FSummaryGroups->GetItem(g)->FindLinks())
            unbind(links);
    }
    // EndUpdate reports a full change in any case, so CancelUpdate is used when no item had the
    // field.
    if (any)
        EndUpdate();
    else
        CancelUpdate();
}

// ============================================================ summary formats

String GetDefaultSummaryDisplayFormat(int AValueKind, int ASummaryKind, bool AFooter)
{
    // Kinds 1 to 5 run from skSum to skAverage in the order of the table columns. skNone, which is
    // 0, and anything outside the range give an empty format.
    if (ASummaryKind < 1 || ASummaryKind > 5)
        return {};
    // The first row is for groups, the second for footers, where sum and count go without a
    // prefix. Each %s takes the currency pattern, once for positive and once for negative values;
    // the count entries have none and ignore the arguments.
    static const char* const currency[2][5] = {
        {"SUM=%s;SUM=-%s", "MIN=%s;MIN=-%s", "MAX=%s;MAX=-%s", "COUNT=0", "AVG=%s;AVG=-%s"},
        {"%s;-%s", "MIN=%s;MIN=-%s", "MAX=%s;MAX=-%s", "0", "AVG=%s;AVG=-%s"}};
    // Used for dates. Except for the count these are prefixes and not patterns: FormatValue puts
    // the date text behind them.
    static const char* const plain[2][5] = {{"SUM=", "MIN=", "MAX=", "COUNT=0", "AVG="},
                                            {"", "MIN=", "MAX=", "0", "AVG="}};
    static const char* const other[2][5] = {
        {"SUM=0.00;SUM=-0.00", "MIN=0.00;MIN=-0.00", "MAX=0.00;MAX=-0.00", "COUNT=0", "AVG=0.00;AVG=-0.00"},
        {"0.00;-0.00", "MIN=0.00;MIN=-0.00", "MAX=0.00;MAX=-0.00", "0", "AVG=0.00;AVG=-0.00"}};
    // A footer sum of plain numbers has row 1 and column 0, which gives "0.00;-0.00"; a group
    // count has row 0 and column 3, which gives "COUNT=0".
    const int row = AFooter ? 1 : 0, col = ASummaryKind - 1;
    if (AValueKind == 1) {
        const String s = BuildCurrencyDisplayFormat();
        return Format(String::fromLatin1(currency[row][col]), {s, s});
    }
    return String::fromLatin1(AValueKind == 2 ? plain[row][col] : other[row][col]);
}

// ---- summary property tables -------------------------------------------------------------

namespace {

// Listed in the order of the enumeration values, the same order GetDefaultSummaryDisplayFormat
// relies on. A new kind has to be added in step with both.
constexpr const char* summaryKindNames[] = {"skNone", "skSum", "skMin", "skMax", "skCount", "skAverage"};
constexpr TEnumInfo summaryKindInfo{"TvlSummaryKind", summaryKindNames};
constexpr const char* summaryPositionNames[] = {"spGroup", "spFooter"};
constexpr TEnumInfo summaryPositionInfo{"TvlSummaryPosition", summaryPositionNames};
constexpr const char* summaryOptionNames[] = {"soNullIgnore", "soSelectedRecords", "soMultipleSelectedRecords"};
constexpr TEnumInfo summaryOptionInfo{"TvlSummaryOption", summaryOptionNames};

}  // namespace

const TClassInfo* TvlDataSummaryItem::ClassInfo() const { return &StaticClassInfo(); }

const TClassInfo& TvlDataSummaryItem::StaticClassInfo()
{
    // Built at the first call, and the parent's table is fetched in the course of it, so the
    // tables do not depend on the order in which static objects are initialised. Stored qualifies
    // the property before it, Position.
    static const TClassInfo info =
        TClassInfoBuilder<TvlDataSummaryItem>("TvlDataSummaryItem", &TCollectionItem::StaticClassInfo())
            .Str("Format", &TvlDataSummaryItem::Format, &TvlDataSummaryItem::SetFormat)
            .Enum("Kind", summaryKindInfo, &TvlDataSummaryItem::Kind, &TvlDataSummaryItem::SetKind, skNone)
            .Enum("Position", summaryPositionInfo, &TvlDataSummaryItem::Position, &TvlDataSummaryItem::SetPosition)
            .Stored(&TvlDataSummaryItem::IsPositionStored)
            .Int("Tag", [](const TvlDataSummaryItem& AItem) { return AItem.Tag; },
                 [](TvlDataSummaryItem& AItem, int AValue) { AItem.Tag = AValue; }, 0)
            .Build();
    return info;
}

const TClassInfo* TvlDataSummaryItems::ClassInfo() const { return &StaticClassInfo(); }

// The collection itself publishes only its OnSummary event, which the tables leave to code.
const TClassInfo& TvlDataSummaryItems::StaticClassInfo()
{
    static const TClassInfo info =
        TClassInfoBuilder<TvlDataSummaryItems>("TvlDataSummaryItems", &TCollection::StaticClassInfo()).Build();
    return info;
}

const TClassInfo* TvlDataGroupSummaryItems::ClassInfo() const { return &StaticClassInfo(); }

const TClassInfo& TvlDataGroupSummaryItems::StaticClassInfo()
{
    // The third value of each entry is its default. The blank after the separator is added when
    // the text is built and is not part of Separator.
    static const TClassInfo info =
        TClassInfoBuilder<TvlDataGroupSummaryItems>("TvlDataGroupSummaryItems", &TvlDataSummaryItems::StaticClassInfo())
            .Str("BeginText", &TvlDataGroupSummaryItems::BeginText, &TvlDataGroupSummaryItems::SetBeginText,
                 String::fromLatin1("("))
            .Str("EndText", &TvlDataGroupSummaryItems::EndText, &TvlDataGroupSummaryItems::SetEndText,
                 String::fromLatin1(")"))
            .Str("Separator", &TvlDataGroupSummaryItems::Separator, &TvlDataGroupSummaryItems::SetSeparator,
                 String::fromLatin1(","))
            .Build();
    return info;
}

const TClassInfo* TvlDataSummaryGroup::ClassInfo() const { return &StaticClassInfo(); }

const TClassInfo& TvlDataSummaryGroup::StaticClassInfo()
{
    static const TClassInfo info =
        TClassInfoBuilder<TvlDataSummaryGroup>("TvlDataSummaryGroup", &TCollectionItem::StaticClassInfo())
            .Collection("Links", [](const TvlDataSummaryGroup& AGroup) {
                // Links() creates the collection on demand and so is not const. Reading this
                // property therefore gives the group a link collection if it had none.
                return const_cast<TvlDataSummaryGroup&>(AGroup).Links();
            })
            .Collection("SummaryItems", &TvlDataSummaryGroup::SummaryItems)
            .Build();
    return info;
}

const TClassInfo* TvlDataSummary::ClassInfo() const { return &StaticClassInfo(); }

const TClassInfo& TvlDataSummary::StaticClassInfo()
{
    // Options are set through SetOptions, so the rule that the two selection options exclude each
    // other also applies to values that arrive through this table.
    static const TClassInfo info =
        TClassInfoBuilder<TvlDataSummary>("TvlDataSummary")
            .Collection("DefaultGroupSummaryItems", &TvlDataSummary::DefaultGroupSummaryItems)
            .Collection("FooterSummaryItems", &TvlDataSummary::FooterSummaryItems)
            .Collection("SummaryGroups", &TvlDataSummary::SummaryGroups)
            .Set("Options", summaryOptionInfo, &TvlDataSummary::Options, &TvlDataSummary::SetOptions,
                 TvlSummaryOptions{})
            .Build();
    return info;
}
