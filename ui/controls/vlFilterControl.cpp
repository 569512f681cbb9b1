/*
 * Shows and edits a filter as a tree of rows: groups with a boolean operator, and conditions with
 * an item, an operator and values. BuildFromCriteria makes the rows from the control's own
 * criteria, ApplyRows writes them back, and ApplyFilter passes the result to the linked
 * component's criteria. The tree under FRoot owns the rows; FRows is a flat, non-owning list that
 * RefreshRows must rebuild after rows come or go. Layout, hit testing and painting walk that list:
 * the view info stores rectangles and states in the rows, and Paint draws them into a bitmap that
 * is then copied out.
 */
#include "ui/controls/vlFilterControl.h"

#include <QCollator>
#include <QSaveFile>
#include <algorithm>
#include <limits>
#include <span>

#include "platform/rtl/StringList.h"
#include "platform/rtl/TypInfo.h"
#include "ui/data/vlDataUtils.h"
#include "ui/data/vlFilterConsts.h"
#include "ui/data/vlFilterControlStrs.h"
#include "ui/editors/vlDropDownEdit.h"
#include "platform/graphics/ImgList.h"
#include "ui/editors/vlTextEdit.h"
#include "ui/foundation/vlGeometry.h"

namespace {

// The text is looked up at each call and not kept, so whatever is laid out after
// TranslationChanged uses the resource text then in force.
String res(const TResStringRec& ARec) { return GetResourceString(ARec); }

// Being noreturn, it lets a caller carry on as if its check had passed: the condition row's
// constructor uses its link pointer right after this without a second null test.
[[noreturn]] void raiseBuildError() { RaiseFilterControlError(res(vlFilterControlStrs::vlSFilterErrorBuilding)); }

// Operators 9 and 10, and those from 15 up, have no value to show, so layout and painting skip
// their values. Operator 0, which DefaultOperator returns when nothing is supported, counts as
// showing values.
bool operatorShowsValues(TvlFilterControlOperator AOperator)
{
    return AOperator != 9 && AOperator != 10 && AOperator < 15;
}

String blankText() { return res(vlFilterConsts::vlSFilterBlankCaption); }

// The test is on the value, not on the text: a Null reads as the blank caption whatever ValueText
// holds.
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

// Finds an item by the identity of its link object. A null link gives -1 even if the component has
// an item with no link object, and if two items share a link the first one wins.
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

// An ID of -1 stands for a link that the component does not know; GetItemLinkByID is the reverse
// lookup.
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

// Case is ignored, so "Price" finds an item named "PRICE". With names that differ in case alone,
// the item that comes first in the link is returned.
TObject* TvlFilterControlCriteria::GetItemLinkByName(const String& AName)
{
    IvlFilterControl* link = FControl->GetLinkIntf();
    if (link != nullptr)
        for (int i = 0; i < link->GetCount(); ++i)
            if (link->GetItemLinkName(i).compare(AName, Qt::CaseInsensitive) == 0)
                return link->GetItemLink(i);
    return nullptr;
}

// While the base part of an item is under construction, a virtual call does not reach the item's
// own GetFilterOperatorClass. RebuildOperator therefore has to follow the constructor, or the
// control's AdjustFilterOperatorClass would have no say in the operator.
std::unique_ptr<TvlFilterCriteriaItem> TvlFilterControlCriteria::CreateItem(TvlFilterCriteriaItemList* AParent,
                                                                            const String& ADisplayValue,
                                                                            const Variant& AValue,
                                                                            TvlFilterOperatorKind AOperatorKind,
                                                                            TObject* AItemLink)
{
    auto item = std::make_unique<TvlFilterControlCriteriaItem>(AParent, ADisplayValue, AValue, AOperatorKind, AItemLink);
    item->RebuildOperator();  // constructed: the control's operator class applies now
    return item;
}

// Starts from the class the base would pick and lets the control replace it through the reference.
// An item that belongs to some other kind of criteria keeps the base choice.
TvlFilterOperatorClass TvlFilterControlCriteriaItem::GetFilterOperatorClass() const
{
    TvlFilterOperatorClass result = TvlFilterCriteriaItem::GetFilterOperatorClass();
    if (auto* criteria = dynamic_cast<TvlFilterControlCriteria*>(Criteria()))
        criteria->Control()->AdjustFilterOperatorClass(const_cast<TvlFilterControlCriteriaItem*>(this), result);
    return result;
}

// Only records that an item was missing and lets the reading go on. LoadFromStream looks at the
// flag once ReadData is done and rejects the whole filter then.
void TvlFilterControlCriteria::ItemLinkNotFound(int32_t, const String&) { FItemMissing = true; }

// Searches afresh at each call, so the index follows changes in the link's item list. The result
// is -1 if the criteria is of another kind, has no link, or no longer has the item.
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

// A non-negative index proves that the criteria has the expected type and that its link is not
// null, which is what the static_cast and the unchecked GetLinkIntf below rely on.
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

// Counts the groups above the row: the root is at 0, its direct rows at 1. calcRow multiplies this
// by the row height to get the indent.
int TvlCustomRowViewInfo::Level() const
{
    int level = 0;
    for (const TvlGroupViewInfo* p = FParent; p != nullptr; p = p->Parent())
        ++level;
    return level;
}

// The root counts as last, as it has no siblings. DrawRow uses this to decide whether the level
// line runs on below the row.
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
    // The table is indexed directly by the operator, so its order must match the enumeration's
    // values. It holds addresses of resource records rather than strings, which lets a static
    // table still give translated text.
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

// The group takes ownership. The returned pointer stays valid when further rows are added, since
// the vector holds pointers and not the rows themselves, but FRows of the control does not know
// the row until RefreshRows runs.
TvlCustomRowViewInfo* TvlGroupViewInfo::Add(std::unique_ptr<TvlCustomRowViewInfo> ARow)
{
    FRows.push_back(std::move(ARow));
    return FRows.back().get();
}

// Erasing destroys the row, and with a group everything below it. The caller must first drop other
// pointers to those rows, as RemoveRow does with the focus and hot infos.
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

// A null criteria item means a new row, which starts on the default item with its default operator
// and empty values. Otherwise the row copies the item, operator and values of the condition it is
// given.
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
        // This order is required: InitEditorProperties fills the supported operators that
        // DefaultOperator picks from, and InitValues needs the operator to know whether one or two
        // values are wanted.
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
    // Reached with no link at all, or with a condition on an item the link does not offer. The
    // exception passes through buildGroup to BuildFromCriteria, which falls back to an empty root.
    if (FItemIndex < 0)
        raiseBuildError();
    FItemLink = ACriteriaItem->GetItemLink();
    FItemText = link->GetCaption(FItemIndex);
    InitEditorProperties();
    // The same operator kind can map to a different control operator when the value is blank, so
    // the value is part of the conversion.
    FOperator = KindToFilterControlOperator(ACriteriaItem->OperatorKind(),
                                            ACriteriaItem->ValueIsBlank(ACriteriaItem->Value()));
    const Variant& value = ACriteriaItem->Value();
    // The operator must be set by now, because IsRange and IsList depend on it. An array is split
    // into one value per element; anything else becomes a single value.
    if ((IsRange() || IsList()) && VarIsArray(value)) {
        const String display = ACriteriaItem->DisplayValue();
        // The position is carried from one NextListToken call to the next, pairing each array
        // element with its piece of the display text. For elements 5 and 10 with the text "5;10",
        // the first value shows "5" and the second "10".
        int position = 1;
        for (int i = VarArrayLowBound(value); i <= VarArrayHighBound(value); ++i) {
            TvlValueInfo* info = FValues->AddValue();
            info->Value = VarArrayGet(value, i);
            info->ValueText = NextListToken(display, position);
        }
        // An empty list still shows one value to enter, so applying the rows
        // never writes a plain value under a list.
        if (FValues->Count() == 0)
            FValues->AddValue();
    } else {
        TvlValueInfo* info = FValues->AddValue();
        info->Value = value;
        info->ValueText = ACriteriaItem->DisplayValue();
    }
}

TvlConditionViewInfo::~TvlConditionViewInfo() = default;

bool TvlConditionViewInfo::HasDisplayValues() const { return operatorShowsValues(FOperator); }

