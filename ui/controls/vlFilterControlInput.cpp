// vlFilterControlInput.cpp - the filter builder's interaction: moving the
// focus between parts by keys and mouse, the lists on the hidden combo box,
// the row menu, value editors from the in-place edit list, hot tracking and
// scrolling.
#include <QTimer>
#include <algorithm>

#include "platform/graphics/ImgList.h"
#include "platform/rtl/StringList.h"
#include "ui/controls/vlFilterControl.h"
#include "ui/data/vlFilterControlStrs.h"
#include "ui/editors/vlDropDownEdit.h"
#include "ui/editors/vlTextEdit.h"

namespace {

String res(const TResStringRec& ARec) { return GetResourceString(ARec); }

// Gives null for a missing row and for a group, so callers can test one pointer. The static cast
// relies on every row that is not a group being a condition.
TvlConditionViewInfo* asCondition(TvlCustomRowViewInfo* ARow)
{
    return ARow != nullptr && !ARow->IsGroup() ? static_cast<TvlConditionViewInfo*>(ARow) : nullptr;
}

// The row menu's pictures, drawn here: a condition, a group, and a cross
// for removing (at position 3, the separator's position staying empty).
std::unique_ptr<TImageList> makeRowMenuImages()
{
    auto images = std::make_unique<TImageList>(nullptr);
    images->SetWidth(16);
    images->SetHeight(16);
    const TColor mask = clFuchsia;
    // Each picture is painted on a fuchsia ground that is also the mask colour, so whatever a
    // drawing leaves uncovered becomes transparent. A picture must therefore not use fuchsia
    // itself.
    auto add = [&](const std::function<void(TCanvas*)>& ADraw) {
        TBitmap bitmap;
        bitmap.SetSize(16, 16);
        TCanvas* canvas = bitmap.Canvas();
        canvas->Brush()->SetColor(mask);
        canvas->FillRect(Rect(0, 0, 16, 16));
        ADraw(canvas);
        images->AddMasked(&bitmap, mask);
    };
    auto box = [](TCanvas* C, const TRect& R, TColor AColor) {
        C->Brush()->SetColor(AColor);
        C->FillRect(R);
    };
    add([&](TCanvas* C) {  // a condition: one underlined line
        box(C, Rect(2, 6, 14, 8), clGreen);
        box(C, Rect(2, 9, 14, 10), clMaroon);
    });
    add([&](TCanvas* C) {  // a group: a bracket with two lines
        box(C, Rect(2, 3, 3, 13), clRed);
        box(C, Rect(5, 4, 14, 6), clGreen);
        box(C, Rect(5, 10, 14, 12), clGreen);
    });
    // This blank picture keeps the image indexes equal to the menu positions, so the cross gets
    // index 3 and CreateInternalControls can use the item's position as its image index.
    add([](TCanvas*) {});  // the separator's place
    add([&](TCanvas* C) {  // remove: a cross
        // Each pass draws one line of both strokes, two pixels wide. At i = 3 they start at x = 3
        // and x = 12, at i = 12 at x = 12 and x = 3, so they cross in the middle.
        for (int i = 3; i < 13; ++i) {
            box(C, Rect(i, i, i + 2, i + 1), clMaroon);
            box(C, Rect(15 - i, i, 17 - i, i + 1), clMaroon);
        }
    });
    return images;
}

}  // namespace

// ---- internal controls ----------------------------------------------------------------

void TvlCustomFilterControl::CreateInternalControls()
{
    // One hidden combo box serves the operator, item and condition lists in turn. showList places
    // it over the focused part and fills it, and comboCloseUp takes the choice. Its button is
    // hidden, since the list is dropped down from code.
    FComboBox = std::unique_ptr<TvlComboBox>(TvlCustomEdit::Create<TvlComboBox>(nullptr));
    FComboBox->SetVisible(false);
    FComboBox->SetParentColor(true);
    FComboBox->Properties()->SetDropDownListStyle(lsFixedList);
    if (FComboBox->Properties()->Buttons()->Count() > 0)
        FComboBox->Properties()->Buttons()->Items(0)->SetVisible(false);
    FComboBox->Style()->LookAndFeel()->Assign(LookAndFeel());
    FComboBox->Properties()->OnCloseUp = TNotifyEvent(this, &TvlCustomFilterControl::comboCloseUp);
    FComboBox->OnKeyDown = TKeyEvent(this, &TvlCustomFilterControl::comboKeyDown);
    FComboBox->OnKeyPress = TKeyPressEvent(this, &TvlCustomFilterControl::comboKeyPress);
    FComboBox->OnExit = TNotifyEvent(this, &TvlCustomFilterControl::comboExit);
    FComboBox->SetParent(this);

    FRowMenuImages = makeRowMenuImages();
    FRowMenu = std::make_unique<TPopupMenu>(nullptr);
    FRowMenu->SetImages(FRowMenuImages.get());
    // The order matches the menu positions: add condition, add group, separator, remove. The
    // separator gets an empty handler and no picture.
    const TNotifyEvent handlers[] = {TNotifyEvent(this, &TvlCustomFilterControl::menuAddCondition),
                                     TNotifyEvent(this, &TvlCustomFilterControl::menuAddGroup), TNotifyEvent(),
                                     TNotifyEvent(this, &TvlCustomFilterControl::menuRemove)};
    for (int i = 0; i < 4; ++i) {
        auto* item = new TMenuItem(nullptr);  // the menu's items free their children
        item->SetImageIndex(i == 2 ? -1 : i);
        item->OnClick = handlers[i];
        FRowMenu->Items()->Add(item);
    }
    FRowMenu->Items()->Items(2)->SetCaption(String::fromLatin1("-"));
    FInplaceEditList = std::make_unique<TvlInplaceEditList>(nullptr);
    FValueStyle = std::make_unique<TvlEditStyle>(nullptr, csNormal, nullptr, true);
    // The value style follows the control's look as its master, whereas the combo box gets a copy
    // by Assign, which LookAndFeelChanged has to repeat.
    FValueStyle->LookAndFeel()->SetMasterLookAndFeel(LookAndFeel());
    FValueStyle->SetFont(FFontValue.get());
    FValueStyle->SetButtonTransparency(ebtHideUnselected);
}

