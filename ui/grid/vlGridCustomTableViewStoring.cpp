// A record view's part of its stored layout: the filter, the items by
// their stored names and the summaries by their places.
#include <algorithm>

#include "platform/rtl/Stream.h"
#include "platform/rtl/StringList.h"
#include "ui/data/vlDataUtils.h"
#include "ui/grid/vlGridCustomTableView.h"
#include "ui/grid/vlGridCustomTableViewFilterMRU.h"

namespace {

// These names go into stored layouts. If one is renamed, the entry in an existing layout no longer
// matches here and is passed to the base class instead.
const QLatin1String filterActiveName("FilterActive");
const QLatin1String filterName("Filter");
const QLatin1String filterMRUItemName("FilterMRUItem");
const QLatin1String footerItemName("FooterSummaryItem");
const QLatin1String defaultGroupItemName("DefaultGroupSummaryItem");
const QLatin1String summaryGroupName("SummaryGroup");
// Joined after the name of the group, as in "SummaryGroup0_Item2" and "SummaryGroup0_Link1".
const QLatin1String groupItemPart("_Item");
const QLatin1String groupLinkPart("_Link");

// A stored filter text is "Hex:" and two hexadecimal digits per byte; a
// text that is not (cut short, edited by hand) gives no stream at all.
bool storedFilterBytes(const String& AText, TMemoryStream* AStream)
{
    static const QLatin1String prefix("Hex:");
    // "Hex:0A1F" has four digits and passes, "Hex:0A1" has three and fails. "Hex:" alone passes as
    // a filter of no bytes.
    if (!AText.startsWith(prefix) || (AText.size() - prefix.size()) % 2 != 0)
        return false;
    // A character beyond ASCII is replaced by 'x', which is no hexadecimal digit, so it is refused
    // and isxdigit gets no value outside its range.
    for (qsizetype i = prefix.size(); i < AText.size(); ++i)
        if (!isxdigit(AText[i].unicode() < 128 ? AText[i].toLatin1() : 'x'))
            return false;
    PropertyStringToStream(AText, AStream);
    // Back to the start, since ReadData goes on from the current position.
    AStream->SetPosition(0);
    return true;
}

// The number that follows APrefix in AName, or -1.
int numberAfter(const String& AName, const QLatin1String& APrefix)
{
    if (!AName.startsWith(APrefix))
        return -1;
    bool ok = false;
    // "FooterSummaryItem12" gives 12. In "SummaryGroup3_Item0" the rest, "3_Item0", is no number,
    // so the child of a group is not mistaken for a group.
    const int number = AName.mid(APrefix.size()).toInt(&ok);
    return ok && number >= 0 ? number : -1;
}

// "SummaryGroup<g><APart><i>": the group and the index, or false.
bool groupChildName(const String& AName, const QLatin1String& APart, int& AGroup, int& AIndex)
{
    // "SummaryGroup2_Link5" with "_Link": the part starts at 13, so the group is read from
    // position 12 as 2 and the index from 18 as 5. When the result is false the outputs may have
    // been written already and must not be used.
    if (!AName.startsWith(summaryGroupName))
        return false;
    const qsizetype part = AName.indexOf(APart, summaryGroupName.size());
    if (part < 0)
        return false;
    bool groupOk = false;
    bool indexOk = false;
    AGroup = AName.mid(summaryGroupName.size(), part - summaryGroupName.size()).toInt(&groupOk);
    AIndex = AName.mid(part + APart.size()).toInt(&indexOk);
    return groupOk && indexOk && AGroup >= 0 && AIndex >= 0;
}

}  // namespace

// ---- stored properties -----------------------------------------------------------------------------

bool TvlCustomGridTableView::GetStoredProperties(TStrings* AProperties)
{
    TvlCustomGridView::GetStoredProperties(AProperties);
    // Just the names are listed; GetStoredPropertyValue supplies the value under each of them.
    if (StorageOptions().Contains(gsoUseFilter)) {
        AProperties->Add(filterActiveName);
        AProperties->Add(filterName);
        // The oldest recent filter first, so that restoring, which puts
        // each in front, gives back the same order.
        if (Filtering()->MRUItemsList())
            for (int i = Filtering()->MRUItems()->Count() - 1; i >= 0; --i)
                AProperties->Add(filterMRUItemName + String::number(i));
    }
    return true;
}