// Prepares what depends on the chosen item: the edit helper, a private set of editor properties,
// the value type and the supported operators. It has to run again whenever FItemIndex changes.
// With no valid item, or an item without properties, the control's default properties stand in.
void TvlConditionViewInfo::InitEditorProperties()
{
    IvlFilterControl* link = Control()->GetLinkIntf();
    const bool valid = link != nullptr && FItemIndex >= 0 && FItemIndex < link->GetCount();
    TvlCustomEditProperties* itemProperties = valid ? link->GetProperties(FItemIndex) : nullptr;
    if (itemProperties == nullptr)
        itemProperties = Control()->GetDefaultProperties();
    // The helper is found by the class of the item's properties; a class without a registered
    // helper is treated as plain text.
    FFilterEditsHelper = GetFilterEditsController()->FindHelper(itemProperties->ClassInfo());
    if (FFilterEditsHelper == nullptr)
        FFilterEditsHelper = TvlFilterTextEditHelper::Instance();
    const TvlClass editClass = FFilterEditsHelper->FilterEditClass();
    // The row gets properties of its own, created without an owner and then initialised from the
    // item's, so the row's editor does not work on the item's object. The helper may ask for a
    // different editor class; without one, the item's own class is used.
    FEditorProperties = CreateEditProperties(editClass != nullptr ? editClass : itemProperties->ClassInfo(), nullptr);
    if (FEditorProperties)
        FFilterEditsHelper->InitializeProperties(FEditorProperties.get(), itemProperties, true);
    FValueType = valid ? link->GetValueType(FItemIndex) : nullptr;
    FSupportedOperators = FFilterEditsHelper->SupportedOperators(itemProperties, FValueType, true);
    Control()->AdjustSupportedOperators(FSupportedOperators);
}

// Takes 7 if it is supported, otherwise the lowest supported operator: with 3 and 5 supported the
// result is 3. AdjustSupportedOperators strips 7 when the criteria cannot do it, so the choice
// then falls through to the loop. A result of 0 means nothing is supported.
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

// Changing the item resets operator and values, as both belonged to the old item's value type. An
// index out of range leaves the row untouched.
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

// The operator is stored first because InitValues asks the new operator, not the old one, how many
// values fit.
void TvlConditionViewInfo::SetOperator(TvlFilterControlOperator AValue)
{
    FOperator = AValue;
    InitValues(true);
}

// Fits the values to FOperator. With AKeep the entered ones survive as far as they fit: four list
// values cut down to a range leave the first two, a range turned into a single value leaves the
// first, and a single value turned into a range gains an empty second.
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
    // Values are also dropped, even with AKeep, when the new operator shows none. One empty value
    // remains, or two for a range, so there is something to enter if the operator changes back.
    FValues->Clear();
    FValues->AddValue();
    if (IsRange())
        FValues->AddValue();
}

// Validation works on a copy and may change it. The row is written only afterwards, so an
// exception from the validation leaves the old value and text in place. AIndex must be an existing
// value.
void TvlConditionViewInfo::SetValue(int AIndex, const Variant& AValue, const String& AText)
{
    Variant value = AValue;
    ValidateFilterValue(nullptr, value, FOperator, FFilterEditsHelper, FValueType);
    TvlValueInfo* info = FValues->Items(AIndex);
    info->Value = value;
    info->ValueText = AText;
}

// ---- the control --------------------------------------------------------------------

namespace {
// One table serves both the constructor, which applies these defaults, and IsPartFontStored, which
// compares with them; that keeps a font left at its default out of the stored form.
struct TPartFontDefault {
    TFont* (TvlCustomFilterControl::*Font)() const;
    TColor Color;
    bool Underlined;
};

std::span<const TPartFontDefault> partFontDefaults()
{
    static const TPartFontDefault defaults[] = {{&TvlCustomFilterControl::FontBoolOperator, clRed, true},
                                                {&TvlCustomFilterControl::FontItem, clGreen, true},
                                                {&TvlCustomFilterControl::FontCondition, clMaroon, true},
                                                {&TvlCustomFilterControl::FontValue, clBlue, false}};
    return defaults;
}
}  // namespace

// Builds a control that can already be laid out: an empty root row, the part fonts, view info and
// painter. Factories overridden in descendants are not reached from here, which is why
// AfterConstruction looks at them again.
TvlCustomFilterControl::TvlCustomFilterControl(TComponent* AOwner)
    : TvlControl(AOwner), FCriteria(std::make_unique<TvlFilterControlCriteria>(this)),
      FRoot(std::make_unique<TvlGroupViewInfo>(this, nullptr)),
      FDefaultProperties(std::make_unique<TvlTextEditProperties>(nullptr)),
      FFontBoolOperator(std::make_unique<TFont>()), FFontItem(std::make_unique<TFont>()),
      FFontCondition(std::make_unique<TFont>()), FFontValue(std::make_unique<TFont>())
{
    SetBounds(Left(), Top(), 300, 200);
    SetParentColor(false);
    SetColor(clBtnFace);
    for (const TPartFontDefault& part : partFontDefaults()) {
        TFont* font = (this->*part.Font)();
        font->Assign(Font());
        font->SetColor(part.Color);
        if (part.Underlined)
            font->SetStyle(TFontStyles{fsUnderline});
        // Attached after the assignments above, so that setting up a font does not call
        // partFontChanged while FViewInfo does not yet exist.
        font->OnChange = TNotifyEvent(this, &TvlCustomFilterControl::partFontChanged);
    }
    FViewInfo = std::make_unique<TvlFilterControlViewInfo>(this);
    FPainter = std::make_unique<TvlFilterControlPainter>(this);
    // The root must be in the list before RefreshCaptions and SetFocusedPart below, since both lay
    // out the control and the layout reads the last row without checking for an empty list.
    FRows.push_back(FRoot.get());
    CreateInternalControls();
    SetTabStop(true);
    SetWantTabs(false);
    RefreshCaptions();
    SetFocusedPart(FRoot.get(), fcpBoolOperator);
    vlFormatController()->AddListener(this);
}

// Runs when the object is complete, so the virtual factory getters now reach a descendant's
// overrides. Criteria and view info are rebuilt only if a descendant names another factory; the
// internal controls are recreated either way, and the layout is then calculated with the final
// objects.
void TvlCustomFilterControl::AfterConstruction()
{
    using Base = TvlCustomFilterControl;
    if (GetFilterCriteriaClass() != Base::GetFilterCriteriaClassOfBase())
        FCriteria = GetFilterCriteriaClass()(this);
    if (GetViewInfoClass() != Base::GetViewInfoClassOfBase())
        FViewInfo = GetViewInfoClass()(this);
    DestroyInternalControls();
    CreateInternalControls();
    LayoutChanged();
}

// AfterConstruction compares factories by address. The default must come from this one function,
// because another lambda with the same body would count as a different class.
TvlCustomFilterControl::TCriteriaClass TvlCustomFilterControl::GetFilterCriteriaClassOfBase()
{
    return [](TvlCustomFilterControl* AControl) { return std::make_unique<TvlFilterControlCriteria>(AControl); };
}

TvlCustomFilterControl::TViewInfoClass TvlCustomFilterControl::GetViewInfoClassOfBase()
{
    return [](TvlCustomFilterControl* AControl) { return std::make_unique<TvlFilterControlViewInfo>(AControl); };
}

TvlCustomFilterControl::TCriteriaClass TvlCustomFilterControl::GetFilterCriteriaClass() const
{
    return GetFilterCriteriaClassOfBase();
}

TvlCustomFilterControl::TViewInfoClass TvlCustomFilterControl::GetViewInfoClass() const
{
    return GetViewInfoClassOfBase();
}

void TvlCustomFilterControl::AdjustFilterOperatorClass(TvlFilterControlCriteriaItem* AItem, TvlFilterOperatorClass& AClass)
{
    (void)AItem;
    (void)AClass;
}

