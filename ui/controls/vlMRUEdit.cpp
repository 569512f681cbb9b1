/*
 * Keeps a combo box's item list in most-recently-used order and runs the second, ellipsis button
 * beside the drop-down arrow. The list lives in the properties object, which the editor reaches
 * through ActiveProperties(). Text enters the list when Enter is pressed, when an item is chosen
 * by the user, or just before a new display value replaces the old text. Each of these goes
 * through the editor's AddItem, which announces an unknown text and then lets the properties
 * reorder, insert and trim. The end of the code registers the published properties class and its
 * filter helper at startup and removes them at shutdown.
 */
#include "ui/controls/vlMRUEdit.h"

#include "platform/rtl/Startup.h"
#include "ui/editors/vlEditConsts.h"
#include "ui/editors/vlEditScopes.h"
#include "ui/editors/vlTextEditPublished.h"

namespace {

// Positions in the properties' Buttons() collection. They differ from positions among the visible
// buttons as soon as a button is hidden, so compare them with a button's Index and not with a
// visible index.
constexpr int dropDownButton = 0;
constexpr int ellipsisButton = 1;

// The plain look of a button that shows no glyph.
TvlEditButtonKind plainKind(int AIndex) { return AIndex == ellipsisButton ? bkEllipsis : bkDown; }

}  // namespace

// ---- properties -----------------------------------------------------------------------

TvlCustomMRUEditProperties::TvlCustomMRUEditProperties(TPersistent* AOwner) : TvlCustomComboBoxProperties(AOwner)
{
    // The base class supplies the button at index 0, so the one added here lands at index 1, which
    // is what ellipsisButton relies on. The glyph index set next agrees with FShowEllipsis
    // starting as true.
    Buttons()->Add();
    SetGlyphButtonIndex(ellipsisButton);
    TvlEditButton* ellipsis = Buttons()->Items(ellipsisButton);
    ellipsis->SetKind(bkEllipsis);
    ellipsis->SetDefault(true);
    SetDropDownListStyle(lsEditList);
    SetExactLookupMatch(true);
}

// The value is clamped before it is compared, so -5 on an unlimited list counts as 0 and changes
// nothing. Trimming comes before Changed(), so listeners already see the shortened list.
void TvlCustomMRUEditProperties::SetMaxItemCount(int Value)
{
    Value = std::max(0, Value);
    if (Value == FMaxItemCount)
        return;
    FMaxItemCount = Value;
    TrimItems();
    Changed();
}

void TvlCustomMRUEditProperties::SetShowEllipsis(bool Value)
{
    if (Value == FShowEllipsis)
        return;
    // Visibility, glyph index and button kind all change below. The scope groups them into one
    // update, so the half-switched state between these steps is not acted on.
    const TvlEditUpdateScope<TvlCustomMRUEditProperties> update(this);
    FShowEllipsis = Value;
    Buttons()->Items(ellipsisButton)->SetVisible(Value);
    SetGlyphButtonIndex(Value ? ellipsisButton : dropDownButton);
    // The button the glyph left shows its own look again (moving a glyph
    // leaves a plain drop-down arrow, which is wrong for the ellipsis).
    TvlEditButton* left = Buttons()->Items(Value ? dropDownButton : ellipsisButton);
    // With Value false, for example, the glyph moves to button 0 and the button left behind is 1,
    // whose plain kind is bkEllipsis. The kind is set only when it differs, which spares a
    // needless change.
    if (left->Kind() != plainKind(left->Index()))
        left->SetKind(plainKind(left->Index()));
    Changed();
}

// Works from the end, where the oldest entries are. With a limit of 3 and the list D, A, B, C, the
// last index is 3: the handler is told 3 while C is still there to be read, then C is deleted. If
// the handler deleted C itself, the count is 3, the test 3 < 3 fails and B is spared.
void TvlCustomMRUEditProperties::TrimItems()
{
    if (FMaxItemCount <= 0)
        return;
    TStringList* items = LookupItems();
    while (items->Count() > FMaxItemCount) {
        const int last = items->Count() - 1;
        if (OnDeleteLookupItem)
            OnDeleteLookupItem(this, last);
        // A handler may have shortened the list itself.
        if (last < items->Count())
            items->Delete(last);
    }
}

