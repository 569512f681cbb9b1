#include "ui/controls/vlFilterControl.h"

#include <QCollator>
#include <QSaveFile>
#include <algorithm>

#include "platform/rtl/StringList.h"
#include "ui/data/vlDataUtils.h"
#include "ui/data/vlFilterConsts.h"
#include "ui/data/vlFilterControlStrs.h"
#include "ui/editors/vlTextEdit.h"

namespace {

String res(const TResStringRec& ARec) { return GetResourceString(ARec); }

[[noreturn]] void raiseBuildError() { RaiseFilterControlError(res(vlFilterControlStrs::vlSFilterErrorBuilding)); }

bool operatorShowsValues(TvlFilterControlOperator AOperator)
{
    return AOperator != 9 && AOperator != 10 && AOperator < 15;
}

String blankText() { return res(vlFilterConsts::vlSFilterBlankCaption); }

String valueDisplayText(const TvlValueInfo* AValue)
{
    return VarIsNull(AValue->Value) ? blankText() : AValue->ValueText;
}

}  // namespace

// ---- criteria -----------------------------------------------------------------------

TvlFilterControlCriteria::TvlFilterControlCriteria(TvlCustomFilterControl* AControl) : FControl(AControl)
{
    SetStreamVersion(3);
}

int TvlFilterControlCriteria::indexOfLink(TObject* AItemLink)
{
    IvlFilterControl* link = FControl->GetLinkIntf();
    if (link == nullptr || AItemLink == nullptr)
        return -1;
    for (int i = 0; i < link->GetCount(); ++i)
        if (link->GetItemLink(i) == AItemLink)
            return i;
    return -1;
}

int TvlFilterControlCriteria::GetIDByItemLink(TObject* AItemLink)
{
    const int index = indexOfLink(AItemLink);
    return index < 0 ? -1 : FControl->GetLinkIntf()->GetItemLinkID(index);
}

String TvlFilterControlCriteria::GetNameByItemLink(TObject* AItemLink)
{
    const int index = indexOfLink(AItemLink);
    return index < 0 ? String() : FControl->GetLinkIntf()->GetItemLinkName(index);
}

TObject* TvlFilterControlCriteria::GetItemLinkByID(int AID)
{
    IvlFilterControl* link = FControl->GetLinkIntf();
    if (link != nullptr)
        for (int i = 0; i < link->GetCount(); ++i)
            if (link->GetItemLinkID(i) == AID)
                return link->GetItemLink(i);
    return nullptr;
}

TObject* TvlFilterControlCriteria::GetItemLinkByName(const String& AName)
{
    IvlFilterControl* link = FControl->GetLinkIntf();
    if (link != nullptr)
        for (int i = 0; i < link->GetCount(); ++i)
            if (link->GetItemLinkName(i).compare(AName, Qt::CaseInsensitive) == 0)
                return link->GetItemLink(i);
    return nullptr;
}

std::unique_ptr<TvlFilterCriteriaItem> TvlFilterControlCriteria::CreateItem(TvlFilterCriteriaItemList* AParent,
                                                                            const String& ADisplayValue,
                                                                            const Variant& AValue,
                                                                            TvlFilterOperatorKind AOperatorKind,
                                                                            TObject* AItemLink)
{
    return std::make_unique<TvlFilterControlCriteriaItem>(AParent, ADisplayValue, AValue, AOperatorKind, AItemLink);
}

void TvlFilterControlCriteria::ItemLinkNotFound(int32_t, const String&) { FItemMissing = true; }

int TvlFilterControlCriteriaItem::itemIndex()
{
    auto* criteria = dynamic_cast<TvlFilterControlCriteria*>(Criteria());
    IvlFilterControl* link = criteria != nullptr ? criteria->Control()->GetLinkIntf() : nullptr;
    if (link == nullptr)
        return -1;
    for (int i = 0; i < link->GetCount(); ++i)
        if (link->GetItemLink(i) == GetItemLink())
            return i;
    return -1;
}