// Decides whether a part font differs from its default, meaning the control font's name, height
// and charset with the table's colour and underline. A red, underlined FontBoolOperator in the
// control's font is not stored. A font that is none of the four parts is reported as stored.
bool TvlCustomFilterControl::IsPartFontStored(const TFont* AFont) const
{
    for (const TPartFontDefault& part : partFontDefaults()) {
        if ((this->*part.Font)() != AFont)
            continue;
        const TFontStyles style = part.Underlined ? TFontStyles{fsUnderline} : TFontStyles{};
        return AFont->Name() != Font()->Name() || AFont->Height() != Font()->Height() ||
               AFont->Charset() != Font()->Charset() || AFont->Style() != style || AFont->Color() != part.Color;
    }
    return true;
}

TvlCustomFilterControl::~TvlCustomFilterControl()
{
    // The listener and the font events go first, so that neither can call into the control while
    // its parts are being taken down.
    vlFormatController()->RemoveListener(this);
    for (TFont* font : {FFontBoolOperator.get(), FFontItem.get(), FFontCondition.get(), FFontValue.get()})
        font->OnChange = {};
    DestroyInternalControls();
}

// The part fonts follow the control font in name, height and charset, while their colours and
// styles stay. During loading they are left alone, so values read for them are not overwritten.
void TvlCustomFilterControl::FontChanged()
{
    TvlControl::FontChanged();
    if (!FFontValue || ComponentState().Contains(csLoading))
        return;
    // Refresh does nothing while the count is above zero, so the layout is calculated once, with
    // the four fonts in agreement, and not after each single change.
    ++FLockCount;
    for (TFont* font : {FFontBoolOperator.get(), FFontItem.get(), FFontCondition.get(), FFontValue.get()}) {
        font->SetName(Font()->Name());
        font->SetHeight(Font()->Height());
        font->SetCharset(Font()->Charset());
    }
    --FLockCount;
    Refresh();
}

TvlCustomEditProperties* TvlCustomFilterControl::GetDefaultProperties() const { return FDefaultProperties.get(); }

void TvlCustomFilterControl::RefreshCaptions()
{
    const String resource = res(vlFilterControlStrs::vlSFilterControlNullString);
    // Only a NullString nobody assigned follows the resource text.
    if (FNullString.isEmpty() || FNullString == FNullStringResource)
        FNullString = resource;
    // Remembered after the comparison above, which needs the text of the previous language to tell
    // a default NullString from one that was assigned.
    FNullStringResource = resource;
    if (FRowMenu) {
        TMenuItem* items = FRowMenu->Items();
        items->Items(0)->SetCaption(res(vlFilterControlStrs::vlSFilterAddCondition));
        items->Items(1)->SetCaption(res(vlFilterControlStrs::vlSFilterAddGroup));
        // On the root row this entry clears the whole filter, on another row it removes that row,
        // so its caption depends on the focus at the time of the call.
        items->Items(3)->SetCaption(res(FFocusedInfo.Row == FRoot.get() ? vlFilterControlStrs::vlSFilterClearAll
                                                                        : vlFilterControlStrs::vlSFilterRemoveRow));
    }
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

// Recalculates the layout, and with a window also the scroll bars and the picture. The lock count
// both lets callers hold back refreshes during a series of changes and stops a nested call made
// from within the layout.
void TvlCustomFilterControl::Refresh()
{
    // Not while the list is open over a part: the list stays where it is.
    if (FLockCount > 0 || ComponentState().Contains(csDestroying) || (FComboBox && FComboBox->DroppedDown()))
        return;
    ++FLockCount;
    try {
        LayoutChanged();
        if (HandleAllocated()) {
            UpdateScrollBars();
            Invalidate();
        }
    } catch (...) {
        --FLockCount;
        throw;
    }
    --FLockCount;
}

int TvlCustomFilterControl::IndexOfRow(const TvlCustomRowViewInfo* ARow) const
{
    const auto it = std::find(FRows.begin(), FRows.end(), ARow);
    return it == FRows.end() ? -1 : int(it - FRows.begin());
}

// The refresh is part of setting the focus, because button states, selected values and the focus
// rectangle are worked out from FFocusedInfo during layout. ARow must be a live row or null.
void TvlCustomFilterControl::SetFocusedPart(TvlCustomRowViewInfo* ARow, TvlFilterControlPart APart, int AValueIndex)
{
    FFocusedInfo.Row = ARow;
    FFocusedInfo.HitTest = APart;
    FFocusedInfo.ValueIndex = AValueIndex;
    Refresh();
}

// Picks the item for a new condition. Unsorted, it is the first; with SortItems it is the first by
// caption in the user's collation, though the index is still the link's own. For "Name", "city"
// and "Zip" the result is 1. Without items it is -1.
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
    // The strict comparison keeps the earlier item when two captions are equal.
    for (int i = 1; i < link->GetCount(); ++i)
        if (collator.compare(link->GetCaption(i), link->GetCaption(best)) < 0)
            best = i;
    return best;
}

// Lists a group's rows depth first, each group directly followed by its content: a root with A, a
// group holding B, and C gives A, the group, B, C. This is the order on screen and the one
// RemoveRow relies on.
void TvlCustomFilterControl::addRowsToList(TvlGroupViewInfo* AGroup)
{
    for (int i = 0; i < AGroup->RowCount(); ++i) {
        TvlCustomRowViewInfo* row = AGroup->Rows(i);
        FRows.push_back(row);
        if (row->IsGroup())
            addRowsToList(static_cast<TvlGroupViewInfo*>(row));
    }
}

// Needed after a change to the row tree, as the list holds plain pointers that dangle once a row
// is destroyed. The root is at index 0, so the list has at least one entry when the layout runs.
void TvlCustomFilterControl::RefreshRows()
{
    FRows.clear();
    FRows.push_back(FRoot.get());
    addRowsToList(FRoot.get());
    Refresh();
}

// Empties the tree but keeps the root object and does not touch the criteria, which lets
// BuildFromCriteria use it just before reading them. The edit is ended while the rows still exist.
void TvlCustomFilterControl::removeAllRows()
{
    endEdit(false, false, false);
    FHotInfo = {};
    FRoot->ClearRows();
    FRoot->SetBoolOperator(fboAnd);
    // The focus may have pointed at a destroyed row, so it returns to the root before RefreshRows
    // lays out again.
    FFocusedInfo = {};
    FFocusedInfo.Row = FRoot.get();
    FFocusedInfo.HitTest = fcpBoolOperator;
    RefreshRows();
}

// Unlike removeAllRows, this empties the criteria too, so rows and criteria stay in step.
void TvlCustomFilterControl::Clear()
{
    removeAllRows();
    FCriteria->Clear();
}

// Mirrors one criteria group into one group row, calling itself for nested groups. A condition
// whose item is unknown throws from its constructor, before the row is added.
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

// The lock spans the whole build so that a half-built tree is not laid out; the single RefreshRows
// at the end does it. If a condition cannot be built, the partial rows are removed and the
// exception goes on with the lock released.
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

// Checks the flat list, so conditions inside nested groups count as well; one row that is not
// ready is enough to hold back ApplyRows.
bool TvlCustomFilterControl::IsRowsReady() const
{
    return std::all_of(FRows.begin(), FRows.end(), [](const TvlCustomRowViewInfo* r) { return r->Ready(); });
}