void TvlCustomGridTableView::GetStoredPropertyValue(const String& AName, Variant& AValue)
{
    if (AName == filterActiveName) {
        AValue = DataController()->Filter()->Active();
    } else if (AName == filterName) {
        TMemoryStream stream;
        DataController()->Filter()->WriteData(&stream);
        // The criteria write themselves as bytes, so they are stored as a text, the one
        // storedFilterBytes checks on the way back.
        AValue = PropertyStreamToString(&stream);
    } else if (const int index = numberAfter(AName, filterMRUItemName);
               index >= 0 && index < Filtering()->MRUItems()->Count()) {
        TMemoryStream stream;
        Filtering()->MRUItems()->Items(index)->Filter()->WriteData(&stream);
        AValue = PropertyStreamToString(&stream);
    } else {
        TvlCustomGridView::GetStoredPropertyValue(AName, AValue);
    }
}

void TvlCustomGridTableView::SetStoredPropertyValue(const String& AName, const Variant& AValue)
{
    // Restoring only collects: the filter is applied once the items are
    // back in place.
    if (AName == filterActiveName) {
        // The value may come back as text or as a real boolean; both are accepted.
        FRestoringFilterActive = VarIsStr(AValue) ? PropertyStringToBoolean(AValue.AsString()) : AValue.AsBoolean();
        // Marks the value as present in the layout, so that ApplyRestoredFilter can tell a stored
        // false from nothing stored.
        FRestoringFilterAttributes.Include(rfaActive);
    } else if (AName == filterName) {
        FRestoringFilterData = AValue.AsString();
        FRestoringFilterAttributes.Include(rfaData);
    } else if (numberAfter(AName, filterMRUItemName) >= 0) {
        // The number in the name is dropped; the order of arrival becomes the order of adding.
        FRestoringFilterMRUItems.push_back(AValue.AsString());
        FRestoringFilterAttributes.Include(rfaMRUItems);
    } else {
        TvlCustomGridView::SetStoredPropertyValue(AName, AValue);
    }
}

// ---- stored children ---------------------------------------------------------------------------------

void TvlCustomGridTableView::GetStoredChildren(TStrings* AChildren)
{
    for (TvlCustomGridTableItem* item : FItems)
        AChildren->AddObject(item->GetStoredObjectName(), item);
    if (!StorageOptions().Contains(gsoUseSummary))
        return;
    TvlDataSummary* summary = DataController()->Summary();
    for (int i = 0; i < summary->FooterSummaryItems()->Count(); ++i)
        AChildren->AddObject(footerItemName + String::number(i), summary->FooterSummaryItems()->Items(i));
    for (int i = 0; i < summary->DefaultGroupSummaryItems()->Count(); ++i)
        AChildren->AddObject(defaultGroupItemName + String::number(i), summary->DefaultGroupSummaryItems()->Items(i));
    for (int g = 0; g < summary->SummaryGroups()->Count(); ++g) {
        TvlDataSummaryGroup* group = summary->SummaryGroups()->GetItem(g);
        const String name = summaryGroupName + String::number(g);
        // The group precedes its items and links, because CreateStoredChild looks the owner up by
        // number and gives null while that group does not exist.
        AChildren->AddObject(name, group);
        for (int i = 0; i < group->SummaryItems()->Count(); ++i)
            AChildren->AddObject(name + groupItemPart + String::number(i), group->SummaryItems()->Items(i));
        if (TvlDataSummaryGroupItemLinks* links = group->FindLinks())
            for (int i = 0; i < links->Count(); ++i)
                AChildren->AddObject(name + groupLinkPart + String::number(i), links->Items(i));
    }
}

// The name picks the list, and for a child the group, but the object's own number is not used: the
// new object is simply added. Groups therefore have to arrive in order. In a view without groups,
// "SummaryGroup0" makes group 0, and only then does "SummaryGroup0_Item0" find its owner.
TObject* TvlCustomGridTableView::CreateStoredChild(const String& AObjectName, const String& AClassName)
{
    TvlDataSummary* summary = DataController()->Summary();
    if (StorageOptions().Contains(gsoUseSummary)) {
        int group = -1;
        int index = -1;
        if (numberAfter(AObjectName, footerItemName) >= 0)
            return summary->FooterSummaryItems()->Add();
        if (numberAfter(AObjectName, defaultGroupItemName) >= 0)
            return summary->DefaultGroupSummaryItems()->Add();
        if (groupChildName(AObjectName, groupItemPart, group, index) ||
            groupChildName(AObjectName, groupLinkPart, group, index)) {
            if (group >= summary->SummaryGroups()->Count())
                return nullptr;
            TvlDataSummaryGroup* owner = summary->SummaryGroups()->GetItem(group);
            // The name has matched one of the two patterns, so without "_Item" in it the child is
            // a link.
            if (AObjectName.indexOf(groupItemPart) >= 0)
                return owner->SummaryItems()->Add();
            return owner->Links()->Add();
        }
        if (numberAfter(AObjectName, summaryGroupName) >= 0)
            return summary->SummaryGroups()->Add();
    }
    // An item is made only for a layout that names the view's item class.
    TvlCustomGridTableItem* item = CreateItem();
    // Which class CreateItem makes is known only from a made item, so one is created first and
    // compared afterwards.
    if (item->ClassName() != AClassName) {
        delete item;  // leaves the view on its way out
        return nullptr;
    }
    return item;
}