void TvlCustomMRUEditProperties::DoNewLookupDisplayText(const String& AText)
{
    if (OnNewLookupDisplayText)
        OnNewLookupDisplayText(this, AText);
}

// Empty text never enters the list, and text already on top leaves it untouched. Pass ANotify as
// false when the caller has announced the new text itself, as TvlCustomMRUEdit::AddItem does;
// otherwise the event would fire twice.
void TvlCustomMRUEditProperties::AddItem(const String& AText, bool ANotify)
{
    if (AText.isEmpty())
        return;
    TStringList* items = LookupItems();
    const int index = items->IndexOf(AText);
    if (index == 0)
        return;
    if (index < 0) {
        if (ANotify)
            DoNewLookupDisplayText(AText);
        // Inserting at 0 before trimming lets the list exceed its limit by one for a moment, and
        // the trim then drops the oldest entry instead of the new one. Moving an entry, as below,
        // keeps the count, so no trim is needed there.
        items->Insert(0, AText);
        TrimItems();
    } else {
        items->Move(index, 0);
    }
}

// A source of another kind is left wholly to the base class. For one of this kind the own settings
// and the two events follow the base's part, all within one update scope. The setters are used
// rather than the fields so that trimming and button changes happen here too.
void TvlCustomMRUEditProperties::Assign(const TPersistent* Source)
{
    const auto* source = dynamic_cast<const TvlCustomMRUEditProperties*>(Source);
    if (source == nullptr) {
        TvlCustomComboBoxProperties::Assign(Source);
        return;
    }
    const TvlEditUpdateScope<TvlCustomMRUEditProperties> update(this);
    TvlCustomComboBoxProperties::Assign(Source);
    SetMaxItemCount(source->FMaxItemCount);
    SetShowEllipsis(source->FShowEllipsis);
    OnButtonClick = source->OnButtonClick;
    OnDeleteLookupItem = source->OnDeleteLookupItem;
}

// The list flows from this object into AProperties. Properties of another kind fail the cast and
// are left as they are.
void TvlCustomMRUEditProperties::Update(TvlCustomEditProperties* AProperties)
{
    if (auto* other = dynamic_cast<TvlCustomMRUEditProperties*>(AProperties))
        other->LookupItems()->Assign(LookupItems());
}

TvlCustomEditClass TvlCustomMRUEditProperties::GetContainerClass() const
{
    return [](TComponent* AOwner, bool AIsInplace) -> TvlCustomEdit* {
        return TvlCustomEdit::CreateInplace<TvlMRUEdit>(AOwner, AIsInplace);
    };
}

std::unique_ptr<TvlCustomEditProperties> TvlCustomMRUEditProperties::NewInstance(TPersistent* AOwner) const
{
    return std::make_unique<TvlCustomMRUEditProperties>(AOwner);
}

const TClassInfo* TvlCustomMRUEditProperties::ClassInfo() const { return &StaticClassInfo(); }

const TClassInfo& TvlCustomMRUEditProperties::StaticClassInfo()
{
    static const TClassInfo info = TClassInfoBuilder<TvlCustomMRUEditProperties>(
                                       "TvlCustomMRUEditProperties", &TvlCustomComboBoxProperties::StaticClassInfo())
                                       .Build();
    return info;
}

namespace {
constexpr const char* listStyleNames[] = {"lsEditFixedList", "lsEditList", "lsFixedList"};
constexpr TEnumInfo listStyleInfo{"TvlEditDropDownListStyle", listStyleNames};
constexpr const char* alignmentNames[] = {"taLeftJustify", "taRightJustify", "taCenter"};
constexpr TEnumInfo alignmentInfo{"TAlignment", alignmentNames};
constexpr const char* maskKindNames[] = {"emkStandard", "emkRegExpr", "emkRegExprEx"};
constexpr TEnumInfo maskKindInfo{"TvlEditMaskKind", maskKindNames};
}  // namespace