// The reverse of buildGroup: appends the rows of one group to a criteria group, which the caller
// must have emptied. It turns the values of a row into the single variant and display text that a
// condition stores.
void TvlCustomFilterControl::applyGroup(TvlGroupViewInfo* ARow, TvlFilterCriteriaItemList* AGroup)
{
    AGroup->SetBoolOperator(ARow->BoolOperator());
    for (int i = 0; i < ARow->RowCount(); ++i) {
        TvlCustomRowViewInfo* row = ARow->Rows(i);
        if (row->IsGroup()) {
            auto* group = static_cast<TvlGroupViewInfo*>(row);
            // The operator given here is provisional; the nested call sets the group's real one as
            // its first step.
            applyGroup(group, AGroup->AddItemList(fboAnd));
            continue;
        }
        auto* condition = static_cast<TvlConditionViewInfo*>(row);
        TvlValuesViewInfo* values = condition->Values();
        const TvlFilterControlOperator op = condition->Operator();
        Variant value = Null();
        String display;
        // These two operators are stored with a Null value and the blank caption, whatever value
        // the row still carries.
        if (op == 9 || op == 10) {
            display = blankText();
        } else if (condition->IsRange() && values->Count() >= 2) {
            const TvlValueInfo* low = values->Items(0);
            const TvlValueInfo* high = values->Items(1);
            // A range is stored with the lower bound first. Entered as 10 and 5, it is written as
            // 5 and 10 with the text "5;10"; swapping the pointers changes the value and its text
            // together and leaves the row as entered.
            if (VarCompare(low->Value, high->Value) > 0)
                std::swap(low, high);
            value = VarBetweenArrayCreate(low->Value, high->Value);
            display = valueDisplayText(low) + u';' + valueDisplayText(high);
        } else if (condition->IsList() && values->Count() > 0) {
            value = VarListArrayFromValue(values->Items(0)->Value);
            display = valueDisplayText(values->Items(0));
            // The text is joined with semicolons in the order of the array, which is the form the
            // condition row's constructor splits again when rows are rebuilt.
            for (int v = 1; v < values->Count(); ++v) {
                VarListArrayAppend(value, values->Items(v)->Value);
                display += u';' + valueDisplayText(values->Items(v));
            }
        } else if (values->Count() > 0) {
            value = values->Items(0)->Value;
            display = valueDisplayText(values->Items(0));
            // Only the display text is replaced for an empty string; the stored value remains the
            // empty string. Operators 1 and 2 keep the text as it is.
            if (op != 1 && op != 2 && VarIsStr(value) && value.AsString().isEmpty())
                display = blankText();
        }
        AGroup->AddCondition(condition->ItemLink(), FilterControlOperatorToKind(op), display, value);
    }
}

// Writes the rows into the control's own criteria. If a row is not ready, nothing is written and
// the criteria keep the last filter applied, so the callers below then work with that older
// filter.
void TvlCustomFilterControl::ApplyRows()
{
    endEdit(true, false, false);
    if (!IsRowsReady())
        return;
    FCriteria->BeginUpdate();
    try {
        // Emptied first because applyGroup only appends. The update bracket closes on the
        // exception path as well, which keeps the criteria from staying locked.
        FCriteria->Root()->RemoveAll();
        applyGroup(FRoot.get(), FCriteria->Root());
        FCriteria->Prepare();
    } catch (...) {
        FCriteria->EndUpdate();
        throw;
    }
    FCriteria->EndUpdate();
}

// The rows are applied first so that the caption reflects what is on screen; GetFilterText and
// SaveToStream do the same.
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

// Carries the filter from the rows to the control's criteria and on to the link's. Without a link,
// or with a link that has no criteria, it does nothing.
void TvlCustomFilterControl::ApplyFilter()
{
    IvlFilterControl* link = GetLinkIntf();
    if (link == nullptr || link->GetCriteria() == nullptr)
        return;
    ApplyRows();
    TvlFilterCriteria* target = link->GetCriteria();
    target->BeginUpdate();
    try {
        // The link may hand back this control's own criteria, and copying them onto themselves is
        // skipped. OnApplyFilter runs inside the update bracket, so what its handler changes in
        // the target belongs to the same update.
        if (target != FCriteria.get())
            target->AssignItems(FCriteria.get(), false);
        if (OnApplyFilter.Assigned())
            OnApplyFilter(this);
    } catch (...) {
        target->EndUpdate();
        throw;
    }
    target->EndUpdate();
    // The target can end up different from what was sent, for instance because the handler edited
    // it. The control then takes over the target's items and rebuilds its rows to show the filter
    // really in use.
    if (target != FCriteria.get() && !FCriteria->IsSameAs(target, false)) {
        FCriteria->AssignItems(target, false);
        BuildFromCriteria();
    }
}

// Items whose editor does not support filtering are left out, so a position in the list is not an
// item index.
void TvlCustomFilterControl::FillItemList(TStrings* AStrings)
{
    IvlFilterControl* link = GetLinkIntf();
    if (link == nullptr)
        return;
    for (int i = 0; i < link->GetCount(); ++i) {
        TvlCustomEditProperties* properties = link->GetProperties(i);
        if (properties != nullptr && (properties->GetSupportedOperations() & vlesoFiltering) == 0)
            continue;
        // The link's index travels in the object slot as a number cast to a pointer. It must be
        // cast back and not dereferenced.
        AStrings->AddObject(link->GetCaption(i), reinterpret_cast<TObject*>(intptr_t(i)));
    }
}

// Serves the focused row, and adds nothing if that row is a group. As in FillItemList, the object
// slot carries a number, here the operator.
void TvlCustomFilterControl::FillOperatorList(TStrings* AStrings)
{
    auto* condition = dynamic_cast<TvlConditionViewInfo*>(FFocusedInfo.Row);
    if (condition == nullptr)
        return;
    TvlFilterControlOperators operators = condition->SupportedOperators();
    // The row stored its operators when its item was set; adjusting a copy again takes account of
    // what the criteria support now.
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

// Finds the group that a new row belongs in: a group itself, the parent of a condition, or the
// root when no row is given.
TvlGroupViewInfo* TvlCustomFilterControl::GroupOf(TvlCustomRowViewInfo* ARow) const
{
    if (ARow == nullptr)
        return FRoot.get();
    return ARow->IsGroup() ? static_cast<TvlGroupViewInfo*>(ARow) : ARow->Parent();
}

// Adds a condition on the default item and moves the focus to its item part. Without a group, it
// goes into the group of the last row on screen. The result is null when there is no link.
TvlConditionViewInfo* TvlCustomFilterControl::AddCondition(TvlGroupViewInfo* AGroup)
{
    if (GetLinkIntf() == nullptr)
        return nullptr;
    if (AGroup == nullptr)
        AGroup = GroupOf(FRows.back());
    auto* condition =
        static_cast<TvlConditionViewInfo*>(AGroup->Add(std::make_unique<TvlConditionViewInfo>(this, AGroup, nullptr)));
    // Must come before SetFocusedPart, which lays out the control from the flat list and would not
    // place the new row otherwise.
    RefreshRows();
    // The add-condition line first, so that the new row and the line both show.
    SetFocusedPart(condition, fcpAddCondition);
    MakeFocusedPartVisible();
    SetFocusedPart(condition, fcpItem);
    MakeFocusedPartVisible();
    return condition;
}

// A new group gets a first condition at once, in line with RemoveRow, which leaves no nested group
// empty. AddCondition also refreshes the row list, so the group needs no refresh of its own.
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

// The root cannot be removed. If the row is the sole content of nested groups, those groups go
// with it, up to the highest one that holds nothing else; the climb stops below the root.
void TvlCustomFilterControl::RemoveRow(TvlCustomRowViewInfo* ARow)
{
    if (ARow == nullptr || ARow == FRoot.get())
        return;
    endEdit(false, false, false);
    // No group is left empty: climb while the parent holds only this row.
    while (ARow->Parent() != FRoot.get() && ARow->Parent()->RowCount() == 1)
        ARow = ARow->Parent();
    // The row above takes the focus. In depth-first order the content of a group follows it, so
    // the preceding row is never inside the part being removed. For root, group, B, with B alone
    // in the group, the group is removed and the root gets the focus.
    const int index = IndexOfRow(ARow);
    TvlCustomRowViewInfo* previous = index > 0 ? FRows[size_t(index - 1)] : FRoot.get();
    FHotInfo = {};
    // The focus leaves the row before it goes.
    FFocusedInfo = {};
    FFocusedInfo.Row = previous;
    FFocusedInfo.HitTest = previous->IsGroup() ? fcpBoolOperator : fcpItem;
    ARow->Parent()->Remove(ARow);
    RefreshRows();
    MakeFocusedPartVisible();
}

void TvlCustomFilterControl::LoadFromFile(const String& AFileName)
{
    TFileStream stream(AFileName, fmOpenRead | fmShareDenyWrite);
    LoadFromStream(&stream);
}

// Replaces rows and criteria with the filter in the stream. A link with at least one item is
// required, since stored conditions are matched to the link's items while reading.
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

// The filter is first written in full to memory, so an error while producing it happens before the
// file is opened.
void TvlCustomFilterControl::SaveToFile(const String& AFileName)
{
    TMemoryStream data;
    SaveToStream(&data);
    // QSaveFile writes to a temporary file and puts it in place of the target on commit. A failed
    // write or commit therefore leaves an existing file as it was, and the error is raised as
    // EFCreateError.
    QSaveFile file(AFileName);
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(static_cast<const char*>(data.Memory()), qint64(data.Size())) != qint64(data.Size()) ||
        !file.commit())
        throw EFCreateError(LoadResString(RtlConsts::SFCreateError), {AFileName, file.errorString()});
}

