// The text editor's lookup data and the list box of editor popups.
#include "platform/controls/Messages.h"
#include "ui/editors/vlTextEdit.h"

namespace {

// Keeps the current item of a text editor's lookup list and runs the popup list box that shows the
// items. FCurrentKey is the chosen item and FItemIndex the highlighted one; they part while the
// user moves through an open list, and meet again when the highlight is chosen or the list closes.
// Searches set both without announcing a selection, whereas SetCurrentKey announces it to the
// owner inside a scope that marks the lookup as changing. The list box reports a new highlight
// through OnSelectItem, which InitializeList connects, so that call has to come before the list is
// used.
struct TLookupChangingScope {
    IvlTextEditLookupDataOwner* Owner;
    // The earlier state is restored rather than false, so an inner scope does not end an outer
    // one.
    bool Saved;
    explicit TLookupChangingScope(IvlTextEditLookupDataOwner* AOwner) : Owner(AOwner), Saved(AOwner->LookupChanging())
    {
        Owner->SetLookupChanging(true);
    }
    ~TLookupChangingScope() { Owner->SetLookupChanging(Saved); }
    TLookupChangingScope(const TLookupChangingScope&) = delete;
    TLookupChangingScope& operator=(const TLookupChangingScope&) = delete;
};

}  // namespace

// ------------------------------------------------------------ lookup data

TvlCustomTextEditLookupData::TvlCustomTextEditLookupData(IvlTextEditLookupDataOwner* AOwner)
    : TvlInterfacedPersistent(nullptr), FOwner(AOwner)
{
}

TvlCustomTextEditLookupData::~TvlCustomTextEditLookupData()
{
    if (FListLink != nullptr)
        RemoveObjectLink(FListLink);
}

String TvlCustomTextEditLookupData::GetItem(int AIndex) const { return Properties()->LookupItems()->Strings(AIndex); }

int TvlCustomTextEditLookupData::GetItemCount() const { return Properties()->LookupItems()->Count(); }

// The pointer counts only while its link still has a target, which keeps a list destroyed
// elsewhere from being used.
TWinControl* TvlCustomTextEditLookupData::GetListControl() const
{
    return FListLink != nullptr && FListLink->Ref != nullptr ? FList : nullptr;
}

void TvlCustomTextEditLookupData::CloseList()
{
    // Puts the highlight back on the chosen item, so one that was merely moved to is forgotten
    // when the list closes.
    if (!FOwner->IsInsideDoEditing())
        SetListItemIndex(FCurrentKey);
}

String TvlCustomTextEditLookupData::GetKeyDisplayText(const Variant& AKey) const
{
    if (VarIsNull(AKey) || VarIsEmpty(AKey))
        return String();
    const int key = AKey.AsInteger();
    // A key may outlive its item when the items change; out of range it gives empty text.
    return key >= 0 && key < GetItemCount() ? GetItem(key) : String();
}

// Among equal items the first one wins.
int TvlCustomTextEditLookupData::FindItemIndex(const String& AText) const
{
    for (int i = 0; i < GetItemCount(); ++i)
        if (InternalCompareString(AText, GetItem(i), false))
            return i;
    return -1;
}

// Sets the chosen item and the highlight together without announcing a selection. With three items
// it takes -1 to 2; any other index leaves both as they are.
void TvlCustomTextEditLookupData::InternalSetCurrentKey(int AIndex)
{
    if (AIndex < -1 || AIndex >= GetItemCount())
        return;
    FCurrentKey = AIndex;
    SetListItemIndex(AIndex);
}

void TvlCustomTextEditLookupData::SetListItemIndex(int AIndex)
{
    // The same index again is skipped, except -1, which still has to reset the list box.
    if (AIndex < -1 || AIndex >= GetItemCount() || (AIndex == FItemIndex && AIndex != -1))
        return;
    if (TvlCustomEditListBox* list = static_cast<TvlCustomEditListBox*>(GetListControl());
        list != nullptr && GetItemCount() > 0) {
        // From -1 the list first goes to its top.
        if (AIndex == -1)
            list->SetItemIndex(0);
        list->SetItemIndex(AIndex);
    }
    // Assigned last, so AIndex stands whatever the list box reported during the calls above.
    FItemIndex = AIndex;
}

void TvlCustomTextEditLookupData::ListItemIndexChanged(TObject*)
{
    if (TvlCustomEditListBox* list = static_cast<TvlCustomEditListBox*>(GetListControl()))
        FItemIndex = list->ItemIndex();
}