String TvlFilterControlCriteriaItem::GetFieldCaption()
{
    const int index = itemIndex();
    return index < 0 ? String() : static_cast<TvlFilterControlCriteria*>(Criteria())->Control()->GetLinkIntf()->GetCaption(index);
}

String TvlFilterControlCriteriaItem::GetFieldName()
{
    const int index = itemIndex();
    return index < 0 ? String()
                     : static_cast<TvlFilterControlCriteria*>(Criteria())->Control()->GetLinkIntf()->GetFieldName(index);
}

// ---- rows ---------------------------------------------------------------------------

TvlCustomRowViewInfo::TvlCustomRowViewInfo(TvlCustomFilterControl* AControl, TvlGroupViewInfo* AParent)
    : FControl(AControl), FParent(AParent)
{
}

int TvlCustomRowViewInfo::Level() const
{
    int level = 0;
    for (const TvlGroupViewInfo* p = FParent; p != nullptr; p = p->Parent())
        ++level;
    return level;
}

bool TvlCustomRowViewInfo::IsLast() const
{
    return FParent == nullptr || FParent->IndexOf(this) == FParent->RowCount() - 1;
}

String TvlCustomRowViewInfo::ButtonText() const
{
    return FParent == nullptr ? res(vlFilterControlStrs::vlSFilterRootButtonCaption) : String::fromLatin1("...");
}

String TvlGroupViewInfo::BoolOperatorText() const
{
    static const TResStringRec* const captions[] = {
        &vlFilterControlStrs::vlSFilterBoolOperatorAnd, &vlFilterControlStrs::vlSFilterBoolOperatorOr,
        &vlFilterControlStrs::vlSFilterBoolOperatorNotAnd, &vlFilterControlStrs::vlSFilterBoolOperatorNotOr};
    return res(*captions[FBoolOperator]);
}

String TvlGroupViewInfo::Caption() const
{
    return res(Parent() == nullptr ? vlFilterControlStrs::vlSFilterRootGroupCaption
                                   : vlFilterControlStrs::vlSFilterGroupCaption);
}

int TvlGroupViewInfo::IndexOf(const TvlCustomRowViewInfo* ARow) const
{
    for (size_t i = 0; i < FRows.size(); ++i)
        if (FRows[i].get() == ARow)
            return int(i);
    return -1;
}

TvlCustomRowViewInfo* TvlGroupViewInfo::Add(std::unique_ptr<TvlCustomRowViewInfo> ARow)
{
    FRows.push_back(std::move(ARow));
    return FRows.back().get();
}

void TvlGroupViewInfo::Remove(TvlCustomRowViewInfo* ARow)
{
    const int index = IndexOf(ARow);
    if (index >= 0)
        FRows.erase(FRows.begin() + index);
}

TvlValueInfo* TvlValuesViewInfo::AddValue()
{
    FItems.push_back(std::make_unique<TvlValueInfo>());
    return FItems.back().get();
}