// ---- the published control ----------------------------------------------------------

TvlFilterControl::TvlFilterControl(TComponent* AOwner) : TvlCustomFilterControl(AOwner) {}

const TClassInfo& TvlFilterControl::StaticClassInfo()
{
    using C = TvlFilterControl;
    // Makes the accessors for one part font. The setter copies into the font the control owns
    // instead of taking the pointer, so the caller keeps its own font and the OnChange handler
    // stays attached.
    const auto partFont = [](TFont* (TvlCustomFilterControl::*AFont)() const) {
        return std::pair([AFont](const C& c) { return (c.*AFont)(); },
                         [AFont](C& c, TFont* v) { (c.*AFont)()->Assign(v); });
    };
    const auto fontStored = [](TFont* (TvlCustomFilterControl::*AFont)() const) {
        return [AFont](const C& c) { return c.IsPartFontStored((c.*AFont)()); };
    };
    // Built once, on the first call, and shared by later ones. The builder reads properties in the
    // order given here, so that order matters for loading.
    static const TClassInfo info = [&] {
        TClassInfoBuilder<C> builder("TvlFilterControl", &TControl::StaticClassInfo());
        // The link first: the rows a stored form builds need its items.
        builder.Object("LinkComponent", &C::LinkComponent, &C::SetLinkComponent);
        for (const auto& [name, font] : {std::pair{"FontBoolOperator", &TvlCustomFilterControl::FontBoolOperator},
                                         std::pair{"FontItem", &TvlCustomFilterControl::FontItem},
                                         std::pair{"FontCondition", &TvlCustomFilterControl::FontCondition},
                                         std::pair{"FontValue", &TvlCustomFilterControl::FontValue}}) {
            const auto [getter, setter] = partFont(font);
            builder.Object(name, getter, setter).Stored(fontStored(font));
        }
        return builder.Bool("HotTrackOnUnfocused", &C::HotTrackOnUnfocused, &C::SetHotTrackOnUnfocused, true)
            .Object("LookAndFeel", &C::LookAndFeel, [](C& c, TvlLookAndFeel* v) { c.SetLookAndFeel(v); })
            .Str("NullString", &C::NullString, &C::SetNullString)
            .Stored(&C::IsNullStringStored)
            .Bool("ShowLevelLines", &C::ShowLevelLines, &C::SetShowLevelLines, true)
            .Bool("SortItems", &C::SortItems, &C::SetSortItems, false)
            .Bool("WantTabs", &C::WantTabs, &C::SetWantTabs, false)
            .Build();
    }();
    return info;
}

// Withdraws the free notification, or the link component would later notify a control that no
// longer exists.
TvlFilterControl::~TvlFilterControl()
{
    if (FLinkComponent != nullptr)
        FLinkComponent->RemoveFreeNotification(this);
}

IvlFilterControl* TvlFilterControl::GetLinkIntf() const { return dynamic_cast<IvlFilterControl*>(FLinkComponent); }

// A component that does not implement IvlFilterControl is treated as null. After a change the rows
// show the new link's filter, or nothing if there is no link or it has no criteria.
void TvlFilterControl::SetLinkComponent(TComponent* AValue)
{
    if (dynamic_cast<IvlFilterControl*>(AValue) == nullptr)
        AValue = nullptr;
    if (FLinkComponent == AValue)
        return;
    if (FLinkComponent != nullptr)
        FLinkComponent->RemoveFreeNotification(this);
    // The free notification must move along with the pointer: it is what makes Notification clear
    // FLinkComponent when the component is destroyed.
    FLinkComponent = AValue;
    if (FLinkComponent != nullptr)
        FLinkComponent->FreeNotification(this);
    IvlFilterControl* link = GetLinkIntf();
    // If the link uses this control's own criteria, the copy is skipped and only the rows are
    // rebuilt from them.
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
        // Reset before Clear, because clearing lays out the control and that asks GetLinkIntf
        // again; it must not reach the component that is going away.
        FLinkComponent = nullptr;
        Clear();
    }
}

// ---- layout -------------------------------------------------------------------------

namespace {

int textHeight(const TFont* AFont) { return TextHeightForFont(AFont, String::fromLatin1("Yy")); }

String zeros(int ACount) { return String(ACount, u'0'); }

// Centres a rectangle of AHeight vertically in ARowRect.
TRect centred(int ALeft, int AWidth, int AHeight, const TRect& ARowRect)
{
    // For a row at 24 that is 24 high, a height of 20 gives a top of 24 + 4 / 2 = 26 and a bottom
    // of 46.
    const int top = ARowRect.Top + (ARowRect.Height() - AHeight) / 2;
    return Rect(ALeft, top, ALeft + AWidth, top + AHeight);
}

}  // namespace

TvlFilterControlViewInfo::TvlFilterControlViewInfo(TvlCustomFilterControl* AControl)
    : FControl(AControl), FBitmap(std::make_unique<TBitmap>())
{
    FCanvas = std::make_unique<TvlCanvas>(FBitmap->Canvas());
}

TvlFilterControlViewInfo::~TvlFilterControlViewInfo() = default;

// Works out what the rows share. The bitmap follows the control's size, but is at least 1 by 1 so
// that there is a canvas to measure and draw on even when the control has no area.
void TvlFilterControlViewInfo::calcMetrics()
{
    FBitmap->SetSize(std::max(FControl->Width(), 1), std::max(FControl->Height(), 1));
    FEnabled = FControl->GetLinkIntf() != nullptr && FControl->Enabled();
    int height = textHeight(FControl->Font());
    FMinValueWidth = 12 * TextWidthForFont(FControl->Font(), zeros(1));
    for (const TFont* font : {FControl->FontBoolOperator(), FControl->FontItem(), FControl->FontCondition()})
        height = std::max(height, textHeight(font));
    // Values are editors' pictures: a row takes the height the null-value
    // editor needs for a line of FontValue.
    if (FControl->ValueStyle() != nullptr)
        height = std::max(height, FControl->GetDefaultProperties()
                                      ->GetEditSize(FCanvas.get(), FControl->ValueStyle(), true,
                                                    Variant(String::fromLatin1("Yy")), TvlEditMeasureParams{})
                                      .cy);
    // Half the text height is added as spacing: a tallest line of 16 pixels gives rows 24 high.
    // Indents, button heights and scrolling are derived from this value, so it must be known
    // before a row is calculated.
    FRowHeight = MulDiv(height, 3, 2);
}

// The two extra pixels each way leave one pixel around the text, matching the offset of one that
// DrawRow adds for the clickable parts.
TRect TvlFilterControlViewInfo::textRect(int ALeft, const TRect& ARowRect, TFont* AFont, const String& AText) const
{
    const TSize extent = TextExtentForFont(AFont, AText);
    return centred(ALeft, extent.cx + 2, extent.cy + 2, ARowRect);
}

// Disabled comes before focused, and focused before hot. The add-condition button belongs to no
// row, so the row is not compared for it, and a negative AValueIndex accepts whichever value is
// focused.
TvlButtonState TvlFilterControlViewInfo::ButtonStateOf(TvlCustomRowViewInfo* ARow, TvlFilterControlPart APart,
                                                       int AValueIndex) const
{
    if (!FEnabled)
        return vlbsDisabled;
    const TvlFilterControlHitTestInfo& focused = FControl->FocusedInfo();
    if (focused.HitTest == APart && (APart == fcpAddCondition || focused.Row == ARow) &&
        (AValueIndex < 0 || focused.ValueIndex == AValueIndex))
        return vlbsDefault;
    const TvlFilterControlHitTestInfo& hot = FControl->HotInfo();
    if (FControl->HotTrackActive() && hot.HitTest == APart && (APart == fcpAddCondition || hot.Row == ARow))
        return vlbsHot;
    return vlbsNormal;
}