// Handlers are detached before anything is freed, so that losing focus or closing a list during
// destruction does not call back into this control. The active editor is only forgotten here, as
// it belongs to the in-place edit list. The menu goes before the image list it points to.
void TvlCustomFilterControl::DestroyInternalControls()
{
    if (FActiveEditor != nullptr) {
        FActiveEditor->OnKeyDown = {};
        FActiveEditor->OnExit = {};
        FActiveEditor = nullptr;
    }
    if (FComboBox) {
        FComboBox->Properties()->OnCloseUp = {};
        FComboBox->OnExit = {};
        FComboBox->OnKeyDown = {};
        FComboBox->OnKeyPress = {};
    }
    FInplaceEditList.reset();
    FValueStyle.reset();
    FComboBox.reset();
    FRowMenu.reset();
    FRowMenuImages.reset();
}

void TvlCustomFilterControl::LookAndFeelChanged(TvlLookAndFeel* Sender, TvlLookAndFeelValues AChangedValues)
{
    TvlControl::LookAndFeelChanged(Sender, AChangedValues);
    // The look can change while the combo box does not exist, hence the test.
    if (FComboBox) {
        FComboBox->Style()->LookAndFeel()->Assign(LookAndFeel());
        UpdateComboBoxColor();
    }
    Refresh();
}

void TvlCustomFilterControl::UpdateComboBoxColor()
{
    // The painter's content colour is preferred, so that the combo box blends with the rows under
    // it. Without a painter the control's own colour serves.
    if (FComboBox)
        FComboBox->Style()->SetColor(FPainter ? FPainter->GetContentColor() : Color());
}

void TvlCustomFilterControl::SetWantTabs(bool AValue)
{
    FWantTabs = AValue;
    // Arrows and characters are requested in both cases. Tab is added on demand, and without it
    // KeyDown also leaves Tab untouched for ordinary dialog navigation.
    TvlControlKeys keys{kArrows, kChars};
    if (AValue)
        keys.Include(kTab);
    SetKeys(keys);
}

// ---- moving between parts -------------------------------------------------------------

std::vector<TvlCustomFilterControl::TPartPos> TvlCustomFilterControl::partsOf(TvlCustomRowViewInfo* ARow) const
{
    // Lists the parts of a row in the order the keys visit them. A group has two. A list condition
    // with two values has six: button, item, operator, value 0, value 1 and add-value. nextPart
    // and prevPart walk this list, so a new kind of part has to be added here to be reachable by
    // keyboard.
    std::vector<TPartPos> parts{{ARow, fcpButton, -1}};
    if (ARow->IsGroup()) {
        parts.push_back({ARow, fcpBoolOperator, -1});
        return parts;
    }
    auto* condition = static_cast<TvlConditionViewInfo*>(ARow);
    parts.push_back({ARow, fcpItem, -1});
    parts.push_back({ARow, fcpOperator, -1});
    // Operators that show no values end the row at the operator.
    if (condition->HasDisplayValues()) {
        for (int i = 0; i < condition->Values()->Count(); ++i)
            parts.push_back({ARow, fcpValue, i});
        if (condition->IsList())
            parts.push_back({ARow, fcpAddValue, -1});
    }
    return parts;
}

TvlCustomFilterControl::TPartPos TvlCustomFilterControl::focusedPos() const
{
    // Without a focused row the root stands in. The value index is reduced to -1 for parts other
    // than values, because nextPart and prevPart compare it with the -1 that partsOf stores.
    return {FFocusedInfo.Row != nullptr ? FFocusedInfo.Row : FRoot.get(), FFocusedInfo.HitTest,
            FFocusedInfo.HitTest == fcpValue ? FFocusedInfo.ValueIndex : -1};
}

TvlCustomFilterControl::TPartPos TvlCustomFilterControl::addConditionPos() const
{
    // The add-condition line belongs to no row, so by convention it is paired with the last one.
    // MouseDown follows the same convention.
    return {FRows.back(), fcpAddCondition, -1};
}

TvlCustomFilterControl::TPartPos TvlCustomFilterControl::firstPartOfRow(TvlCustomRowViewInfo* ARow, bool AWrap) const
{
    // AWrap separates Tab from the arrow keys throughout these helpers. Tab enters a row at its
    // button and visits every part, while the arrows enter at the operator of a group or the item
    // of a condition.
    if (AWrap)
        return {ARow, fcpButton, -1};
    return {ARow, ARow->IsGroup() ? fcpBoolOperator : fcpItem, -1};
}

TvlCustomFilterControl::TPartPos TvlCustomFilterControl::lastPartOfRow(TvlCustomRowViewInfo* ARow, bool AWrap) const
{
    // Moving up with an arrow lands on the same main part as moving down. Shift+Tab enters from
    // the end instead, for example at the add-value button of a list.
    if (!AWrap)
        return firstPartOfRow(ARow, false);
    return partsOf(ARow).back();
}