TvlConditionViewInfo::TvlConditionViewInfo(TvlCustomFilterControl* AControl, TvlGroupViewInfo* AParent,
                                           TvlFilterCriteriaItem* ACriteriaItem)
    : TvlCustomRowViewInfo(AControl, AParent), FValues(std::make_unique<TvlValuesViewInfo>(this))
{
    IvlFilterControl* link = AControl->GetLinkIntf();
    if (ACriteriaItem == nullptr) {
        FItemIndex = AControl->DefaultItemIndex();
        if (link != nullptr && FItemIndex >= 0 && FItemIndex < link->GetCount()) {
            FItemLink = link->GetItemLink(FItemIndex);
            FItemText = link->GetCaption(FItemIndex);
        }
        InitEditorProperties();
        FOperator = DefaultOperator();
        InitValues(false);
        return;
    }
    FItemIndex = -1;
    if (link != nullptr)
        for (int i = 0; i < link->GetCount(); ++i)
            if (link->GetItemLink(i) == ACriteriaItem->GetItemLink()) {
                FItemIndex = i;
                break;
            }
    if (FItemIndex < 0)
        raiseBuildError();
    FItemLink = ACriteriaItem->GetItemLink();
    FItemText = link->GetCaption(FItemIndex);
    InitEditorProperties();
    FOperator = KindToFilterControlOperator(ACriteriaItem->OperatorKind(),
                                            ACriteriaItem->ValueIsBlank(ACriteriaItem->Value()));
    const Variant& value = ACriteriaItem->Value();
    if ((IsRange() || IsList()) && VarIsArray(value)) {
        const String display = ACriteriaItem->DisplayValue();
        int position = 1;
        for (int i = VarArrayLowBound(value); i <= VarArrayHighBound(value); ++i) {
            TvlValueInfo* info = FValues->AddValue();
            info->Value = VarArrayGet(value, i);
            info->ValueText = NextListToken(display, position);
        }
    } else {
        TvlValueInfo* info = FValues->AddValue();
        info->Value = value;
        info->ValueText = ACriteriaItem->DisplayValue();
    }
}

TvlConditionViewInfo::~TvlConditionViewInfo() = default;

bool TvlConditionViewInfo::HasDisplayValues() const { return operatorShowsValues(FOperator); }

void TvlConditionViewInfo::InitEditorProperties()
{
    IvlFilterControl* link = Control()->GetLinkIntf();
    const bool valid = link != nullptr && FItemIndex >= 0 && FItemIndex < link->GetCount();
    TvlCustomEditProperties* itemProperties = valid ? link->GetProperties(FItemIndex) : nullptr;
    if (itemProperties == nullptr)
        itemProperties = Control()->GetDefaultProperties();
    FFilterEditsHelper = GetFilterEditsController()->FindHelper(itemProperties->ClassInfo());
    if (FFilterEditsHelper == nullptr)
        FFilterEditsHelper = TvlFilterTextEditHelper::Instance();
    const TvlClass editClass = FFilterEditsHelper->FilterEditClass();
    FEditorProperties = CreateEditProperties(editClass != nullptr ? editClass : itemProperties->ClassInfo(), nullptr);
    if (FEditorProperties)
        FFilterEditsHelper->InitializeProperties(FEditorProperties.get(), itemProperties, true);
    FValueType = valid ? link->GetValueType(FItemIndex) : nullptr;
    FSupportedOperators = FFilterEditsHelper->SupportedOperators(itemProperties, FValueType, true);
    Control()->AdjustSupportedOperators(FSupportedOperators);
}

TvlFilterControlOperator TvlConditionViewInfo::DefaultOperator() const
{
    if (FSupportedOperators & FilterControlOperatorBit(7))
        return 7;
    for (TvlFilterControlOperator op = 1; op <= vlFilterControlOperatorMax; ++op)
        if (FSupportedOperators & FilterControlOperatorBit(op))
            return op;
    return 0;
}

String TvlConditionViewInfo::OperatorText() const
{
    return FOperator == 0 ? String() : GetFilterControlOperatorText(FOperator);
}

void TvlConditionViewInfo::SetItemIndex(int AValue)
{
    IvlFilterControl* link = Control()->GetLinkIntf();
    if (link == nullptr || AValue < 0 || AValue >= link->GetCount())
        return;
    FItemIndex = AValue;
    FItemLink = link->GetItemLink(AValue);
    FItemText = link->GetCaption(AValue);
    InitEditorProperties();
    FOperator = DefaultOperator();
    InitValues(false);
}

void TvlConditionViewInfo::SetOperator(TvlFilterControlOperator AValue)
{
    FOperator = AValue;
    InitValues(true);
}