// Places the parts of one row from left to right, each starting where the previous one ended, and
// adds up the row's width for horizontal scrolling. With rows 24 high, a row at level 2 is
// indented 48 pixels and its button starts at 52, being 20 high.
void TvlFilterControlViewInfo::calcRow(TvlCustomRowViewInfo* ARow, const TRect& ARowRect)
{
    TFont* font = FControl->Font();
    const int zero = TextWidthForFont(font, zeros(1));
    ARow->RowRect = ARowRect;
    ARow->Indent = FRowHeight * ARow->Level();
    const String caption = ARow->ButtonText();
    const int buttonWidth =
        ARow->Parent() == nullptr ? TextWidthForFont(font, caption + zeros(2)) : zero * int(caption.size());
    ARow->ButtonRect = centred(ARowRect.Left + ARow->Indent + 4, buttonWidth, FRowHeight - 4, ARowRect);
    ARow->ButtonState = ButtonStateOf(ARow, fcpButton);
    ARow->Width = buttonWidth + ARow->Indent + 5;
    if (ARow->IsGroup()) {
        auto* group = static_cast<TvlGroupViewInfo*>(ARow);
        group->BoolOperatorRect =
            textRect(ARow->ButtonRect.Right + 8, ARowRect, FControl->FontBoolOperator(), group->BoolOperatorText());
        group->CaptionRect = textRect(group->BoolOperatorRect.Right + 8, ARowRect, font, group->Caption());
        ARow->Width += group->BoolOperatorRect.Width() + group->CaptionRect.Width() + 16;
        return;
    }
    auto* condition = static_cast<TvlConditionViewInfo*>(ARow);
    condition->ItemRect = textRect(ARow->ButtonRect.Right + 8, ARowRect, FControl->FontItem(), condition->ItemText());
    condition->OperatorRect =
        textRect(condition->ItemRect.Right + 8, ARowRect, FControl->FontCondition(), condition->OperatorText());
    TvlValuesViewInfo* values = condition->Values();
    // Cleared for each condition, so that a button left from an earlier list operator can no
    // longer be hit.
    values->AddButtonRect = {};
    int valuesWidth = 0;
    if (!condition->HasDisplayValues()) {
        // The values still exist under an operator that does not show them. Emptying their
        // rectangles takes them out of hit testing, and dropping the view infos releases pictures
        // that are no longer needed.
        for (int i = 0; i < values->Count(); ++i) {
            values->Items(i)->ValueRect = {};
            values->Items(i)->Selected = false;
            values->Items(i)->EditViewInfo.reset();
        }
    } else {
        TFont* valueFont = FControl->FontValue();
        int x = condition->OperatorRect.Right + 8;
        String separator;
        if (condition->IsRange())
            separator = res(vlFilterConsts::vlSFilterAndCaption);
        else if (condition->IsList()) {
            // Leaves room for the opening bracket that DrawRow paints in front of the first value.
            x += TextWidthForFont(valueFont, String::fromLatin1("("));
            separator = String::fromLatin1(", ");
        }
        const TvlFilterControlHitTestInfo& focused = FControl->FocusedInfo();
        const TvlFilterControlHitTestInfo& hot = FControl->HotInfo();
        const bool controlFocused =
            FControl->Focused() || (FControl->ActiveEditor() != nullptr && FControl->ActiveEditor()->Focused());
        for (int i = 0; i < values->Count(); ++i) {
            TvlValueInfo* value = values->Items(i);
            // A value is drawn as selected when the pointer is over it and no popup is open, or
            // when it has the focus and the control or its editor has the input focus. Both cases
            // need hot tracking to be active.
            const bool selected =
                FControl->HotTrackActive() &&
                ((hot.Row == ARow && hot.HitTest == fcpValue && hot.ValueIndex == i &&
                  FControl->ActivePopup() == fcpkNone) ||
                 (controlFocused && focused.Row == ARow && focused.HitTest == fcpValue && focused.ValueIndex == i));
            calcValue(condition, value, x, selected, ARowRect);
            // The gap holds 4 pixels, the separator and 8 more: with a separator 6 pixels wide,
            // the next value starts 18 pixels after this one ends.
            x += value->ValueRect.Width() + 4;
            if (!separator.isEmpty())
                x += TextWidthForFont(valueFont, separator) + 8;
        }
        const int lastRight = values->Count() > 0 ? values->Items(values->Count() - 1)->ValueRect.Right
                                                  : condition->OperatorRect.Right;
        if (condition->IsList()) {
            values->AddButtonRect = centred(lastRight + TextWidthForFont(font, String::fromLatin1(")0")),
                                            TextWidthForFont(font, zeros(3)), FRowHeight - 4, ARowRect);
            values->AddButtonState = ButtonStateOf(ARow, fcpAddValue);
            valuesWidth = values->AddButtonRect.Right - condition->OperatorRect.Right;
        } else
            valuesWidth = lastRight - condition->OperatorRect.Right;
    }
    ARow->Width += condition->ItemRect.Width() + condition->OperatorRect.Width() + valuesWidth + 16;
}

// Builds the picture of one value at ALeft. It sets ValueRect, whose width calcRow needs for
// placing the next value, and the view info that DrawRow paints later.
void TvlFilterControlViewInfo::calcValue(TvlConditionViewInfo* ACondition, TvlValueInfo* AValue, int ALeft,
                                         bool ASelected, const TRect& ARowRect)
{
    // A value not entered yet shows NullString as the null-value editor
    // would; any other the way the condition's editor shows it.
    TvlCustomEditProperties* properties = ACondition->EditorProperties();
    const TvlCustomFilterEditHelper* helper = ACondition->FilterEditsHelper();
    Variant value;
    if (VarIsNull(AValue->Value) || properties == nullptr) {
        properties = FControl->GetDefaultProperties();
        value = VarIsNull(AValue->Value) ? Variant(FControl->NullString()) : Variant(AValue->ValueText);
    } else
        value = helper != nullptr && helper->UsesDisplayValue() ? Variant(AValue->ValueText) : AValue->Value;

    TvlEditStyle* style = FControl->ValueStyle();
    if (style == nullptr) {  // the control is being destroyed
        AValue->EditViewInfo.reset();
        AValue->ValueRect = {};
        return;
    }
    // The style is shared by the values, so text colour, button look and background are set anew
    // before the view data for this value is created from it.
    style->SetTextColor(FEnabled ? FControl->FontValue()->Color() : clBtnShadow);
    style->SetButtonTransparency(ASelected ? ebtNone : ebtHideInactive);
    style->SetColor(ASelected ? clWindow : FControl->Painter()->GetContentColor());

    // Measured as they are: no change reported, no defaults of a column.
    // The lock is one flag, not a count: the properties may be a column's,
    // locked by their own holder while they are measured here, and are
    // left as locked as they were.
    IvlEditDefaultValuesProvider* provider = properties->DefaultValuesProvider();
    const bool wasLocked = properties->UpdateLocked();
    properties->LockUpdate(true);
    properties->SetDefaultValuesProvider(nullptr);
    // Puts back the provider and the lock at the end of the function, also when measuring throws.
    // The provider is restored first, while the properties are still locked, so that this change
    // is not reported either.
    struct Restore {
        TvlCustomEditProperties* Properties;
        IvlEditDefaultValuesProvider* Provider;
        bool WasLocked;
        ~Restore()
        {
            Properties->SetDefaultValuesProvider(Provider);
            Properties->LockUpdate(WasLocked);
        }
    } restore{properties, provider, wasLocked};

    AValue->EditViewInfo = properties->CreateViewInfo();
    TvlCustomEditViewInfo* viewInfo = AValue->EditViewInfo.get();
    std::unique_ptr<TvlCustomEditViewData> viewData = properties->CreateViewData(style, true);
    TSize size{0, 0};
    viewData->GetEditSize(FCanvas.get(), value, TvlEditMeasureParams{}, size, viewInfo);
    // A selected value is at least twelve zeros wide, which gives an empty or very short value
    // room to be entered.
    if (ASelected)
        size.cx = std::max(size.cx, FMinValueWidth);
    AValue->ValueRect = centred(ALeft, size.cx, size.cy, ARowRect);
    AValue->Selected = ASelected;
    if (helper == nullptr || !helper->KeepsEditButtons())
        viewData->ButtonVisibleCount = 0;
    viewData->EditValueToDrawValue(value, viewInfo);
    // The control tracks the pointer itself: the editor sees none.
    const TPoint noPointer{std::numeric_limits<int>::min() / 2, std::numeric_limits<int>::min() / 2};
    // The pointer position is half the smallest int, far outside any rectangle, yet it leaves room
    // to subtract an offset without overflowing.
    viewData->Calculate(FCanvas.get(), AValue->ValueRect, noPointer, cxmbNone, TShiftState(), viewInfo, false);
    viewInfo->Value = value;
}