void TvlCustomGridTableView::DoInitStoredObject(TObject* AObject)
{
    if (FOnInitStoredObject.Assigned())
        FOnInitStoredObject(this, AObject);
}

// ---- restoring -----------------------------------------------------------------------------------------

void TvlCustomGridTableView::BeforeRestoring()
{
    TvlCustomGridView::BeforeRestoring();
    // Leftovers of an earlier restore are dropped. The empty attribute set means that filter parts
    // missing from the layout leave those of the view as they are.
    FRestoringItems.clear();
    FRestoringSortOrders.clear();
    FIsRestoringItems = true;
    FRestoringFilterAttributes = {};
    FRestoringFilterData.clear();
    FRestoringFilterMRUItems.clear();
    BeforeAssignItems();
}

void TvlCustomGridTableView::AfterRestoring()
{
    FIsRestoringItems = false;
    // Positions are taken in their order, so any number a layout holds puts
    // its item in a place among the view's items.
    std::vector<std::pair<TvlCustomGridTableItem*, int>> positions;
    // Taken into a local first, so the member is empty again before items are moved, even if a
    // step below fails.
    positions.swap(FRestoringItems);
    // The lowest place goes first, so a later move does not push aside an item already placed: A
    // to 2, B to 0 and C to 1 are moved as B, C, A. Equal places keep their order of arrival.
    std::stable_sort(positions.begin(), positions.end(),
                     [](const auto& A, const auto& B) { return A.second < B.second; });
    std::vector<std::pair<TvlCustomGridTableItem*, TvlDataSortOrder>> sortOrders;
    sortOrders.swap(FRestoringSortOrders);
    FIsAfterAssigningItems = true;
    try {
        // An item that has left the view since its place was collected is skipped; its pointer is
        // looked up but not followed.
        for (const auto& [item, position] : positions)
            if (IndexOfItem(item) >= 0)
                ChangeItemIndex(item, position);
        applyAssignedGrouping();
        for (const auto& [item, order] : sortOrders)
            if (IndexOfItem(item) >= 0)
                item->SetSortOrder(order);
        applyAssignedSorting();
    } catch (...) {
        // Ends the assignment on the failing path too. The filter and the inherited AfterRestoring
        // are then left out.
        endAssigningItems();
        throw;
    }
    endAssigningItems();
    ApplyRestoredFilter();
    TvlCustomGridView::AfterRestoring();
}

void TvlCustomGridTableView::ApplyRestoredFilter()
{
    // A damaged recent filter is left out; the others still come back.
    if (FRestoringFilterAttributes.Contains(rfaMRUItems))
        for (const String& text : FRestoringFilterMRUItems) {
            TMemoryStream stream;
            if (!storedFilterBytes(text, &stream))
                continue;
            TvlDataFilterCriteria criteria(DataController());
            try {
                criteria.ReadData(&stream);
            } catch (const EReadError&) {
                continue;
            }
            Filtering()->MRUItems()->Add(&criteria);
        }
    // Emptied before the early returns below, so the texts do not linger after a damaged filter.
    FRestoringFilterMRUItems.clear();
    TvlDataFilterCriteria* filter = DataController()->Filter();
    if (FRestoringFilterAttributes.Contains(rfaData)) {
        // A damaged stored filter leaves the current one as it is, active
        // or not.
        TMemoryStream stream;
        if (!storedFilterBytes(FRestoringFilterData, &stream))
            return;
        // Only a read error counts as damage; another exception goes on to the caller.
        try {
            filter->ReadData(&stream);
        } catch (const EReadError&) {
            return;
        }
    }
    // Set after the data has been read, so the stored flag has the last word.
    if (FRestoringFilterAttributes.Contains(rfaActive))
        filter->SetActive(FRestoringFilterActive);
}
