/*
 * Runs a modal dialog that edits the filter conditions of a single item: one condition, or two
 * joined by AND or OR. Operators travel as small integers stored in the combo box entries, while
 * values go through a helper found for the edit properties' class. The controls must be filled
 * before the current criteria are loaded into them, and pressing OK reads the editors into the
 * value fields while the form is closing, which is what the later rewrite of the criteria relies
 * on. A separate check tells whether a whole criteria tree keeps to the shape this dialog can
 * produce.
 */
#include "ui/controls/vlFilterDialog.h"

#include <algorithm>
#include <vector>

#include "ui/controls/vlFilterControlDialog.h"
#include "ui/data/vlFilterConsts.h"
#include "ui/data/vlFilterControlStrs.h"
#include "ui/editors/vlTextEdit.h"
#include "ui/foundation/vlControlsFormScale.h"

namespace {

String res(const TResStringRec& ARec) { return GetResourceString(ARec); }

// Both combo boxes share the left edge and width and differ in name, top and tab order. The list
// style is fixed because the operator is later found by the index of the chosen entry, so free
// text would have no operator behind it.
TvlComboBox* makeCombo(TCustomForm* AForm, const char* AName, int ATop, int ATabOrder)
{
    TvlComboBox* combo = TvlCustomEdit::Create<TvlComboBox>(AForm);
    combo->SetName(String::fromLatin1(AName));
    combo->SetParent(AForm);
    combo->SetBounds(8, ATop, 193, 21);
    combo->SetTabOrder(ATabOrder);
    combo->Properties()->SetDropDownListStyle(lsFixedList);
    return combo;
}

// A range test, so it depends on the declaration order of the enum: a kind inserted between
// foEqual and foNotLike would count as simple too.
bool isSimpleKind(TvlFilterOperatorKind AKind) { return AKind >= foEqual && AKind <= foNotLike; }

bool isLikeOperator(TvlFilterControlOperator AOperator) { return AOperator == 7 || AOperator == 8; }

}  // namespace

// Returns true when the tree holds something the dialog could not have written. The simple shape
// is an AND root whose entries are either one condition or a group of exactly two conditions on
// the same item, with each item appearing once. An empty AND root is simple.
bool IsComplexFilter(TvlFilterCriteria* ACriteria)
{
    TvlFilterCriteriaItemList* root = ACriteria->Root();
    if (root->BoolOperator() != fboAnd)
        return true;
    // Item links of the entries accepted so far. The search is linear, so the cost grows with the
    // square of the number of entries.
    std::vector<TObject*> met;
    auto seen = [&](TObject* AItem) { return std::find(met.begin(), met.end(), AItem) != met.end(); };
    for (int i = 0; i < root->GetCount(); ++i) {
        TvlCustomFilterCriteriaItem* entry = root->GetItem(i);
        TObject* item = nullptr;
        if (!entry->IsGroup()) {
            auto* condition = static_cast<TvlFilterCriteriaItem*>(entry);
            if (!isSimpleKind(condition->OperatorKind()))
                return true;
            item = condition->GetItemLink();
        } else {
            auto* group = static_cast<TvlFilterCriteriaItemList*>(entry);
            // A group stands for the two rows of the dialog, so one or three conditions do not
            // fit, nor does a join other than AND or OR.
            if (group->GetCount() != 2 || (group->BoolOperator() != fboAnd && group->BoolOperator() != fboOr))
                return true;
            TvlCustomFilterCriteriaItem* a = group->GetItem(0);
            TvlCustomFilterCriteriaItem* b = group->GetItem(1);
            if (a->IsGroup() || b->IsGroup())
                return true;
            auto* first = static_cast<TvlFilterCriteriaItem*>(a);
            auto* second = static_cast<TvlFilterCriteriaItem*>(b);
            // Both halves must concern the same item, because the dialog edits two conditions of
            // one item and never mixes items in a group.
            if (!isSimpleKind(first->OperatorKind()) || !isSimpleKind(second->OperatorKind()) ||
                first->GetItemLink() != second->GetItemLink())
                return true;
            item = first->GetItemLink();
        }
        // A second entry for the same item makes the filter complex. With "A > 5" and "A < 10" as
        // two separate root entries, the second finds A already in the list and the result is
        // true; the same pair inside one AND group is a single entry and passes.
        if (seen(item))
            return true;
        met.push_back(item);
    }
    return false;
}