// Lays out the rows in one pass from the control's focus, hot and scroll state. Rows scrolled out
// of view are calculated too, because FMaxRowWidth has to cover them.
void TvlFilterControlViewInfo::Calculate()
{
    calcMetrics();
    FAddConditionCaption = res(vlFilterControlStrs::vlSFilterFooterAddCondition);
    const TRect client = FControl->GetClientBounds();
    TRect r = Rect(client.Left - FControl->LeftOffset(), client.Top, client.Right, client.Top + FRowHeight);
    // Moves the start up by the rows scrolled away, so that the top row lands at the client's top:
    // with a top row of 3 and a height of 24 the offset is -72.
    OffsetRect(r, 0, -FControl->TopRow() * FRowHeight);
    FMaxRowWidth = 0;
    for (int i = 0; i < FControl->RowCount(); ++i) {
        calcRow(FControl->Rows(i), r);
        FMaxRowWidth = std::max(FMaxRowWidth, FControl->Rows(i)->Width);
        OffsetRect(r, 0, FRowHeight);
    }
    // After the loop the rectangle is one row below the last, where the add-condition button goes,
    // indented like the last row. This needs at least one row, which the root provides.
    const int indent = FControl->Rows(FControl->RowCount() - 1)->Indent;
    const int width = TextWidthForFont(FControl->Font(), FAddConditionCaption + zeros(2));
    FAddConditionRect = centred(r.Left + indent + 4, width, FRowHeight - 4, r);
    FMaxRowWidth = std::max(FMaxRowWidth, width + indent + 4);
    CalcAddConditionState();
}

// Also called apart from a full layout: it updates the button's state and the focus rectangle from
// the present focus and hot infos, and tells whether the button changed.
bool TvlFilterControlViewInfo::CalcAddConditionState()
{
    const TvlButtonState old = FAddConditionButtonState;
    FAddConditionButtonState = ButtonStateOf(nullptr, fcpAddCondition);
    CalcFocusRect();
    return old != FAddConditionButtonState;
}

// Gives the rectangle from the last layout, or an empty one if the row has no such part or the
// value index is out of range. It is meaningful only after Calculate has seen the row.
TRect TvlFilterControlViewInfo::PartRect(TvlCustomRowViewInfo* ARow, TvlFilterControlPart APart, int AValueIndex) const
{
    if (ARow == nullptr)
        return {};
    switch (APart) {
    case fcpButton: {
        // For the root the rectangle is widened by the 4-pixel margin that calcRow leaves, so it
        // reaches the left edge of the row.
        TRect r = ARow->ButtonRect;
        if (ARow->Parent() == nullptr)
            r.Left -= 4;
        return r;
    }
    case fcpBoolOperator:
        return ARow->IsGroup() ? static_cast<TvlGroupViewInfo*>(ARow)->BoolOperatorRect : TRect{};
    case fcpItem:
    case fcpOperator:
    case fcpValue:
    case fcpAddValue: {
        if (ARow->IsGroup())
            return {};
        auto* condition = static_cast<TvlConditionViewInfo*>(ARow);
        if (APart == fcpItem)
            return condition->ItemRect;
        if (APart == fcpOperator)
            return condition->OperatorRect;
        if (APart == fcpAddValue)
            return condition->Values()->AddButtonRect;
        if (AValueIndex >= 0 && AValueIndex < condition->Values()->Count())
            return condition->Values()->Items(AValueIndex)->ValueRect;
        return {};
    }
    case fcpAddCondition:
        return FAddConditionRect;
    default:
        return {};
    }
}

// Only the boolean operator, item, operator and values get a focus rectangle; a focused button
// shows it through its state. Without a link there are no parts to choose, so the frame goes
// around the whole client area, 2 pixels in.
void TvlFilterControlViewInfo::CalcFocusRect()
{
    FFocusRect = {};
    if (FControl->GetLinkIntf() == nullptr) {
        FFocusRect = RectInflate(FControl->GetClientBounds(), -2, -2, -2, -2);
        return;
    }
    const TvlFilterControlHitTestInfo& focused = FControl->FocusedInfo();
    TvlCustomRowViewInfo* row = focused.Row;
    if (row == nullptr)
        return;
    switch (focused.HitTest) {
    case fcpBoolOperator:
        if (row->IsGroup())
            FFocusRect = static_cast<TvlGroupViewInfo*>(row)->BoolOperatorRect;
        break;
    case fcpItem:
    case fcpOperator:
    case fcpValue:
        if (!row->IsGroup()) {
            auto* condition = static_cast<TvlConditionViewInfo*>(row);
            if (focused.HitTest == fcpItem)
                FFocusRect = condition->ItemRect;
            else if (focused.HitTest == fcpOperator)
                FFocusRect = condition->OperatorRect;
            else if (focused.ValueIndex >= 0 && focused.ValueIndex < condition->Values()->Count())
                FFocusRect = condition->Values()->Items(focused.ValueIndex)->ValueRect;
        }
        break;
    default:
        break;
    }
    // The empty rectangle must stay empty, as Paint takes that to mean no frame; inflating it
    // would produce a small one.
    if (!FFocusRect.IsEmpty())
        InflateRect(FFocusRect, 1, 1);
}

// Turns a point into a row, a part and, for a value, its index, using the rectangles of the last
// layout. Values that are not shown have empty rectangles and so are not found.
void TvlFilterControlViewInfo::GetHitTestInfo(TShiftState AShift, const TPoint& APoint,
                                              TvlFilterControlHitTestInfo& AHitInfo)
{
    AHitInfo = {};
    AHitInfo.Mouse = APoint;
    AHitInfo.Shift = AShift;
    // A point that hits no row still reports one, the focused row or else the root, so Row is set
    // in the result even when no part was hit.
    AHitInfo.Row = FControl->FocusedInfo().Row != nullptr ? FControl->FocusedInfo().Row : FControl->Root();
    if (!FControl->GetClientBounds().Contains(APoint))
        return;
    if (FAddConditionRect.Contains(APoint)) {
        AHitInfo.HitTest = fcpAddCondition;
        return;
    }
    // Starts at the top row, because rows scrolled away keep rectangles above the client area.
    // Rows do not overlap, so the search ends with the first that contains the point.
    for (int i = FControl->TopRow(); i < FControl->RowCount(); ++i) {
        TvlCustomRowViewInfo* row = FControl->Rows(i);
        if (!row->RowRect.Contains(APoint))
            continue;
        AHitInfo.Row = row;
        if (row->ButtonRect.Contains(APoint))
            AHitInfo.HitTest = fcpButton;
        else if (row->IsGroup()) {
            if (static_cast<TvlGroupViewInfo*>(row)->BoolOperatorRect.Contains(APoint))
                AHitInfo.HitTest = fcpBoolOperator;
        } else {
            auto* condition = static_cast<TvlConditionViewInfo*>(row);
            if (condition->ItemRect.Contains(APoint))
                AHitInfo.HitTest = fcpItem;
            else if (condition->OperatorRect.Contains(APoint))
                AHitInfo.HitTest = fcpOperator;
            else if (condition->Values()->AddButtonRect.Contains(APoint))
                AHitInfo.HitTest = fcpAddValue;
            else
                for (int v = 0; v < condition->Values()->Count(); ++v)
                    if (condition->Values()->Items(v)->ValueRect.Contains(APoint)) {
                        AHitInfo.HitTest = fcpValue;
                        AHitInfo.ValueIndex = v;
                        break;
                    }
        }
        return;
    }
}