// Changes APos and returns true if there is somewhere to go, otherwise leaves it alone and returns
// false. The other three step functions keep the same contract.
bool TvlCustomFilterControl::nextRow(TPartPos& APos, bool AWrap) const
{
    if (APos.Part == fcpAddCondition)
        return false;
    const int index = IndexOfRow(APos.Row);
    // After the last row comes the add-condition line. A row that is no longer in the list is sent
    // there too.
    if (index < 0 || index == RowCount() - 1) {
        APos = addConditionPos();
        return true;
    }
    APos = firstPartOfRow(Rows(index + 1), AWrap);
    return true;
}

bool TvlCustomFilterControl::prevRow(TPartPos& APos, bool AWrap) const
{
    if (APos.Part == fcpAddCondition) {
        APos = lastPartOfRow(FRows.back(), AWrap);
        return true;
    }
    const int index = IndexOfRow(APos.Row);
    if (index <= 0)
        return false;
    APos = lastPartOfRow(Rows(index - 1), AWrap);
    return true;
}

bool TvlCustomFilterControl::nextPart(TPartPos& APos, bool AWrap) const
{
    if (APos.Part == fcpAddCondition) {
        // Tab ends there; Right goes back up to the last row.
        if (AWrap)
            return false;
        APos = firstPartOfRow(FRows.back(), false);
        return true;
    }
    const std::vector<TPartPos> parts = partsOf(APos.Row);
    // The loop stops before the last part, since that one has no successor in the row. From there,
    // Tab goes on to the next row and Right stays put.
    for (size_t i = 0; i + 1 < parts.size(); ++i)
        if (parts[i].Part == APos.Part && parts[i].ValueIndex == APos.ValueIndex) {
            APos = parts[i + 1];
            return true;
        }
    return AWrap && nextRow(APos, true);
}

bool TvlCustomFilterControl::prevPart(TPartPos& APos, bool AWrap) const
{
    if (APos.Part == fcpAddCondition)
        return prevRow(APos, AWrap);
    const std::vector<TPartPos> parts = partsOf(APos.Row);
    // Starts at 1 because the first part has no predecessor in the row. From there, Shift+Tab
    // continues at the end of the row above and Left stays put.
    for (size_t i = 1; i < parts.size(); ++i)
        if (parts[i].Part == APos.Part && parts[i].ValueIndex == APos.ValueIndex) {
            APos = parts[i - 1];
            return true;
        }
    return AWrap && prevRow(APos, true);
}

void TvlCustomFilterControl::moveFocus(const TPartPos& APos)
{
    SetFocusedPart(APos.Row, APos.Part, APos.ValueIndex);
    MakeFocusedPartVisible();
}

void TvlCustomFilterControl::focusNextControl(bool AForward)
{
    // For this message a first parameter of 0 means the next control and a nonzero one the
    // previous, hence the inverted look of the condition.
    if (TCustomForm* form = GetParentForm(this))
        form->Perform(WM_NEXTDLGCTL, AForward ? 0 : 1, 0);
}

// ---- keys -----------------------------------------------------------------------------

void TvlCustomFilterControl::KeyDown(uint16_t& Key, TShiftState Shift)
{
    TvlControl::KeyDown(Key, Shift);
    // The inherited handler runs first and may consume the key by setting it to 0. Without a link
    // there is nothing to edit, and the keys pass through.
    if (Key == 0 || GetLinkIntf() == nullptr)
        return;
    const bool ctrl = Shift.Contains(ssCtrl), shift = Shift.Contains(ssShift), alt = Shift.Contains(ssAlt);
    TPartPos pos = focusedPos();
    bool moved = false;
    // Cases that handle a key set it to 0 even if the focus cannot move, so that an arrow at the
    // edge does not move the form's focus. Cases that return early leave the key to others.
    switch (Key) {
    case VK_TAB:
        if (!FWantTabs)
            return;
        // Ctrl+Tab leaves the control, backwards with Shift. Plain Tab steps through the parts.
        if (ctrl)
            focusNextControl(!shift);
        else
            moved = shift ? prevPart(pos, true) : nextPart(pos, true);
        Key = 0;
        break;
    case VK_LEFT:
        moved = prevPart(pos, false);
        Key = 0;
        break;
    case VK_RIGHT:
        moved = nextPart(pos, false);
        Key = 0;
        break;
    case VK_UP:
        moved = prevRow(pos, false);
        Key = 0;
        break;
    case VK_DOWN:
        moved = nextRow(pos, false);
        Key = 0;
        break;
    case VK_INSERT:
        if (ctrl || shift || alt)
            return;
        // The new condition joins the group of the focused row. From the add-condition line no
        // group is named.
        AddCondition(FFocusedInfo.HitTest == fcpAddCondition ? nullptr : GroupOf(FFocusedInfo.Row));
        Key = 0;
        break;
    case VK_DELETE:
        if (!ctrl)
            return;
        DeleteFocused();
        Key = 0;
        break;
    case VK_RETURN:
        Key = 0;
        ActivateFocusedPart();
        break;
    default:
        return;
    }
    // Inserting, deleting and activating set the focus on their own, so the position read at the
    // start must not be applied after them.
    if (moved)
        moveFocus(pos);
}