// Selects by key and announces it when the key changed. The same key is announced again if the
// editor's text differs from the item, which brings the item's text back.
void TvlCustomTextEditLookupData::SetCurrentKey(const Variant& AKey)
{
    const int oldKey = FCurrentKey;
    InternalSetCurrentKey(VarIsNull(AKey) || VarIsEmpty(AKey) ? -1 : AKey.AsInteger());
    TLookupChangingScope changing(FOwner);
    if (FCurrentKey != oldKey)
        DoSelectItem();
    else if (FCurrentKey >= 0 && FCurrentKey < GetItemCount() && GetItem(FCurrentKey) != FOwner->LookupEditText())
        DoSelectItem();
}

void TvlCustomTextEditLookupData::SelectHighlightedItem()
{
    if (FItemIndex == -1)
        return;
    // Permission to edit is asked for just when the choice would change the current item.
    if (FItemIndex != FCurrentKey && !FOwner->LookupDoEditing())
        return;
    const int oldKey = FCurrentKey;
    SetCurrentKey(Variant(FItemIndex));
    // The current item chosen again still counts as a choice.
    if (FCurrentKey == oldKey)
        DoSelectItem();
}

// Moves from the highlighted item, or from the chosen one if nothing is highlighted. Without
// ACycle the target stops at the ends.
void TvlCustomTextEditLookupData::Go(TvlEditLookupDirection ADirection, bool ACycle)
{
    const int count = GetItemCount();
    if (count == 0)
        return;
    const int start = FItemIndex != -1 ? FItemIndex : FCurrentKey;
    // A page moves by one row less than it shows, but always by one at least:
    // a one-row list still pages.
    const int step = std::max(Properties()->GetDropDownPageRowCount() - 1, 1);
    int target = start;
    switch (ADirection) {
    case egdFirst:
        target = 0;
        break;
    case egdLast:
        target = count - 1;
        break;
    case egdNext:
        if (start >= count - 1)
            target = ACycle ? 0 : count - 1;
        else
            target = start + 1;
        break;
    case egdPrior:
        // From -1 without cycling the target stays -1: Up does not select anything in a list that
        // has no current item.
        if (start - 1 < 0)
            target = ACycle ? count - 1 : start;
        else
            target = start - 1;
        break;
    case egdPageUp:
        if (start == -1)
            target = ACycle ? count - 1 : -1;
        else if (start == 0 && ACycle)
            target = count - 1;
        else
            target = std::max(start - step, 0);
        break;
    case egdPageDown:
        if (start == count - 1 && ACycle)
            target = 0;
        else
            target = std::min(start == -1 ? step : start + step, count - 1);
        break;
    }
    TvlCustomEditListBox* list = static_cast<TvlCustomEditListBox*>(GetListControl());
    // Without a visible list the move is a choice at once. With one it moves the highlight alone,
    // unless the text is to follow immediately and the owner allows editing.
    if (list == nullptr || !list->IsVisible() ||
        (Properties()->ImmediateUpdateText() && FOwner->LookupDoEditing()))
        SetCurrentKey(Variant(target));
    else
        SetListItemIndex(target);
}

// Finds the first item that begins with AText, puts the rest of it in ATail and makes it current.
// With ANext the search starts behind the highlighted item and does not wrap round.
bool TvlCustomTextEditLookupData::InternalLocate(String& AText, String& ATail, bool AWholeText, bool ANext)
{
    const TvlEditEditingStyle style = Properties()->GetEditingStyle();
    auto fail = [&] {
        // A failed search clears the current item in the plain styles. The list styles keep it
        // when a typed part does not match, so a wrong letter does not lose the selection; an
        // esEditList still clears it for empty text.
        const bool clear = (style == esEditList && (AWholeText || AText.isEmpty())) ||
                           (style == esFixedList && AWholeText) || style == esEdit || style == esNoEdit;
        if (clear)
            InternalSetCurrentKey(-1);
        return false;
    };
    const int count = GetItemCount();
    if (count == 0)
        return fail();
    // Here the whole text has to equal an item; otherwise "Al" would make "Alpha" current through
    // the prefix search below.
    if (AWholeText && Properties()->ExactLookupMatch()) {
        const int index = FindItemIndex(AText);
        if (index < 0) {
            InternalSetCurrentKey(-1);
            return false;
        }
        ATail.clear();
        InternalSetCurrentKey(index);
        return true;
    }
    if (AText.isEmpty())
        return fail();
    const int length = int(AText.size());
    for (int i = ANext ? FItemIndex + 1 : 0; i < count; ++i) {
        const String item = GetItem(i);
        if (item.size() < length || !InternalCompareString(item.left(length), AText, false))
            continue;
        // Outside the plain edit style the typed part takes the item's spelling: if "al" is
        // accepted for "Alpha", AText becomes "Al" and ATail "pha".
        if (style != esEdit)
            AText = item.left(length);
        ATail = item.mid(length);
        InternalSetCurrentKey(i);
        return true;
    }
    return fail();
}