// ---- painting -----------------------------------------------------------------------

TColor TvlFilterControlPainter::GetContentColor() const { return FControl->Color(); }

// Text is drawn without filling its background, on top of what is there. When disabled it is drawn
// twice, a light copy one pixel down and right and a dark one over it, for an engraved look.
void TvlFilterControlPainter::DrawText(int X, int Y, const String& AText, TFont* AFont)
{
    TvlCanvas* canvas = FControl->ViewInfo()->Canvas();
    canvas->Font()->Assign(AFont);
    canvas->Brush()->SetStyle(bsClear);
    if (!FControl->ViewInfo()->Enabled()) {
        canvas->Font()->SetColor(clBtnHighlight);
        canvas->Canvas()->TextOut(X + 1, Y + 1, AText);
        canvas->Font()->SetColor(clBtnShadow);
    }
    canvas->Canvas()->TextOut(X, Y, AText);
}

// The pattern depends on the sum of the absolute coordinates, not on where the rectangle starts,
// so lines drawn piece by piece in neighbouring rows join without a break.
void TvlFilterControlPainter::DrawDots(const TRect& R)
{
    TvlCanvas* canvas = FControl->ViewInfo()->Canvas();
    const TColor content = GetContentColor();
    for (int y = R.Top; y < R.Bottom; ++y)
        for (int x = R.Left; x < R.Right; ++x)
            canvas->FillRectByColor(Rect(x, y, x + 1, y + 1), ((x + y) & 1) == 0 ? cl3DDkShadow : content);
}

// Draws a row from the rectangles and states that calcRow stored and calculates no layout itself,
// so the layout must be up to date. The background goes first, then button, texts and values, and
// the level lines last.
void TvlFilterControlPainter::DrawRow(TvlCustomRowViewInfo* ARow)
{
    TvlFilterControlViewInfo* viewInfo = FControl->ViewInfo();
    TvlCanvas* canvas = viewInfo->Canvas();
    TvlLookAndFeelPainterClass painter = FControl->LookAndFeelPainter();
    canvas->FillRectByColor(ARow->RowRect, GetContentColor());
    canvas->SetFont(FControl->Font());
    painter->DrawButton(canvas, ARow->ButtonRect, ARow->ButtonText(), ARow->ButtonState);
    if (ARow->IsGroup()) {
        auto* group = static_cast<TvlGroupViewInfo*>(ARow);
        DrawText(group->CaptionRect.Left, group->CaptionRect.Top + 1, group->Caption(), FControl->Font());
        DrawText(group->BoolOperatorRect.Left + 1, group->BoolOperatorRect.Top + 1, group->BoolOperatorText(),
                 FControl->FontBoolOperator());
    } else {
        auto* condition = static_cast<TvlConditionViewInfo*>(ARow);
        DrawText(condition->ItemRect.Left + 1, condition->ItemRect.Top + 1, condition->ItemText(), FControl->FontItem());
        DrawText(condition->OperatorRect.Left + 1, condition->OperatorRect.Top + 1, condition->OperatorText(),
                 FControl->FontCondition());
        TvlValuesViewInfo* values = condition->Values();
        if (condition->HasDisplayValues()) {
            for (int i = 0; i < values->Count(); ++i) {
                const TvlValueInfo* value = values->Items(i);
                if (value->EditViewInfo)
                    value->EditViewInfo->Paint(canvas);
                if (i == 0)
                    continue;
                // The separator belongs in the gap that calcRow left after the previous value,
                // which is why it is placed from that value's right edge and skipped for the first
                // value.
                const TRect& previous = values->Items(i - 1)->ValueRect;
                if (condition->IsRange())
                    DrawText(previous.Right + 4, previous.Top + 1, res(vlFilterConsts::vlSFilterAndCaption),
                             FControl->FontCondition());
                else if (condition->IsList())
                    DrawText(previous.Right + 2, previous.Top + 1, String::fromLatin1(", "), FControl->FontValue());
            }
            if (condition->IsList() && values->Count() > 0) {
                const TRect& last = values->Items(values->Count() - 1)->ValueRect;
                DrawText(condition->OperatorRect.Right + 4, condition->OperatorRect.Top, String::fromLatin1("("),
                         FControl->FontValue());
                DrawText(last.Right + 3, last.Top + 1, String::fromLatin1(")"), FControl->FontValue());
                canvas->SetFont(FControl->Font());
                painter->DrawButton(canvas, values->AddButtonRect, String::fromLatin1("+"), values->AddButtonState);
            }
        }
    }
    if (!FControl->ShowLevelLines() || ARow->Level() == 0)
        return;
    const TRect& r = ARow->RowRect;
    const int b = ARow->ButtonRect.Width() / 2;
    const int m = viewInfo->RowHeight() / 2;
    // The line hangs from the middle of the parent's button, taken from this row's button width:
    // with a parent's button at 4 and a width of 21, x is 4 + 10 = 14.
    const int x = ARow->Parent()->ButtonRect.Left + b;
    DrawDots(Rect(x, r.Top, x + 1, r.Top + m));
    // The upper half of the line links the row to what is above it. The lower half is drawn only
    // if a sibling follows; on the last row the line ends at the branch to the button.
    if (!ARow->IsLast())
        DrawDots(Rect(x, r.Top + m, x + 1, r.Bottom));
    DrawDots(Rect(x, r.Top + m, ARow->ButtonRect.Left - 3, r.Top + m + 1));
    // An ancestor with siblings still to come has a line that must pass through this row at full
    // height. The loop ends at the root, which has no line of its own.
    for (TvlCustomRowViewInfo* ancestor = ARow->Parent(); ancestor->Parent() != nullptr; ancestor = ancestor->Parent())
        if (!ancestor->IsLast()) {
            const int ax = ancestor->Parent()->ButtonRect.Left + b;
            DrawDots(Rect(ax, r.Top, ax + 1, r.Bottom));
        }
}

// Beyond the hot state, this also gates the drawing of the focused value as selected in calcRow,
// so that a disabled or unlinked control shows no selection.
bool TvlCustomFilterControl::HotTrackActive() const
{
    return Enabled() && GetLinkIntf() != nullptr && (FHotTrackOnUnfocused || Focused());
}

void TvlCustomFilterControl::LayoutChanged() { FViewInfo->Calculate(); }

void TvlCustomFilterControl::Paint()
{
    // Calculated again for each painting, since focus and hot state can have changed without a
    // refresh and the bitmap must have the control's present size.
    LayoutChanged();
    TvlCanvas* canvas = FViewInfo->Canvas();
    const TRect client = GetClientBounds();
    // Only the rows in the part being repainted are drawn again.
    TRect clip = Canvas()->Canvas()->ClipRect();
    if (!IntersectRect(clip, clip, client))
        clip = {};
    canvas->FillRectByColor(client, FPainter->GetContentColor());
    for (int i = FTopRow; i < RowCount(); ++i) {
        TvlCustomRowViewInfo* row = Rows(i);
        TRect visible;
        if (IntersectRect(visible, row->RowRect, clip))
            FPainter->DrawRow(row);
        // Rows run from top to bottom, so once one starts below the client area the rest do too.
        if (row->RowRect.Top >= client.Bottom)
            break;
    }
    canvas->SetFont(Font());
    LookAndFeelPainter()->DrawButton(canvas, FViewInfo->AddConditionRect(), FViewInfo->AddConditionCaption(),
                                     FViewInfo->AddConditionButtonState());
    // The combo box or the active editor holds the input focus while it is in use over a part. The
    // control counts as focused then as well, which keeps the frame from vanishing.
    const bool focused = Focused() || (FComboBox && FComboBox->Focused()) ||
                         (FActiveEditor != nullptr && FActiveEditor->Focused());
    if (!FViewInfo->FocusRect().IsEmpty() && focused)
        canvas->DrawFocusRect(FViewInfo->FocusRect());
    LookAndFeelPainter()->DrawBorder(canvas, GetBounds());
    // Everything above went into the bitmap; copying it in a single step avoids flicker.
    Canvas()->Draw(0, 0, FViewInfo->Bitmap());
}