// AProperties must not be null, since its class is used right here to find the helper. The
// captions and tab orders set below are provisional: InitControls replaces most of them, and it
// also creates the value editors, because they depend on the helper.
TvlFilterDialog::TvlFilterDialog(TComponent* AOwner, TvlFilterCriteria* ACriteria, TObject* AItem,
                                 TvlCustomEditProperties* AProperties, TvlValueTypeClass AValueType)
    : TForm(AOwner), FCriteria(ACriteria), FItem(AItem), FProperties(AProperties), FValueType(AValueType),
      FHelper(GetFilterEditsController()->FindHelper(AProperties->ClassInfo()))
{
    SetName(QStringLiteral("vlFilterDialog"));
    SetBorderStyle(bsDialog);
    SetBorderIcons(TBorderIcons{biSystemMenu});
    SetPosition(poScreenCenter);
    SetColor(clBtnFace);
    SetClientWidth(414);
    SetClientHeight(206);
    SetCaption(res(vlFilterControlStrs::vlSFilterDialogCaption));

    lblTitle = MakeDialogControl<TLabel>(this, this, "lblTitle", 8, 8, 100, 13);
    lblColumnCaption = MakeDialogControl<TLabel>(this, this, "lblColumnCaption", 8, 27, 100, 13);
    bvlLine = MakeDialogControl<TBevel>(this, this, "bvlLine", 8, 34, 396, 4);
    bvlLine->SetShape(bsTopLine);
    cbOperator1 = makeCombo(this, "cbOperator1", 46, 0);
    lblEdit1PlaceHolder = MakeDialogControl<TLabel>(this, this, "lblEdit1PlaceHolder", 208, 46, 193, 21);
    lblEdit1PlaceHolder->SetVisible(false);
    rbAnd = MakeDialogControl<TvlRadioButton>(this, this, "rbAnd", 56, 74, 60, 17);
    rbAnd->SetCaption(QStringLiteral("&And"));
    rbAnd->SetChecked(true);
    rbAnd->SetTag(1);
    rbOr = MakeDialogControl<TvlRadioButton>(this, this, "rbOr", 120, 74, 60, 17);
    rbOr->SetCaption(QStringLiteral("&Or"));
    rbOr->SetTag(1);
    cbOperator2 = makeCombo(this, "cbOperator2", 96, 3);
    lblEdit2PlaceHolder = MakeDialogControl<TLabel>(this, this, "lblEdit2PlaceHolder", 208, 96, 193, 21);
    lblEdit2PlaceHolder->SetVisible(false);
    lblSingle = MakeDialogControl<TLabel>(this, this, "lblSingle", 8, 134, 300, 13);
    lblSeries = MakeDialogControl<TLabel>(this, this, "lblSeries", 8, 153, 300, 13);
    btnOK = MakeDialogControl<TvlButton>(this, this, "btnOK", 248, 176, 75, 23);
    btnOK->SetDefault(true);
    btnOK->SetModalResult(mrOk);
    btnCancel = MakeDialogControl<TvlButton>(this, this, "btnCancel", 330, 176, 75, 23);
    btnCancel->SetCancel(true);
    btnCancel->SetModalResult(mrCancel);
    rbAnd->SetTabOrder(1);
    rbOr->SetTabOrder(2);
    btnOK->SetTabOrder(4);
    btnCancel->SetTabOrder(5);
    SetActiveControl(cbOperator1);

    // The handlers are attached after all controls exist, as they reach both combo boxes and the
    // wildcard labels.
    cbOperator1->Properties()->OnChange = TNotifyEvent(this, &TvlFilterDialog::cbOperator1Click);
    cbOperator2->Properties()->OnChange = TNotifyEvent(this, &TvlFilterDialog::cbOperator2PropertiesChange);
    OnCloseQuery = TCloseQueryEvent(this, &TvlFilterDialog::FormCloseQuery);
}