bool TvlCustomTextEditLookupData::Locate(String& AText, String& ATail, bool ANext)
{
    return InternalLocate(AText, ATail, false, ANext);
}

// Makes the current item follow the editor's text, except while the owner is inside its own
// DoEditing.
void TvlCustomTextEditLookupData::TextChanged()
{
    if (FOwner->IsInsideDoEditing())
        return;
    const String text = FOwner->LookupEditText();
    // Nothing current (-1) is no item: it has no text to compare.
    if (FItemIndex >= 0 && FItemIndex < GetItemCount() && InternalCompareString(GetItem(FItemIndex), text, false))
        return;
    // A copy, because the search may rewrite the text it is given.
    String whole = text;
    String tail;
    InternalLocate(whole, tail, true, false);
}

void TvlCustomTextEditLookupData::UpdateListItemCount()
{
    if (TvlCustomEditListBox* list = static_cast<TvlCustomEditListBox*>(GetListControl()))
        list->SetItemCount(GetItemCount());
}

// Creates the list box on first use, or again once the earlier one is gone, and brings it up to
// date on each call. If there is no list box class, nothing is set up.
void TvlCustomTextEditLookupData::InitializeList(TWinControl* AParent)
{
    if (GetListControl() == nullptr) {
        if (const auto listClass = GetListBoxClass()) {
            if (FListLink != nullptr)
                RemoveObjectLink(FListLink);
            FList = listClass(AParent);
            FList->SetEdit(FOwner);
            FListLink = AddObjectLink(FList);
        }
    }
    TvlCustomEditListBox* list = static_cast<TvlCustomEditListBox*>(GetListControl());
    if (list == nullptr)
        return;
    list->SetColor(FOwner->LookupBackgroundColor());
    if (const TFont* font = FOwner->LookupFont()) {
        list->Font()->Assign(font);
        list->Canvas()->SetFont(font);
    }
    list->SetParent(AParent);
    list->OnSelectItem = TNotifyEvent(this, &TvlCustomTextEditLookupData::ListItemIndexChanged);
    // The rows have to exist before one of them can be selected, so the count goes first.
    list->SetItemCount(GetItemCount());
    list->SetItemIndex(FItemIndex);
    list->RecreateWindow();
    TextChanged();
}

void TvlCustomTextEditLookupData::PositionList(const TRect& R)
{
    TvlCustomEditListBox* list = static_cast<TvlCustomEditListBox*>(GetListControl());
    if (list == nullptr)
        return;
    list->SetBounds(R.Left, R.Top, R.Width(), R.Height());
    // Setting the same width again makes the list work out its scroll bars for the new bounds,
    // which needs a window handle.
    if (list->HandleAllocated())
        list->SetScrollWidth(list->ScrollWidth());
}

bool TvlCustomTextEditLookupData::IsMouseOverList(const TPoint& AScreenPoint) const
{
    const TWinControl* list = GetListControl();
    if (list == nullptr)
        return false;
    // The point in the list's own coordinates, against its own rectangle.
    const TPoint p = list->ScreenToClient(AScreenPoint);
    return Rect(0, 0, list->Width(), list->Height()).Contains(p);
}

// ------------------------------------------------------------ list box

TvlCustomEditListBox::TvlCustomEditListBox(TComponent* AOwner) : TvlCustomInnerListBox(AOwner) {}

bool TvlCustomEditListBox::IsVisible() const { return HandleAllocated() && Visible(); }

void TvlCustomEditListBox::SetScrollWidth(int AWidth)
{
    // 0 first: the same width again still recalculates.
    FScrollWidth = 0;
    FScrollWidth = AWidth;
    UpdateScrollBars();
}