void TvlConditionViewInfo::InitValues(bool AKeep)
{
    if (AKeep && HasDisplayValues()) {
        if (IsRange()) {
            while (FValues->Count() > 2)
                FValues->Delete(FValues->Count() - 1);
            while (FValues->Count() < 2)
                FValues->AddValue();
        } else if (!IsList()) {
            while (FValues->Count() > 1)
                FValues->Delete(FValues->Count() - 1);
        }
        if (FValues->Count() == 0)
            FValues->AddValue();
        return;
    }
    FValues->Clear();
    FValues->AddValue();
    if (IsRange())
        FValues->AddValue();
}

void TvlConditionViewInfo::SetValue(int AIndex, const Variant& AValue, const String& AText)
{
    Variant value = AValue;
    ValidateFilterValue(nullptr, value, FOperator, FFilterEditsHelper, FValueType);
    TvlValueInfo* info = FValues->Items(AIndex);
    info->Value = value;
    info->ValueText = AText;
}

// ---- the control --------------------------------------------------------------------

TvlCustomFilterControl::TvlCustomFilterControl(TComponent* AOwner)
    : TvlControl(AOwner), FCriteria(std::make_unique<TvlFilterControlCriteria>(this)),
      FRoot(std::make_unique<TvlGroupViewInfo>(this, nullptr)),
      FDefaultProperties(std::make_unique<TvlTextEditProperties>(nullptr))
{
    SetBounds(Left(), Top(), 300, 200);
    FRows.push_back(FRoot.get());
    RefreshCaptions();
    SetFocusedPart(FRoot.get(), fcpBoolOperator);
}

TvlCustomFilterControl::~TvlCustomFilterControl() = default;

TvlCustomEditProperties* TvlCustomFilterControl::GetDefaultProperties() const { return FDefaultProperties.get(); }

void TvlCustomFilterControl::RefreshCaptions()
{
    const String resource = res(vlFilterControlStrs::vlSFilterControlNullString);
    // Only a NullString nobody assigned follows the resource text.
    if (FNullString.isEmpty() || FNullString == FNullStringResource)
        FNullString = resource;
    FNullStringResource = resource;
    Refresh();
}

void TvlCustomFilterControl::TranslationChanged() { RefreshCaptions(); }

void TvlCustomFilterControl::SetNullString(const String& AValue)
{
    if (FNullString == AValue)
        return;
    FNullString = AValue;
    Refresh();
}

void TvlCustomFilterControl::SetShowLevelLines(bool AValue)
{
    if (FShowLevelLines == AValue)
        return;
    FShowLevelLines = AValue;
    Refresh();
}

void TvlCustomFilterControl::Refresh()
{
    if (FLockCount > 0 || ComponentState().Contains(csDestroying))
        return;
    Invalidate();
}

int TvlCustomFilterControl::IndexOfRow(const TvlCustomRowViewInfo* ARow) const
{
    const auto it = std::find(FRows.begin(), FRows.end(), ARow);
    return it == FRows.end() ? -1 : int(it - FRows.begin());
}

void TvlCustomFilterControl::SetFocusedPart(TvlCustomRowViewInfo* ARow, TvlFilterControlPart APart, int AValueIndex)
{
    FFocusedInfo.Row = ARow;
    FFocusedInfo.HitTest = APart;
    FFocusedInfo.ValueIndex = AValueIndex;
    Refresh();
}

int TvlCustomFilterControl::DefaultItemIndex()
{
    IvlFilterControl* link = GetLinkIntf();
    if (link == nullptr || link->GetCount() == 0)
        return -1;
    if (!FSortItems)
        return 0;
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    int best = 0;
    for (int i = 1; i < link->GetCount(); ++i)
        if (collator.compare(link->GetCaption(i), link->GetCaption(best)) < 0)
            best = i;
    return best;
}

void TvlCustomFilterControl::addRowsToList(TvlGroupViewInfo* AGroup)
{
    for (int i = 0; i < AGroup->RowCount(); ++i) {
        TvlCustomRowViewInfo* row = AGroup->Rows(i);
        FRows.push_back(row);
        if (row->IsGroup())
            addRowsToList(static_cast<TvlGroupViewInfo*>(row));
    }
}