void TvlCustomFilterControl::KeyPress(QChar& Key)
{
    TvlControl::KeyPress(Key);
    if (Key == QChar(0) || GetLinkIntf() == nullptr)
        return;
    if (Key == u' ') {
        Key = QChar(0);
        ActivateFocusedPart();
        return;
    }
    // Any other character typed on a value opens its editor. Escape, Enter and Tab are commands
    // and must not become the first character of a value.
    if (Key == QChar(u'\x1b') || Key == u'\r' || Key == u'\t' || FFocusedInfo.HitTest != fcpValue)
        return;
    // The character is saved before the key is cleared, and EditValue passes it to the editor, so
    // the keystroke that opened it is not lost.
    const QChar typed = Key;
    Key = QChar(0);
    EditValue(fvaKey, typed);
}

void TvlCustomFilterControl::DeleteFocused()
{
    TvlConditionViewInfo* condition = asCondition(FFocusedInfo.Row);
    // Of a list with several values only the focused one goes. With a single value left, or on
    // another part, the whole row is removed.
    if (condition != nullptr && condition->IsList() && FFocusedInfo.HitTest == fcpValue &&
        condition->Values()->Count() > 1)
        RemoveValue(condition, FFocusedInfo.ValueIndex);
    else
        RemoveRow(FFocusedInfo.HitTest == fcpAddCondition ? nullptr : FFocusedInfo.Row);
}

void TvlCustomFilterControl::AddValue(TvlConditionViewInfo* ACondition)
{
    if (ACondition == nullptr || !ACondition->IsList())
        return;
    ACondition->Values()->AddValue();
    // The new value is the last one, so its index is the count less one.
    SetFocusedPart(ACondition, fcpValue, ACondition->Values()->Count() - 1);
    MakeFocusedPartVisible();
    // The row's right end shows, its add-value button included.
    const TRect client = GetClientBounds();
    const int right = ACondition->Values()->AddButtonRect.Right;
    // Example: with an offset of 10, a client right edge of 300 and the button ending at 340, the
    // new offset is 10 + 340 - 300 + 2 = 52, before SetLeftOffset limits it to the scroll range.
    if (right > client.Right)
        SetLeftOffset(FLeftOffset + right - client.Right + 2);
}

void TvlCustomFilterControl::RemoveValue(TvlConditionViewInfo* ACondition, int AIndex)
{
    if (ACondition == nullptr || AIndex < 0 || AIndex >= ACondition->Values()->Count())
        return;
    ACondition->Values()->Delete(AIndex);
    // The focus moves to the value before the deleted one: removing index 2 focuses 1, and
    // removing index 0 focuses the value that takes its place.
    SetFocusedPart(ACondition, fcpValue, AIndex > 0 ? AIndex - 1 : 0);
    MakeFocusedPartVisible();
}

// ---- activating parts ------------------------------------------------------------------

void TvlCustomFilterControl::ActivateFocusedPart(TvlFilterValueActivation AActivation, TPoint APoint)
{
    if (GetLinkIntf() == nullptr)
        return;
    // Common entry for Enter, Space and the mouse. The activation kind and the point matter to
    // value editors alone, the other parts ignoring them.
    switch (FFocusedInfo.HitTest) {
    case fcpButton: ShowRowMenu(); break;
    case fcpBoolOperator: ShowBoolOperatorList(); break;
    case fcpItem: ShowItemList(); break;
    case fcpOperator: ShowOperatorList(); break;
    case fcpValue: EditValue(AActivation, QChar(), APoint); break;
    case fcpAddCondition: AddCondition(nullptr); break;
    case fcpAddValue: AddValue(asCondition(FFocusedInfo.Row)); break;
    default: break;
    }
}

void TvlCustomFilterControl::ShowRowMenu()
{
    TvlCustomRowViewInfo* row = FFocusedInfo.Row;
    if (row == nullptr || GetLinkIntf() == nullptr)
        return;
    TMenuItem* items = FRowMenu->Items();
    const bool root = row == FRoot.get();
    // The root itself cannot be removed, so its entry clears everything, and it is hidden together
    // with the separator when the root has no rows.
    const bool removable = !root || FRoot->RowCount() > 0;
    items->Items(0)->SetCaption(res(vlFilterControlStrs::vlSFilterAddCondition));
    items->Items(1)->SetCaption(res(vlFilterControlStrs::vlSFilterAddGroup));
    items->Items(3)->SetCaption(res(root ? vlFilterControlStrs::vlSFilterClearAll : vlFilterControlStrs::vlSFilterRemoveRow));
    items->Items(2)->SetVisible(removable);
    items->Items(3)->SetVisible(removable);
    // Scrolling into view comes first, because it can move the button rectangle from which the
    // menu's corner is computed.
    MakeFocusedPartVisible();
    const TPoint corner = ClientToScreen(TPoint{row->ButtonRect.Left, row->ButtonRect.Bottom});
    FActivePopup = fcpkRowMenu;
    FRowMenu->SetPopupComponent(this);
    FRowMenu->Popup(corner.X, corner.Y);
    // The menu does not hold the control's input: it answers by its items.
    FActivePopup = fcpkNone;
}

void TvlCustomFilterControl::menuAddCondition(TObject*)
{
    AddCondition(GroupOf(FFocusedInfo.Row));
}

void TvlCustomFilterControl::menuAddGroup(TObject*)
{
    AddGroup(GroupOf(FFocusedInfo.Row));
}

void TvlCustomFilterControl::menuRemove(TObject*)
{
    if (FFocusedInfo.Row == FRoot.get()) {
        Clear();
        MakeFocusedPartVisible();
    } else
        RemoveRow(FFocusedInfo.Row);
}