const TClassInfo* TvlMRUEditProperties::ClassInfo() const { return &StaticClassInfo(); }

const TClassInfo& TvlMRUEditProperties::StaticClassInfo()
{
    using P = TvlMRUEditProperties;
    using namespace vlTextEditPublished;
    // Built once, on the first call, and then kept at a fixed address, which the unit below uses
    // as the key for registering and unregistering. A Stored() test belongs to the property right
    // before it. The defaults given here must match what a fresh object holds: lsEditList comes
    // from the constructor, the 0 of MaxItemCount and the true of ShowEllipsis from the field
    // initialisers.
    static const TClassInfo info =
        TClassInfoBuilder<P>("TvlMRUEditProperties", &TvlCustomMRUEditProperties::StaticClassInfo())
            .Object("Alignment", &P::Alignment, &P::SetAlignment)
            .Stored([](const P& p) { return p.IsAlignmentStored(); })
            .Object("AssignedValues", &P::AssignedValues, &P::SetAssignedValues)
            .Bool("AutoSelect", &P::AutoSelect, &P::SetAutoSelect, true)
            .Bool("BeepOnError", &P::BeepOnError, &P::SetBeepOnError, false)
            .Object("ButtonGlyph", &P::ButtonGlyph, &P::SetButtonGlyph)
            .Bool("CaseInsensitive", &P::CaseInsensitive, &P::SetCaseInsensitive, true)
            .Enum("CharCase", charCaseInfo, &P::CharCase, &P::SetCharCase, ecNormal)
            .Int("ClearKey", &P::ClearKey, &P::SetClearKey, TShortCut(0))
            .Int("ClickKey", &P::ClickKey, &P::SetClickKey, TShortCut(scCtrl | 13))
            .Bool("DropDownAutoWidth", &P::DropDownAutoWidth, &P::SetDropDownAutoWidth, true)
            .Enum("DropDownListStyle", listStyleInfo, &P::DropDownListStyle, &P::SetDropDownListStyle, lsEditList)
            .Int("DropDownRows", &P::DropDownRows, &P::SetDropDownRows, 8)
            .Bool("DropDownSizeable", &P::DropDownSizeable, &P::SetDropDownSizeable, false)
            .Int("DropDownWidth", &P::DropDownWidth, &P::SetDropDownWidth, 0)
            .Bool("HideSelection", &P::HideSelection, &P::SetHideSelection, true)
            .Bool("IgnoreMaskBlank", &P::IgnoreMaskBlank, &P::SetIgnoreMaskBlank, false)
            .Enum("ImeMode", imeModeInfo, &P::ImeMode, &P::SetImeMode, imDontCare)
            .Str("ImeName", &P::ImeName, &P::SetImeName)
            .Bool("ImmediateDropDown", &P::ImmediateDropDown, &P::SetImmediateDropDown, true)
            .Bool("ImmediatePost", &P::ImmediatePost, &P::SetImmediatePost, false)
            .Bool("ImmediateUpdateText", &P::ImmediateUpdateText, &P::SetImmediateUpdateText, false)
            .Int("ItemHeight", &P::ItemHeight, &P::SetItemHeight, 0)
            .Object("LookupItems", &P::LookupItems, &P::SetLookupItems)
            .Enum("MaskKind", maskKindInfo, &P::MaskKind, &P::SetMaskKind, emkStandard)
            .Str("EditMask", &P::StoredEditMask, &P::SetEditMask)
            .Int("MaxItemCount", &P::MaxItemCount, &P::SetMaxItemCount, 0)
            .Int("MaxLength", &P::MaxLength, &P::SetMaxLength)
            .Stored([](const P& p) { return p.IsMaxLengthStored(); })
            .Bool("OEMConvert", &P::OEMConvert, &P::SetOEMConvert, false)
            .Enum("PopupAlignment", alignmentInfo, &P::PopupAlignment, &P::SetPopupAlignment, taLeftJustify)
            .Bool("PostPopupValueOnTab", &P::PostPopupValueOnTab, &P::SetPostPopupValueOnTab, false)
            .Bool("ReadOnly", &P::ReadOnly, &P::SetReadOnly)
            .Stored([](const P& p) { return p.IsReadOnlyStored(); })
            .Bool("Revertable", &P::Revertable, &P::SetRevertable, false)
            .Bool("ShowEllipsis", &P::ShowEllipsis, &P::SetShowEllipsis, true)
            .Bool("UseLeftAlignmentOnEditing", &P::UseLeftAlignmentOnEditing, &P::SetUseLeftAlignmentOnEditing)
            .Stored([](const P& p) { return p.IsUseLeftAlignmentOnEditingStored(); })
            .Bool("ValidateOnEnter", &P::ValidateOnEnter, &P::SetValidateOnEnter, true)
            .Build();
    return info;
}