void TvlCustomFilterControl::RefreshRows()
{
    FRows.clear();
    FRows.push_back(FRoot.get());
    addRowsToList(FRoot.get());
    Refresh();
}

void TvlCustomFilterControl::removeAllRows()
{
    FRoot->ClearRows();
    FRoot->SetBoolOperator(fboAnd);
    FFocusedInfo = {};
    FFocusedInfo.Row = FRoot.get();
    FFocusedInfo.HitTest = fcpBoolOperator;
    RefreshRows();
}

void TvlCustomFilterControl::Clear()
{
    removeAllRows();
    FCriteria->Clear();
}

void TvlCustomFilterControl::buildGroup(TvlGroupViewInfo* ARow, TvlFilterCriteriaItemList* AGroup)
{
    ARow->SetBoolOperator(AGroup->BoolOperator());
    for (int i = 0; i < AGroup->GetCount(); ++i) {
        TvlCustomFilterCriteriaItem* item = AGroup->GetItem(i);
        if (item->IsGroup()) {
            auto* group = static_cast<TvlGroupViewInfo*>(ARow->Add(std::make_unique<TvlGroupViewInfo>(this, ARow)));
            buildGroup(group, static_cast<TvlFilterCriteriaItemList*>(item));
        } else
            ARow->Add(
                std::make_unique<TvlConditionViewInfo>(this, ARow, static_cast<TvlFilterCriteriaItem*>(item)));
    }
}

void TvlCustomFilterControl::BuildFromCriteria()
{
    ++FLockCount;
    try {
        removeAllRows();
        buildGroup(FRoot.get(), FCriteria->Root());
    } catch (...) {
        removeAllRows();
        --FLockCount;
        throw;
    }
    --FLockCount;
    RefreshRows();
}

bool TvlCustomFilterControl::IsRowsReady() const
{
    return std::all_of(FRows.begin(), FRows.end(), [](const TvlCustomRowViewInfo* r) { return r->Ready(); });
}

void TvlCustomFilterControl::applyGroup(TvlGroupViewInfo* ARow, TvlFilterCriteriaItemList* AGroup)
{
    AGroup->SetBoolOperator(ARow->BoolOperator());
    for (int i = 0; i < ARow->RowCount(); ++i) {
        TvlCustomRowViewInfo* row = ARow->Rows(i);
        if (row->IsGroup()) {
            auto* group = static_cast<TvlGroupViewInfo*>(row);
            applyGroup(group, AGroup->AddItemList(fboAnd));
            continue;
        }
        auto* condition = static_cast<TvlConditionViewInfo*>(row);
        TvlValuesViewInfo* values = condition->Values();
        const TvlFilterControlOperator op = condition->Operator();
        Variant value = Null();
        String display;
        if (op == 9 || op == 10) {
            display = blankText();
        } else if (condition->IsRange() && values->Count() >= 2) {
            const TvlValueInfo* low = values->Items(0);
            const TvlValueInfo* high = values->Items(1);
            if (VarCompare(low->Value, high->Value) > 0)
                std::swap(low, high);
            value = VarBetweenArrayCreate(low->Value, high->Value);
            display = valueDisplayText(low) + u';' + valueDisplayText(high);
        } else if (condition->IsList() && values->Count() > 0) {
            value = VarListArrayFromValue(values->Items(0)->Value);
            display = valueDisplayText(values->Items(0));
            for (int v = 1; v < values->Count(); ++v) {
                VarListArrayAppend(value, values->Items(v)->Value);
                display += u';' + valueDisplayText(values->Items(v));
            }
        } else if (values->Count() > 0) {
            value = values->Items(0)->Value;
            display = valueDisplayText(values->Items(0));
            if (op != 1 && op != 2 && VarIsStr(value) && value.AsString().isEmpty())
                display = blankText();
        }
        AGroup->AddCondition(condition->ItemLink(), FilterControlOperatorToKind(op), display, value);
    }
}