TvlFilterDialog::~TvlFilterDialog()
{
    // The editors are held by this object and have the form as parent, so they are released while
    // the form is still intact.
    FEdit1.reset();
    FEdit2.reset();
}

// Maps an editor to the combo box of its row. A null editor yields the first combo box, so the
// null test keeps a missing second editor from matching a null argument.
TvlComboBox* TvlFilterDialog::GetOperatorComboBox(TvlCustomEdit* AEdit) const
{
    return AEdit != nullptr && AEdit == FEdit2.get() ? cbOperator2 : cbOperator1;
}

void TvlFilterDialog::GetSupportedOperators(TvlFilterControlOperators& AOperators) const
{
    // The result is a bit mask with one bit per operator number. Without a helper it is empty, and
    // the two like operators, 7 and 8, are masked out when the criteria do not support them.
    AOperators = FHelper != nullptr ? FHelper->SupportedOperators(FProperties, FValueType, false) : 0;
    if (!FCriteria->SupportsLike)
        AOperators &= ~(FilterControlOperatorBit(7) | FilterControlOperatorBit(8));
}

// Call once, before InitValues: entries are appended to the combo boxes without clearing them, and
// the editors that InitValues fills are created here.
void TvlFilterDialog::InitControls(const String& AItemCaption)
{
    lblTitle->SetCaption(res(vlFilterControlStrs::vlSFilterDialogRows));
    lblColumnCaption->SetCaption(AItemCaption + u' ');
    lblColumnCaption->SetAutoSize(true);
    // The line runs from the caption's end to where it ended before.
    const int right = bvlLine->Left() + bvlLine->Width();
    // The label's width is read after its caption and auto size are set. With the initial line
    // from 8 to 404 and a caption ending at 108, the line becomes 296 wide; a caption reaching
    // past 404 gives width 0 instead of a negative one.
    const int left = lblColumnCaption->Left() + lblColumnCaption->Width();
    bvlLine->SetBounds(left, bvlLine->Top(), std::max(0, right - left), bvlLine->Height());
    rbAnd->SetCaption(res(vlFilterControlStrs::vlSFilterDialogOperationAnd));
    rbOr->SetCaption(res(vlFilterControlStrs::vlSFilterDialogOperationOr));
    const String use = res(vlFilterControlStrs::vlSFilterDialogUse);
    lblSingle->SetCaption(use + u' ' + FCriteria->UnderscoreWildcard() + u' ' +
                          res(vlFilterControlStrs::vlSFilterDialogSingleCharacter));
    lblSeries->SetCaption(use + u' ' + FCriteria->PercentWildcard() + u' ' +
                          res(vlFilterControlStrs::vlSFilterDialogCharactersSeries));
    btnOK->SetCaption(res(vlFilterControlStrs::vlSFilterControlDialogActionOkCaption));
    btnCancel->SetCaption(res(vlFilterControlStrs::vlSFilterControlDialogActionCancelCaption));

    TvlFilterControlOperators operators = 0;
    GetSupportedOperators(operators);
    TStringList* items1 = cbOperator1->Properties()->Items();
    TStringList* items2 = cbOperator2->Properties()->Items();
    // The blank first entry exists in the second list alone. Its null object reads back as
    // operator 0, which means that there is no second condition.
    items2->AddObject(String(), nullptr);
    for (TvlFilterControlOperator op = 1; op <= vlFilterControlOperatorMax; ++op)
        if (operators & FilterControlOperatorBit(op)) {
            // The object slot carries the operator number itself, not a pointer to an object, so
            // it must never be dereferenced or freed.
            items1->AddObject(GetFilterControlOperatorText(op), reinterpret_cast<TObject*>(intptr_t(op)));
            items2->AddObject(GetFilterControlOperatorText(op), reinterpret_cast<TObject*>(intptr_t(op)));
        }
    cbOperator1->Properties()->SetDropDownRows(std::max(1, items1->Count()));
    cbOperator2->Properties()->SetDropDownRows(std::max(1, items2->Count()));

    // Without a helper there are no editors to place, and the tab orders from the constructor stay
    // in force.
    if (FHelper == nullptr)
        return;
    FEdit1 = FHelper->GetFilterEdit(FProperties);
    FEdit2 = FHelper->GetFilterEdit(FProperties);
    const std::pair<TvlCustomEdit*, TLabel*> places[] = {{FEdit1.get(), lblEdit1PlaceHolder},
                                                          {FEdit2.get(), lblEdit2PlaceHolder}};
    for (const auto& [edit, place] : places)
        if (edit != nullptr) {
            // The hidden placeholder labels serve as the layout for the editors, which take over
            // their bounds.
            edit->SetBounds(place->Left(), place->Top(), place->Width(), place->Height());
            edit->SetParent(this);
        }
    // Tab order: each editor right after its combo box, AND/OR after the first.
    if (FEdit1)
        FEdit1->SetTabOrder(1);
    rbAnd->SetTabOrder(2);
    rbOr->SetTabOrder(3);
    cbOperator2->SetTabOrder(4);
    if (FEdit2)
        FEdit2->SetTabOrder(5);
    btnOK->SetTabOrder(6);
    btnCancel->SetTabOrder(7);
}