std::unique_ptr<TvlCustomEditProperties> TvlMRUEditProperties::NewInstance(TPersistent* AOwner) const
{
    return std::make_unique<TvlMRUEditProperties>(AOwner);
}

// ---- the editor ---------------------------------------------------------------------------

TvlCustomMRUEdit::TvlCustomMRUEdit(TComponent* AOwner, bool AIsInplace)
    : TvlCustomMRUEdit(AOwner, AIsInplace, TDeferInitialize{})
{
    // Runs in the body of the outermost constructor, after the deferring one has built the bases.
    // Virtual calls made during construction reach no further than the class being constructed, so
    // an earlier Initialize() would miss this class's CreateProperties().
    Initialize();
}

TvlCustomMRUEdit::TvlCustomMRUEdit(TComponent* AOwner, bool AIsInplace, TDeferInitialize)
    : TvlCustomComboBox(AOwner, AIsInplace, TDeferInitialize{})
{
}

std::unique_ptr<TvlCustomEditProperties> TvlCustomMRUEdit::CreateProperties()
{
    return std::make_unique<TvlCustomMRUEditProperties>(this);
}

// The list is searched before the properties' AddItem changes it, because afterwards the text
// would always be found. The event goes out through the editor, hence the false passed on.
void TvlCustomMRUEdit::AddItem(const String& AText)
{
    if (AText.isEmpty())
        return;
    TvlCustomMRUEditProperties* properties = ActiveProperties();
    if (properties->LookupItems()->IndexOf(AText) < 0)
        DoOnNewLookupDisplayText(AText);
    properties->AddItem(AText, false);
}

// The outgoing text is recorded first; once the base has run, Text() would no longer give it.
void TvlCustomMRUEdit::SetDisplayValue(const Variant& V)
{
    AddItem(Text());
    TvlCustomComboBox::SetDisplayValue(V);
}

void TvlCustomMRUEdit::DblClick()
{
    // Holds the flag for the length of the base call, in which HandleSelectItem may run, and puts
    // it back on leaving, also when an exception passes through.
    const TvlEditRestore<bool> cycling(FCycling, true);
    TvlCustomComboBox::DblClick();
}

// The base goes first so that Text() is the chosen item. DoEditing() stands last in the condition
// on purpose: it may start editing, so it is not asked while the user merely navigates or cycles.
void TvlCustomMRUEdit::HandleSelectItem(TObject* Sender)
{
    TvlCustomComboBox::HandleSelectItem(Sender);
    if (!FNavigating && !FCycling && DoEditing())
        AddItem(Text());
}

// Enter commits the typed text, but not with Alt held and not while the open list has a selected
// row, since the choice is then that row and HandleSelectItem deals with it. The text is added
// before the base call because the key is passed by reference and the base may act on it or clear
// it.
void TvlCustomMRUEdit::DoEditKeyDown(uint16_t& Key, TShiftState Shift)
{
    if (Key == VK_RETURN && !Shift.Contains(ssAlt)) {
        const TvlComboBoxListBox* list = HasPopupWindow() ? ListBox() : nullptr;
        if (list == nullptr || list->ItemIndex() < 0)
            AddItem(Text());
    }
    TvlCustomComboBox::DoEditKeyDown(Key, Shift);
}