void TvlCustomFilterControl::showList(TvlFilterControlPopup AKind, TFont* AFont, const TRect& ARect,
                                      const String& AText, const std::function<void(TStrings*)>& AFill, bool ASorted)
{
    // Must run before the bounds are set below. The rectangle is passed by reference to the row's
    // own layout data, so it follows a scroll made here.
    MakeFocusedPartVisible();
    TvlComboBoxProperties* properties = FComboBox->Properties();
    // Sorting is off while the list is filled, so that the items go in as AFill gives them.
    properties->SetSorted(false);
    properties->Items()->Clear();
    AFill(properties->Items());
    properties->SetSorted(ASorted);
    FComboBox->Style()->SetFont(AFont);
    FComboBox->SetBounds(ARect.Left, ARect.Top, ARect.Width(), ARect.Height());
    properties->SetDropDownRows(std::min(12, properties->Items()->Count()));
    // The current text is looked up after sorting, as sorting changes positions. If it is not in
    // the list, nothing is selected.
    FComboBox->SetItemIndex(properties->Items()->IndexOf(AText));
    // The kind is recorded before the combo box takes the focus, and it stays until the list
    // closes, because comboCloseUp needs it to know what the choice means.
    FActivePopup = AKind;
    FComboBox->SetVisible(true);
    FComboBox->SetFocus();
    FComboBox->SetDroppedDown(true);
}

void TvlCustomFilterControl::ShowBoolOperatorList()
{
    auto* group = FFocusedInfo.Row != nullptr && FFocusedInfo.Row->IsGroup()
                      ? static_cast<TvlGroupViewInfo*>(FFocusedInfo.Row)
                      : nullptr;
    if (group == nullptr || GetLinkIntf() == nullptr)
        return;
    showList(fcpkBoolOperatorList, FFontBoolOperator.get(), group->BoolOperatorRect, group->BoolOperatorText(),
             [](TStrings* AItems) {
                 // The index stored with each caption is cast back to TvlFilterBoolOperatorKind in
                 // comboCloseUp, so this order has to follow that enumeration.
                 static const TResStringRec* const captions[] = {
                     &vlFilterControlStrs::vlSFilterBoolOperatorAnd, &vlFilterControlStrs::vlSFilterBoolOperatorOr,
                     &vlFilterControlStrs::vlSFilterBoolOperatorNotAnd, &vlFilterControlStrs::vlSFilterBoolOperatorNotOr};
                 for (int i = 0; i < 4; ++i)
                     AItems->AddObject(res(*captions[i]), reinterpret_cast<TObject*>(intptr_t(i)));
             },
             false);
}

void TvlCustomFilterControl::ShowItemList()
{
    TvlConditionViewInfo* condition = asCondition(FFocusedInfo.Row);
    // Sorting by caption does no harm to the choice, since comboCloseUp reads the number attached
    // to the item and not its position.
    if (condition != nullptr && GetLinkIntf() != nullptr)
        showList(fcpkItemList, FFontItem.get(), condition->ItemRect, condition->ItemText(),
                 [this](TStrings* AItems) { FillItemList(AItems); }, FSortItems);
}

void TvlCustomFilterControl::ShowOperatorList()
{
    TvlConditionViewInfo* condition = asCondition(FFocusedInfo.Row);
    if (condition != nullptr && GetLinkIntf() != nullptr)
        showList(fcpkOperatorList, FFontCondition.get(), condition->OperatorRect, condition->OperatorText(),
                 [this](TStrings* AItems) { FillOperatorList(AItems); }, false);
}

void TvlCustomFilterControl::comboCloseUp(TObject*)
{
    // The kind is copied and cleared first, so that the focus changes below find no list marked as
    // open.
    const TvlFilterControlPopup kind = FActivePopup;
    FActivePopup = fcpkNone;
    const int reason = FComboBox->CloseUpReason();
    const int index = FComboBox->ItemIndex();
    // Accepting, the close key and Tab count as a choice. Other reasons, or an index outside the
    // list, leave the row unchanged.
    const bool chosen = (reason == vlpcrAccept || reason == vlpcrCloseKey || reason == vlpcrTab) && index >= 0 &&
                        index < FComboBox->Properties()->Items()->Count();
    if (chosen) {
        const auto value = int(reinterpret_cast<intptr_t>(FComboBox->Properties()->Items()->Objects(index)));
        TvlCustomRowViewInfo* row = FFocusedInfo.Row;
        if (kind == fcpkBoolOperatorList && row != nullptr && row->IsGroup())
            static_cast<TvlGroupViewInfo*>(row)->SetBoolOperator(TvlFilterBoolOperatorKind(value));
        else if (TvlConditionViewInfo* condition = asCondition(row)) {
            if (kind == fcpkItemList) {
                condition->SetItemIndex(value);
                // After a choice the focus advances to the next thing to fill in: from the item to
                // the operator, and from the operator to the first value if it has one.
                SetFocusedPart(condition, fcpOperator);
            } else if (kind == fcpkOperatorList) {
                condition->SetOperator(TvlFilterControlOperator(value));
                if (condition->HasDisplayValues())
                    SetFocusedPart(condition, fcpValue, 0);
            }
        }
    }
    // The combo box is hidden after the choice has been read from it. The layout is then renewed,
    // as a new caption can change widths, and the focus returns to this control.
    hideCombo();
    Refresh();
    MakeFocusedPartVisible();
    if (CanFocus())
        SetFocus();
}

void TvlCustomFilterControl::hideCombo()
{
    if (FComboBox && FComboBox->Visible())
        FComboBox->SetVisible(false);
}

void TvlCustomFilterControl::comboKeyDown(TObject*, uint16_t& Key, TShiftState)
{
    // In the open list Space chooses, as Enter does.
    if (Key == VK_SPACE && FComboBox->DroppedDown())
        Key = VK_RETURN;
}