// Added rows hold empty strings and serve as places: drawing and measuring take their text from
// GetItemText. Rows are added and removed at the end, so the indexes of the others stay valid.
void TvlCustomEditListBox::SetItemCount(int ACount)
{
    TStrings* items = Items();
    if (items->Count() == ACount)
        return;
    items->BeginUpdate();
    while (items->Count() < ACount)
        items->Add(String());
    while (items->Count() > ACount)
        items->Delete(items->Count() - 1);
    items->EndUpdate();
}

// Moves the selection and raises OnSelectItem once, because Click stays quiet while
// FSettingItemIndex is set.
void TvlCustomEditListBox::SetItemIndexAndNotify(int Value)
{
    {
        // The list widget reports a selection set from here as a click too:
        // the event below is the one for it.
        const bool saved = FSettingItemIndex;
        FSettingItemIndex = true;
        SetItemIndex(Value);
        FSettingItemIndex = saved;
    }
    UpdateScrollBars();
    OnSelectItem(this);
}

// One sample text gives the height for all rows, so it depends on the font and not on the items.
int TvlCustomEditListBox::GetItemHeight() const
{
    return TextExtentForFont(Font(), QStringLiteral("Wg")).cy;
}

int TvlCustomEditListBox::GetItemWidth(int AIndex) const
{
    return TextExtentForFont(Font(), GetItemText(AIndex)).cx;
}

// The focus frame is drawn for the styles without free text; a list box with no editor attached
// draws none.
bool TvlCustomEditListBox::NeedDrawFocusRect() const
{
    if (FEdit == nullptr)
        return false;
    const TvlEditEditingStyle style = FEdit->LookupProperties()->GetEditingStyle();
    return style == esFixedList || style == esNoEdit;
}

void TvlCustomEditListBox::DrawItem(int AIndex, const TRect& R, TOwnerDrawState AState)
{
    if (DoDrawItem(AIndex, R, AState))
        return;
    // The background is filled before the index is checked, so an area without an item is painted
    // too.
    Canvas()->FillRect(R);
    if (AIndex < 0 || AIndex >= Items()->Count())
        return;
    TRect textRect = R;
    textRect.Left += 2;
    // DT_NOPREFIX draws an ampersand in an item as it is, instead of underlining the next letter.
    DrawTextOnCanvas(Canvas()->Canvas(), GetItemText(AIndex), textRect, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX,
                     clDefault);
}

void TvlCustomEditListBox::MouseMove(TShiftState Shift, int X, int Y)
{
    TvlCustomInnerListBox::MouseMove(Shift, X, Y);
    if (!FHotTrack || HasMouseCapture(this))
        return;
    const int index = ItemAtPos(TPoint{X, Y}, true);
    // Notifies just when the pointer reaches another item, since moves within one row would
    // otherwise repeat the event.
    if (index >= 0 && index != ItemIndex())
        SetItemIndexAndNotify(index);
}

void TvlCustomEditListBox::Click()
{
    TvlCustomInnerListBox::Click();
    if (FSettingItemIndex)
        return;
    UpdateScrollBars();
    OnSelectItem(this);
}

bool TvlCustomEditListBox::DoMouseWheel(TShiftState, int WheelDelta, const TPoint&)
{
    // The list takes the wheel whole, also at its ends: the wheel over an
    // open list never reaches the editor under it.
    const int lines = std::max(Mouse->WheelScrollLines(), 1);
    const int maxTop = std::max(Items()->Count() - 1, 0);
    // Each pass moves one row and is clamped, so with 3 lines an upward turn from top row 1 goes
    // to 0 and stays there.
    for (int i = 0; i < lines; ++i)
        SetTopIndex(std::clamp(WheelDelta > 0 ? TopIndex() - 1 : TopIndex() + 1, 0, maxTop));
    return true;
}

void TvlCustomEditListBox::Dispatch(TMessage& Message)
{
    if (Message.Msg == WM_MOUSEWHEEL && Container() == nullptr) {
        const TPoint p = PointFromLParam(Message.LParam);
        // The wheel distance is the signed high word: 0xFF88 has to become -120, not 65416, or a
        // downward turn would scroll up.
        if (DoMouseWheel(KeysToShiftState(LoWord(Message.WParam)), int16_t(HiWord(Message.WParam)), p))
            return;
    }
    TvlCustomInnerListBox::Dispatch(Message);
}