// Translates a visible position into a collection index through the view info. With the drop-down
// button hidden, visible position 0 can carry Index 1 and still be the ellipsis. The editor's own
// handler is called first, then the one on the repository item's properties, if there is one.
void TvlCustomMRUEdit::DoButtonClick(int AButtonVisibleIndex)
{
    const TvlCustomEditViewInfo* vi = EditViewInfo();
    if (AButtonVisibleIndex < 0 || size_t(AButtonVisibleIndex) >= vi->ButtonsInfo.size()
        || vi->ButtonsInfo[size_t(AButtonVisibleIndex)]->Index != ellipsisButton)
        return;
    if (Properties()->OnButtonClick)
        Properties()->OnButtonClick(this);
    if (RepositoryItem() != nullptr)
        if (const auto* p = dynamic_cast<const TvlCustomMRUEditProperties*>(RepositoryItem()->Properties());
            p != nullptr && p->OnButtonClick)
            p->OnButtonClick(this);
}

// Settles the look of the button that carries the glyph before the base handles the change. A
// glyph with content gives bkGlyph; a missing or empty one gives the button's plain kind.
void TvlCustomMRUEdit::PropertiesChanged(TObject* Sender)
{
    TvlCustomMRUEditProperties* properties = ActiveProperties();
    const int index = properties->ShowEllipsis() ? ellipsisButton : dropDownButton;
    if (index < properties->Buttons()->Count()) {
        TvlEditButton* button = properties->Buttons()->Items(index);
        const TBitmap* glyph = button->GlyphIfAny();
        const TvlEditButtonKind kind = glyph != nullptr && !glyph->Empty() ? bkGlyph : plainKind(index);
        if (button->Kind() != kind) {
            // The kind is part of this very change.
            properties->BeginUpdate();
            button->SetKind(kind);
            properties->EndUpdate(false);
        }
    }
    TvlCustomComboBox::PropertiesChanged(Sender);
}

TvlMRUEdit::TvlMRUEdit(TComponent* AOwner, bool AIsInplace) : TvlMRUEdit(AOwner, AIsInplace, TDeferInitialize{})
{
    // The same deferred scheme as in the base editor: called here, Initialize() can reach this
    // class's CreateProperties() and so gets the published properties class.
    Initialize();
}

TvlMRUEdit::TvlMRUEdit(TComponent* AOwner, bool AIsInplace, TDeferInitialize)
    : TvlCustomMRUEdit(AOwner, AIsInplace, TDeferInitialize{})
{
}

std::unique_ptr<TvlCustomEditProperties> TvlMRUEdit::CreateProperties()
{
    return std::make_unique<TvlMRUEditProperties>(this);
}

// ---- unit ---------------------------------------------------------------------------------

void AddvlMRUEditUnit(TStartupList& AList)
{
    AList.Add(
        QStringLiteral("vlMRUEdit"),
        [] {
            RegisterEditProperties(&TvlMRUEditProperties::StaticClassInfo(),
                                   GetResourceString(vlEditConsts::svlSEditRepositoryMRUItem),
                                   [](TPersistent* AOwner) { return std::make_unique<TvlMRUEditProperties>(AOwner); });
            GetFilterEditsController()->Register(&TvlMRUEditProperties::StaticClassInfo(),
                                                 TvlFilterTextEditHelper::Instance());
        },
        [] {
            // Undoes the startup steps in reverse order, so the filter controller lets go of the
            // class before its registration as edit properties ends.
            GetFilterEditsController()->Unregister(&TvlMRUEditProperties::StaticClassInfo(),
                                                   TvlFilterTextEditHelper::Instance());
            UnregisterEditProperties(&TvlMRUEditProperties::StaticClassInfo());
        });
}