void TvlCustomFilterControl::comboKeyPress(TObject*, QChar& Key)
{
    // The key-down handler turned Space into Enter. The matching character is dropped while the
    // list is open, so that it does not count as typed text.
    if (Key == u' ' && FComboBox->DroppedDown())
        Key = QChar(0);
}

void TvlCustomFilterControl::comboExit(TObject*)
{
    // A value editor keeps its own mark, which endEdit clears.
    if (FActivePopup != fcpkNone && FActivePopup != fcpkValueEditor)
        FActivePopup = fcpkNone;
    hideCombo();
}

// ---- value editors ---------------------------------------------------------------------

void TvlCustomFilterControl::EditValue(TvlFilterValueActivation AActivation, QChar AKey, TPoint APoint)
{
    TvlConditionViewInfo* condition = asCondition(FFocusedInfo.Row);
    const int index = FFocusedInfo.ValueIndex;
    // The focused part may have changed since the caller decided to edit, so all of it is checked
    // again. An editor that is still active also blocks a second one.
    if (condition == nullptr || FFocusedInfo.HitTest != fcpValue || index < 0 ||
        index >= condition->Values()->Count() || GetLinkIntf() == nullptr || FActiveEditor != nullptr)
        return;
    MakeFocusedPartVisible();
    const TvlCustomFilterEditHelper* helper = condition->FilterEditsHelper();
    TvlCustomEditProperties* properties = condition->EditorProperties();
    if (helper == nullptr || properties == nullptr)
        return;
    // The editor comes from the in-place edit list, which keeps it. This code borrows it and later
    // detaches it without freeing it.
    TvlCustomEdit* edit = helper->GetFilterEdit(properties, *FInplaceEditList);
    if (edit == nullptr)
        return;
    helper->WriteFilterValue(edit, properties, condition->Values()->Items(index)->Value);
    // For operators 7 and 8 the criteria's two wildcard characters are allowed on top of the
    // editor's usual ones, so that a numeric editor, for instance, does not refuse them.
    if (condition->Operator() == 7 || condition->Operator() == 8)
        if (auto* text = dynamic_cast<TvlCustomTextEdit*>(edit)) {
            TvlCharSet chars = text->ActiveProperties()->ExtraValidChars();
            for (const QChar wildcard : {FCriteria->PercentWildcard(), FCriteria->UnderscoreWildcard()})
                if (wildcard.unicode() < 256)
                    chars.set(wildcard.unicode());
            text->ActiveProperties()->SetExtraValidChars(chars);
        }
    edit->SetParent(this);
    edit->Style()->SetFont(FFontValue.get());
    edit->Style()->SetColor(clWindow);
    const TRect r = condition->Values()->Items(index)->ValueRect;
    // An empty or short value still gets an editor of at least the minimum width. With a value 12
    // wide and a minimum of 50, the editor is 50 wide.
    edit->SetBounds(r.Left, r.Top, std::max(r.Width(), FViewInfo->MinValueWidth()), r.Height());
    edit->OnKeyDown = TKeyEvent(this, &TvlCustomFilterControl::editorKeyDown);
    edit->OnExit = TNotifyEvent(this, &TvlCustomFilterControl::editorExit);
    // The row and value index are stored separately from the focus, so endEdit writes to the value
    // that was opened even if the focused part has changed by then.
    FActiveEditor = edit;
    FEditRow = condition;
    FEditValueIndex = index;
    FActivePopup = fcpkValueEditor;
    TvlCustomEditData* data = condition->EditData.release();
    switch (AActivation) {
    case fvaKey: edit->ActivateByKey(AKey, data); break;
    // The editor expects the point relative to itself, so the value's corner is subtracted: a
    // click at x = 130 on a value starting at 100 arrives as 30.
    case fvaMouse: edit->ActivateByMouse(TShiftState{ssLeft}, APoint.X - r.Left, APoint.Y - r.Top, data); break;
    default: edit->Activate(data); break;
    }
    condition->EditData.reset(data);
}

void TvlCustomFilterControl::EndEditValue(bool AAccept) { endEdit(AAccept, true, false); }

// Single way out of value editing. AAccept writes the value back, AFocusControl returns the focus
// here, and ARefocusOnError brings the user back to the editor when the row refuses the value.
// Without an active editor it does nothing, so repeated calls are harmless.
void TvlCustomFilterControl::endEdit(bool AAccept, bool AFocusControl, bool ARefocusOnError)
{
    TvlCustomEdit* edit = FActiveEditor;
    if (edit == nullptr)
        return;
    TvlConditionViewInfo* condition = FEditRow;
    if (AAccept) {
        // An editor that refuses to deactivate stays open, and the silent exception stops the
        // action that wanted to end the edit.
        if (!edit->Deactivate())
            throw EAbort(String());
        const TvlCustomFilterEditHelper* helper = condition->FilterEditsHelper();
        String text;
        Variant value = Null();
        helper->ReadFilterValue(edit, condition->EditorProperties(), text, value);
        try {
            condition->SetValue(FEditValueIndex, value, text);
        } catch (...) {
            // The editor remains active with its text after a refused value. The flag makes
            // MouseDown ignore clicks until an edit ends properly, by a valid value or by
            // cancelling.
            FEditError = true;
            if (ARefocusOnError && edit->HandleAllocated())
                // Not from inside the focus change that is running now.
                QTimer::singleShot(0, edit->Widget(), [edit] {
                    if (edit->CanFocus())
                        edit->SetFocus();
                });
            throw;
        }
    }
    FEditError = false;
    // The state and the handlers are cleared before the focus moves. Otherwise the editor's exit
    // event, caused by SetFocus, would enter endEdit a second time.
    FActiveEditor = nullptr;
    FEditRow = nullptr;
    FEditValueIndex = -1;
    FActivePopup = fcpkNone;
    edit->OnKeyDown = {};
    edit->OnExit = {};
    if (AFocusControl && CanFocus())
        SetFocus();
    edit->SetVisible(false);
    // Only detached, since the in-place edit list owns the editor and can hand it out again.
    edit->SetParent(nullptr);
    MakeFocusedPartVisible();
}