// Returns 0 when nothing is selected or the entry is the blank one, so callers can treat both as
// "no condition".
TvlFilterControlOperator TvlFilterDialog::selectedOperator(TvlComboBox* ACombo) const
{
    const int index = ACombo->ItemIndex();
    TStringList* items = ACombo->Properties()->Items();
    if (index < 0 || index >= items->Count())
        return 0;
    return TvlFilterControlOperator(reinterpret_cast<intptr_t>(items->Objects(index)));
}

// Searches by stored number because list positions depend on which operators are supported. If the
// operator is not in the list, the current selection stays, so a default set beforehand survives.
void TvlFilterDialog::selectOperator(TvlComboBox* ACombo, TvlFilterControlOperator AOperator)
{
    TStringList* items = ACombo->Properties()->Items();
    for (int i = 0; i < items->Count(); ++i)
        if (reinterpret_cast<intptr_t>(items->Objects(i)) == intptr_t(AOperator)) {
            ACombo->SetItemIndex(i);
            return;
        }
}

// First picks defaults, then overrides them from the condition already present for the item.
// Requires the lists and editors built by InitControls.
void TvlFilterDialog::InitValues()
{
    TvlFilterControlOperators operators = 0;
    GetSupportedOperators(operators);
    const bool stringType = FValueType != nullptr && FValueType->IsStringType();
    // String values start with operator 7 when it is supported, others with operator 1, and
    // failing both the first entry of the list is taken.
    if ((operators & FilterControlOperatorBit(7)) && stringType)
        selectOperator(cbOperator1, 7);
    else if (operators & FilterControlOperatorBit(1))
        selectOperator(cbOperator1, 1);
    else
        cbOperator1->SetItemIndex(0);
    cbOperator2->SetItemIndex(0);

    if (TvlFilterCriteriaItem* first = FCriteria->FindItemByItemLink(FItem)) {
        // The kind alone cannot tell "is blank" from "equals", as addCondition stores both with
        // the same kind, so whether the value is blank is passed along.
        selectOperator(cbOperator1, KindToFilterControlOperator(first->OperatorKind(), first->ValueIsBlank(first->Value())));
        if (FHelper != nullptr && FEdit1)
            FHelper->WriteFilterValue(FEdit1.get(), FProperties, first->Value());
        TvlFilterCriteriaItemList* group = first->Parent();
        // A condition directly under the root stands alone. Inside a group of two or more, the
        // entry at index 1 supplies the second row, which presumes that the condition found above
        // is the one at index 0.
        if (group != FCriteria->Root() && group->GetCount() > 1) {
            rbAnd->SetChecked(group->BoolOperator() == fboAnd);
            rbOr->SetChecked(group->BoolOperator() != fboAnd);
            if (!group->GetItem(1)->IsGroup()) {
                auto* second = static_cast<TvlFilterCriteriaItem*>(group->GetItem(1));
                selectOperator(cbOperator2,
                               KindToFilterControlOperator(second->OperatorKind(), second->ValueIsBlank(second->Value())));
                if (FHelper != nullptr && FEdit2)
                    FHelper->WriteFilterValue(FEdit2.get(), FProperties, second->Value());
            }
        }
    }
    // Needed after the selections are final, so that the labels and accepted characters match the
    // loaded operators.
    updateWildcards();
}