void TvlCustomFilterControl::ApplyRows()
{
    if (!IsRowsReady())
        return;
    FCriteria->BeginUpdate();
    try {
        FCriteria->Root()->RemoveAll();
        applyGroup(FRoot.get(), FCriteria->Root());
        FCriteria->Prepare();
    } catch (...) {
        FCriteria->EndUpdate();
        throw;
    }
    FCriteria->EndUpdate();
}

String TvlCustomFilterControl::GetFilterCaption()
{
    ApplyRows();
    return FCriteria->GetFilterCaption();
}

String TvlCustomFilterControl::GetFilterText()
{
    ApplyRows();
    return FCriteria->GetFilterText();
}

void TvlCustomFilterControl::ApplyFilter()
{
    IvlFilterControl* link = GetLinkIntf();
    if (link == nullptr || link->GetCriteria() == nullptr)
        return;
    ApplyRows();
    TvlFilterCriteria* target = link->GetCriteria();
    target->BeginUpdate();
    try {
        if (target != FCriteria.get())
            target->AssignItems(FCriteria.get(), false);
        if (OnApplyFilter.Assigned())
            OnApplyFilter(this);
    } catch (...) {
        target->EndUpdate();
        throw;
    }
    target->EndUpdate();
    if (target != FCriteria.get() && !FCriteria->IsSameAs(target, false)) {
        FCriteria->AssignItems(target, false);
        BuildFromCriteria();
    }
}

void TvlCustomFilterControl::FillItemList(TStrings* AStrings)
{
    IvlFilterControl* link = GetLinkIntf();
    if (link == nullptr)
        return;
    for (int i = 0; i < link->GetCount(); ++i) {
        TvlCustomEditProperties* properties = link->GetProperties(i);
        if (properties != nullptr && (properties->GetSupportedOperations() & vlesoFiltering) == 0)
            continue;
        AStrings->AddObject(link->GetCaption(i), reinterpret_cast<TObject*>(intptr_t(i)));
    }
}

void TvlCustomFilterControl::FillOperatorList(TStrings* AStrings)
{
    auto* condition = dynamic_cast<TvlConditionViewInfo*>(FFocusedInfo.Row);
    if (condition == nullptr)
        return;
    TvlFilterControlOperators operators = condition->SupportedOperators();
    AdjustSupportedOperators(operators);
    for (TvlFilterControlOperator op = 1; op <= vlFilterControlOperatorMax; ++op)
        if (operators & FilterControlOperatorBit(op))
            AStrings->AddObject(GetFilterControlOperatorText(op), reinterpret_cast<TObject*>(intptr_t(op)));
}

void TvlCustomFilterControl::AdjustSupportedOperators(TvlFilterControlOperators& AOperators)
{
    if (!FCriteria->SupportsLike)
        AOperators &= ~(FilterControlOperatorBit(7) | FilterControlOperatorBit(8));
}

TvlGroupViewInfo* TvlCustomFilterControl::GroupOf(TvlCustomRowViewInfo* ARow) const
{
    if (ARow == nullptr)
        return FRoot.get();
    return ARow->IsGroup() ? static_cast<TvlGroupViewInfo*>(ARow) : ARow->Parent();
}

TvlConditionViewInfo* TvlCustomFilterControl::AddCondition(TvlGroupViewInfo* AGroup)
{
    if (GetLinkIntf() == nullptr)
        return nullptr;
    if (AGroup == nullptr)
        AGroup = GroupOf(FRows.back());
    auto* condition =
        static_cast<TvlConditionViewInfo*>(AGroup->Add(std::make_unique<TvlConditionViewInfo>(this, AGroup, nullptr)));
    RefreshRows();
    SetFocusedPart(condition, fcpItem);
    return condition;
}