void TvlCustomFilterControl::editorKeyDown(TObject* Sender, uint16_t& Key, TShiftState Shift)
{
    if (Sender != FActiveEditor)
        return;
    switch (Key) {
    case VK_UP:
    case VK_DOWN: {
        // The key is copied because the editor must see it as consumed, while KeyDown still needs
        // it to move to the other row. If the value is refused, endEdit throws and the focus
        // stays.
        uint16_t key = Key;
        Key = 0;
        endEdit(true, true, true);
        KeyDown(key, Shift);
        break;
    }
    case VK_TAB: {
        if (!FWantTabs || Shift.Contains(ssCtrl) || Shift.Contains(ssAlt))
            return;
        Key = 0;
        endEdit(true, true, true);
        // The position is read after the edit has ended, so that it reflects the row as the
        // accepted value left it.
        TPartPos pos = focusedPos();
        if (Shift.Contains(ssShift) ? prevPart(pos, true) : nextPart(pos, true))
            moveFocus(pos);
        break;
    }
    case VK_RETURN:
        Key = 0;
        endEdit(true, true, false);
        break;
    case VK_ESCAPE:
        Key = 0;
        endEdit(false, true, false);
        break;
    case VK_DELETE:
        if (!Shift.Contains(ssCtrl))
            return;
        Key = 0;
        // Ctrl+Delete discards the typed text before removing, because the value or row it would
        // be written to is about to go.
        endEdit(false, true, false);
        DeleteFocused();
        break;
    default:
        break;
    }
}

void TvlCustomFilterControl::editorExit(TObject* Sender)
{
    if (Sender == FActiveEditor)
        endEdit(true, false, true);
}

// ---- mouse ------------------------------------------------------------------------------

void TvlCustomFilterControl::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    TvlControl::MouseDown(Button, Shift, X, Y);
    // Clicks are ignored while a list or value editor is open or a refused value waits for
    // correction, so the focused part cannot change under them.
    if (Button != mbLeft || FEditError || GetLinkIntf() == nullptr || FActivePopup != fcpkNone)
        return;
    TvlFilterControlHitTestInfo info;
    FViewInfo->GetHitTestInfo(Shift, TPoint{X, Y}, info);
    if (info.HitTest == fcpNone)
        return;
    SetFocusedPart(info.HitTest == fcpAddCondition ? FRows.back() : info.Row, info.HitTest, info.ValueIndex);
    MakeFocusedPartVisible();
    ActivateFocusedPart(fvaMouse, TPoint{X, Y});
}

void TvlCustomFilterControl::setHot(const TvlFilterControlHitTestInfo& AInfo)
{
    const TvlFilterControlHitTestInfo old = FHotInfo;
    if (old.HitTest == AInfo.HitTest && old.Row == AInfo.Row && old.ValueIndex == AInfo.ValueIndex)
        return;
    FHotInfo = AInfo;
    // Only buttons and values show the mouse: their rows are laid out and
    // repainted alone.
    auto tracked = [](TvlFilterControlPart APart) {
        return APart == fcpButton || APart == fcpValue || APart == fcpAddValue;
    };
    // The old row may have been removed since the last mouse move, so its pointer is looked up
    // among the current rows before use. A row that is both old and new is added once.
    std::vector<TvlCustomRowViewInfo*> rows;
    if (tracked(old.HitTest) && IndexOfRow(old.Row) >= 0)
        rows.push_back(old.Row);
    if (tracked(AInfo.HitTest) && IndexOfRow(AInfo.Row) >= 0 && AInfo.Row != old.Row)
        rows.push_back(AInfo.Row);
    // Moving between parts that do not show the mouse, in different rows, changes nothing on
    // screen. The add-condition line is excepted, because its state is checked below.
    if (!tracked(old.HitTest) && !tracked(AInfo.HitTest) && old.Row != AInfo.Row && old.HitTest != fcpAddCondition &&
        AInfo.HitTest != fcpAddCondition)
        return;
    for (TvlCustomRowViewInfo* row : rows) {
        FViewInfo->CalcRow(row);
        InvalidateRect(row->RowRect, false);
    }
    if (FViewInfo->CalcAddConditionState())
        InvalidateRect(FViewInfo->AddConditionRect(), true);
}

void TvlCustomFilterControl::MouseMove(TShiftState Shift, int X, int Y)
{
    TvlControl::MouseMove(Shift, X, Y);
    TvlFilterControlHitTestInfo info;
    FViewInfo->GetHitTestInfo(Shift, TPoint{X, Y}, info);
    // Reset to the default, the same value MouseLeave passes, so that moving over empty space
    // repeatedly compares as equal in setHot.
    if (info.HitTest == fcpNone)
        info = {};
    setHot(info);
}

void TvlCustomFilterControl::MouseLeave(TControl* AControl)
{
    TvlControl::MouseLeave(AControl);
    setHot({});
}