// Each editor follows the operator of its own row, while the two hint labels appear as soon as
// either row uses a like operator.
void TvlFilterDialog::updateWildcards()
{
    bool like = false;
    for (TvlCustomEdit* edit : {FEdit1.get(), FEdit2.get()}) {
        const bool selected = isLikeOperator(selectedOperator(GetOperatorComboBox(edit)));
        like = like || selected;
        auto* text = dynamic_cast<TvlCustomTextEdit*>(edit);
        // Editors that are missing or not text based have no character set to adjust, yet their
        // row's operator has already counted for the labels.
        if (text == nullptr)
            continue;
        TvlCharSet chars = text->ActiveProperties()->ExtraValidChars();
        for (const QChar wildcard : {FCriteria->PercentWildcard(), FCriteria->UnderscoreWildcard()})
            if (wildcard.unicode() < 256)
                chars.set(wildcard.unicode(), selected);
        text->ActiveProperties()->SetExtraValidChars(chars);
    }
    lblSingle->SetVisible(like);
    lblSeries->SetVisible(like);
}

void TvlFilterDialog::cbOperator1Click(TObject*) { updateWildcards(); }

void TvlFilterDialog::cbOperator2PropertiesChange(TObject*) { updateWildcards(); }

// Must run after InitControls, otherwise the editors do not exist yet and are passed over.
void TvlFilterDialog::SetLookAndFeel(const TvlLookAndFeel* ALookAndFeel)
{
    for (TvlComboBox* combo : {cbOperator1, cbOperator2})
        combo->Style()->LookAndFeel()->Assign(ALookAndFeel);
    for (TvlCustomEdit* edit : {FEdit1.get(), FEdit2.get()})
        if (edit != nullptr)
            edit->Style()->LookAndFeel()->Assign(ALookAndFeel);
    for (TvlRadioButton* radio : {rbAnd, rbOr})
        radio->SetLookAndFeel(ALookAndFeel);
    for (TvlButton* button : {btnOK, btnCancel})
        button->SetLookAndFeel(ALookAndFeel);
}

void TvlFilterDialog::readValue(TvlComboBox* ACombo, TvlCustomEdit* AEdit, Variant& AValue, String& AText)
{
    // Cleared first, so a row without an operator, or a retry after a failed attempt to close,
    // carries no old value over.
    AValue = Null();
    AText.clear();
    const TvlFilterControlOperator op = selectedOperator(ACombo);
    if (op == 0 || AEdit == nullptr || FHelper == nullptr)
        return;
    FHelper->ReadFilterValue(AEdit, FProperties, AText, AValue);
    // An exception raised for a value that does not suit the operator passes through to
    // FormCloseQuery, which keeps the dialog open.
    ValidateFilterValue(AEdit, AValue, op, FHelper, FValueType);
}

// Cancelling or closing the window skips all checks. With OK, both editors must validate before
// either value is read, and the values stored here are what ApplyFilter uses afterwards.
void TvlFilterDialog::FormCloseQuery(TObject*, bool& CanClose)
{
    if (ModalResult() != mrOk)
        return;
    for (TvlCustomEdit* edit : {FEdit1.get(), FEdit2.get()})
        if (edit != nullptr && !edit->ValidateEdit(false)) {
            CanClose = false;
            return;
        }
    if (btnOK->CanFocus())
        btnOK->SetFocus();
    // A value that does not fit the operator is reported and the dialog
    // stays open.
    try {
        readValue(cbOperator1, FEdit1.get(), FValue1, FDisplayValue1);
        readValue(cbOperator2, FEdit2.get(), FValue2, FDisplayValue2);
    } catch (const Exception&) {
        CanClose = false;
        if (Application != nullptr)
            Application->HandleException(this);
    }
}