TvlGroupViewInfo* TvlCustomFilterControl::AddGroup(TvlGroupViewInfo* AGroup)
{
    if (GetLinkIntf() == nullptr)
        return nullptr;
    if (AGroup == nullptr)
        AGroup = GroupOf(FRows.back());
    auto* group = static_cast<TvlGroupViewInfo*>(AGroup->Add(std::make_unique<TvlGroupViewInfo>(this, AGroup)));
    AddCondition(group);
    return group;
}

void TvlCustomFilterControl::RemoveRow(TvlCustomRowViewInfo* ARow)
{
    if (ARow == nullptr || ARow == FRoot.get())
        return;
    // No group is left empty: climb while the parent holds only this row.
    while (ARow->Parent() != FRoot.get() && ARow->Parent()->RowCount() == 1)
        ARow = ARow->Parent();
    const int index = IndexOfRow(ARow);
    TvlCustomRowViewInfo* previous = index > 0 ? FRows[size_t(index - 1)] : FRoot.get();
    ARow->Parent()->Remove(ARow);
    RefreshRows();
    SetFocusedPart(previous, previous->IsGroup() ? fcpBoolOperator : fcpItem);
}

void TvlCustomFilterControl::LoadFromFile(const String& AFileName)
{
    TFileStream stream(AFileName, fmOpenRead | fmShareDenyWrite);
    LoadFromStream(&stream);
}

void TvlCustomFilterControl::LoadFromStream(TStream* AStream)
{
    IvlFilterControl* link = GetLinkIntf();
    if (link == nullptr || link->GetCount() == 0)
        raiseBuildError();
    // The file is read into a criteria of its own first: a damaged file or
    // one naming items the link lacks leaves the rows and criteria as they were.
    TvlFilterControlCriteria loaded(this);
    loaded.ReadData(AStream);
    if (loaded.ItemMissing())
        raiseBuildError();
    Clear();
    FCriteria->AssignItems(&loaded, false);
    BuildFromCriteria();
}

void TvlCustomFilterControl::SaveToStream(TStream* AStream)
{
    ApplyRows();
    FCriteria->WriteData(AStream);
}

void TvlCustomFilterControl::SaveToFile(const String& AFileName)
{
    TMemoryStream data;
    SaveToStream(&data);
    QSaveFile file(AFileName);
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(static_cast<const char*>(data.Memory()), qint64(data.Size())) != qint64(data.Size()) ||
        !file.commit())
        throw EFCreateError(LoadResString(RtlConsts::SFCreateError), {AFileName, file.errorString()});
}

// ---- the published control ----------------------------------------------------------

TvlFilterControl::TvlFilterControl(TComponent* AOwner) : TvlCustomFilterControl(AOwner) {}

TvlFilterControl::~TvlFilterControl()
{
    if (FLinkComponent != nullptr)
        FLinkComponent->RemoveFreeNotification(this);
}

IvlFilterControl* TvlFilterControl::GetLinkIntf() const { return dynamic_cast<IvlFilterControl*>(FLinkComponent); }

void TvlFilterControl::SetLinkComponent(TComponent* AValue)
{
    if (dynamic_cast<IvlFilterControl*>(AValue) == nullptr)
        AValue = nullptr;
    if (FLinkComponent == AValue)
        return;
    if (FLinkComponent != nullptr)
        FLinkComponent->RemoveFreeNotification(this);
    FLinkComponent = AValue;
    if (FLinkComponent != nullptr)
        FLinkComponent->FreeNotification(this);
    IvlFilterControl* link = GetLinkIntf();
    if (link != nullptr && link->GetCriteria() != nullptr) {
        if (link->GetCriteria() != Criteria())
            Criteria()->AssignItems(link->GetCriteria(), false);
        BuildFromCriteria();
    } else
        Clear();
}

void TvlFilterControl::Notification(TComponent* AComponent, TOperation Operation)
{
    TvlCustomFilterControl::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == FLinkComponent) {
        FLinkComponent = nullptr;
        Clear();
    }
}