TCursor TvlCustomFilterControl::GetCurrentCursor(int X, int Y) const
{
    if (HotTrackActive()) {
        TvlFilterControlHitTestInfo info;
        FViewInfo->GetHitTestInfo({}, TPoint{X, Y}, info);
        if (info.HitTest != fcpNone)
            return crHandPoint;
    }
    return TvlControl::GetCurrentCursor(X, Y);
}

void TvlCustomFilterControl::FocusChanged()
{
    TvlControl::FocusChanged();
    Refresh();
}

// ---- scrolling --------------------------------------------------------------------------

int TvlCustomFilterControl::VisibleRowCount() const
{
    const int height = FViewInfo ? FViewInfo->RowHeight() : 0;
    // Counts whole rows: a client height of 110 with rows of 20 gives 5. At least 1 is returned,
    // so that paging moves even in a tiny window.
    return height > 0 ? std::max(1, GetClientBounds().Height() / height) : 1;
}

void TvlCustomFilterControl::clampScrollPositions()
{
    // There is one line more than there are rows. With 10 rows and 4 visible, the highest top row
    // is 7, which shows rows 7 to 9 and the add-condition line. The inner max keeps the upper
    // limit from falling below 0 when everything fits.
    FTopRow = std::clamp(FTopRow, 0, std::max(0, RowCount() - VisibleRowCount() + 1));
    FLeftOffset = std::clamp(FLeftOffset, 0, std::max(0, FViewInfo->MaxRowWidth() - GetClientBounds().Width() + 1));
}

void TvlCustomFilterControl::SetTopRow(int AValue)
{
    const int old = FTopRow;
    // The value is stored as given and then limited, so callers may overshoot. The refresh is
    // skipped if the limited value equals the old one.
    FTopRow = AValue;
    clampScrollPositions();
    if (FTopRow != old)
        Refresh();
}

void TvlCustomFilterControl::SetLeftOffset(int AValue)
{
    const int old = FLeftOffset;
    FLeftOffset = AValue;
    clampScrollPositions();
    if (FLeftOffset != old)
        Refresh();
}

void TvlCustomFilterControl::InitScrollBarsParameters()
{
    if (!FViewInfo)
        return;
    // One line more than the rows: the add-condition line.
    SetScrollBarInfo(sbVertical, 0, RowCount(), 1, VisibleRowCount(), FTopRow, true, true);
    SetScrollBarInfo(sbHorizontal, 0, std::max(0, FViewInfo->MaxRowWidth() - 1), 8, GetClientBounds().Width(),
                     FLeftOffset, true, true);
}

void TvlCustomFilterControl::Scroll(TScrollBarKind AScrollBarKind, TScrollCode AScrollCode, int& AScrollPos)
{
    const bool vertical = AScrollBarKind == sbVertical;
    const int line = vertical ? 1 : 8;
    const int page = vertical ? VisibleRowCount() : GetClientBounds().Width();
    int position = vertical ? FTopRow : FLeftOffset;
    switch (AScrollCode) {
    case scLineUp: position -= line; break;
    case scLineDown: position += line; break;
    case scPageUp: position -= page; break;
    case scPageDown: position += page; break;
    case scTrack:
    case scPosition: position = AScrollPos; break;
    case scTop: position = 0; break;
    // Deliberately beyond the last valid position; the setter below brings it back into range.
    case scBottom: position = vertical ? RowCount() : FViewInfo->MaxRowWidth(); break;
    default: return;
    }
    if (vertical)
        SetTopRow(position);
    else
        SetLeftOffset(position);
    // The limited position is reported back, so that the scroll bar shows where the view really
    // is.
    AScrollPos = vertical ? FTopRow : FLeftOffset;
}

void TvlCustomFilterControl::BoundsChanged()
{
    TvlControl::BoundsChanged();
    if (FViewInfo)
        Refresh();
}

void TvlCustomFilterControl::MakeFocusedPartVisible()
{
    // While updates are locked, or before the view info exists, there is no current layout to
    // measure against.
    if (FViewInfo == nullptr || FLockCount > 0)
        return;
    // The layout is computed twice: here for the row height and row list, and again after the top
    // row is settled, since the part rectangles depend on it.
    LayoutChanged();
    const int rowHeight = FViewInfo->RowHeight();
    const TRect client = GetClientBounds();
    const int index = FFocusedInfo.HitTest == fcpAddCondition ? RowCount() : IndexOfRow(FFocusedInfo.Row);
    if (index < 0 || rowHeight <= 0)
        return;
    int top = std::min(FTopRow, index);
    // Raises the top row just far enough. With rows of 20, a client height of 100 and index 7, top
    // stops at 3, where (7 - 3 + 1) * 20 = 100 fits. If not even one row fits, it stops at the
    // focused row.
    while (top < index && client.Top + (index - top + 1) * rowHeight > client.Bottom)
        ++top;
    FTopRow = top;
    LayoutChanged();
    TRect r = FFocusedInfo.HitTest == fcpAddCondition
                  ? FViewInfo->AddConditionRect()
                  : FViewInfo->PartRect(FFocusedInfo.Row, FFocusedInfo.HitTest, FFocusedInfo.ValueIndex);
    if (!r.IsEmpty()) {
        // A part past the right edge is moved in with 2 pixels to spare, and one past the left
        // edge is moved exactly to that edge. The right edge is tested first, so it decides if a
        // part sticks out on both sides.
        if (r.Right > client.Right)
            FLeftOffset += r.Right - client.Right + 2;
        else if (r.Left < client.Left)
            FLeftOffset -= client.Left - r.Left;
        FLeftOffset = std::max(0, FLeftOffset);
    }
    Refresh();
}