// Adds one row as a condition under the given parent, which is the root or a group. A row without
// an operator adds nothing.
void TvlFilterDialog::addCondition(TvlFilterCriteriaItemList* AParent, TvlComboBox* ACombo, const Variant& AValue,
                                   const String& AText)
{
    TvlFilterControlOperator op = selectedOperator(ACombo);
    if (op == 0)
        return;
    Variant value = AValue;
    // Whatever was typed is dropped for these two. Operator 9 becomes 1 with a Null value,
    // operator 10 becomes 2 with a Null value, so the criteria hold ordinary comparisons.
    if (op == 9 || op == 10) {  // is blank, is not blank: equals / does not equal Null
        op = op == 9 ? 1 : 2;
        value = Null();
    }
    // Null and the empty string both get the blank caption as display text, while the value itself
    // is stored unchanged.
    const bool blank = VarIsNull(value) || (VarIsStr(value) && value.AsString().isEmpty());
    const String text = blank ? res(vlFilterConsts::vlSFilterBlankCaption) : AText;
    FCriteria->AddItem(AParent, FItem, FilterControlOperatorToKind(op), value, text);
}

// Call after the dialog was closed with OK, since the value fields are filled at that point. The
// item's conditions are replaced, not merged.
void TvlFilterDialog::ApplyFilter()
{
    FCriteria->BeginUpdate();
    try {
        // The root must be AND for the result to stay in the form IsComplexFilter accepts, and the
        // old entry goes before the new one is added so that the item does not occur twice.
        FCriteria->Root()->SetBoolOperator(fboAnd);
        FCriteria->RemoveItemByItemLink(FItem);
        if (selectedOperator(cbOperator2) != 0) {
            // A group is created just for two conditions. "At least 5" and "at most 10" with AND
            // become one group of two under the root; with the second row blank, the first
            // condition goes straight to the root.
            TvlFilterCriteriaItemList* group = FCriteria->Root()->AddItemList(rbOr->Checked() ? fboOr : fboAnd);
            addCondition(group, cbOperator1, FValue1, FDisplayValue1);
            addCondition(group, cbOperator2, FValue2, FDisplayValue2);
        } else
            addCondition(FCriteria->Root(), cbOperator1, FValue1, FDisplayValue1);
    } catch (...) {
        // The update lock is released on failure as well, or the criteria would stay in their
        // updating state after the exception.
        FCriteria->EndUpdate();
        throw;
    }
    FCriteria->EndUpdate();
}

// Returns true when OK was pressed and the criteria were rewritten. Returns false without showing
// anything if there are no properties or no helper for their class, and also on cancel, where the
// criteria stay untouched.
bool ShowFilterDialog(TvlFilterCriteria* ACriteria, TObject* AItem, TvlCustomEditProperties* AProperties,
                      const TFont* AFont, const TvlLookAndFeel* ALookAndFeel, TvlValueTypeClass AValueType,
                      const String& AItemCaption)
{
    if (AProperties == nullptr || GetFilterEditsController()->FindHelper(AProperties->ClassInfo()) == nullptr)
        return false;
    TvlFilterDialog dialog(nullptr, ACriteria, AItem, AProperties, AValueType);
    // The order matters: the look and the font are applied once the editors exist, so they reach
    // those too, and the values are loaded last.
    dialog.InitControls(AItemCaption);
    if (ALookAndFeel != nullptr)
        dialog.SetLookAndFeel(ALookAndFeel);
    if (AFont != nullptr)
        SetFormFontAndScale(&dialog, AFont);
    dialog.InitValues();
    if (dialog.ShowModal() != mrOk)
        return false;
    dialog.ApplyFilter();
    return true;
}
