/*
 * Implements a list box with a check on each row, keeping the rows' states and one edit value in
 * step. The container holds the value and paints the rows; its inner list owns the items, works
 * out the geometry and handles mouse and keys. A toggled item sends the states through
 * CheckStatesToEditValue into the container, while SetEditValue sends a value back through
 * EditValueToCheckStates. FStatesAreSource records which side was written last, so that a change
 * of items or format knows which side to recompute. Whatever alters the row height goes through
 * ResetItemHeight.
 */
#include "ui/controls/vlCheckListBox.h"

#include <algorithm>

#include "ui/controls/vlExtEditConsts.h"
#include "ui/controls/vlProgressBar.h"
#include "ui/editors/vlEditPaintUtils.h"
#include "ui/foundation/vlGraphics.h"
#include "ui/foundation/vxCore.h"

namespace {
const char* const checkStateNames[] = {"cbsUnchecked", "cbsChecked", "cbsGrayed"};
const TEnumInfo checkStateInfo{"TvlCheckBoxState", checkStateNames};
const char* const valueFormatNames[] = {"cvfCaptions", "cvfIndices", "cvfInteger", "cvfStatesString", "cvfCustom"};
const TEnumInfo valueFormatInfo{"TvlCheckStatesValueFormat", valueFormatNames};
const char* const imageLayoutNames[] = {"ilBeforeChecks", "ilAfterChecks"};
const TEnumInfo imageLayoutInfo{"TvlCheckListBoxImageLayout", imageLayoutNames};
}  // namespace

// ---- items -------------------------------------------------------------------------------

const TClassInfo& TvlCheckListBoxItem::StaticClassInfo()
{
    using C = TvlCheckListBoxItem;
    // The default ImageIndex of -1 means no image: DrawListItem paints only indexes from 0 up to
    // the image list's count.
    static const TClassInfo info = TClassInfoBuilder<C>("TvlCheckListBoxItem", &TvlCaptionItem::StaticClassInfo())
                                       .Bool("Enabled", &C::Enabled, &C::SetEnabled, true)
                                       .Int("ImageIndex", &C::ImageIndex, &C::SetImageIndex, -1)
                                       .Enum("State", checkStateInfo, &C::State, &C::SetState, cbsUnchecked)
                                       .Str("Text", &C::Text, &C::SetText)
                                       .Build();
    return info;
}

// Only another check list item supplies these four values; any other source goes straight to the
// base class. The item object is copied as a pointer, so both items then refer to the same object.
// The state goes through SetState, so the target list's format rule applies to it.
void TvlCheckListBoxItem::Assign(const TPersistent* Source)
{
    if (const auto* item = dynamic_cast<const TvlCheckListBoxItem*>(Source)) {
        SetEnabled(item->Enabled());
        SetImageIndex(item->ImageIndex());
        FItemObject = item->ItemObject();
        SetState(item->State());
    }
    TvlCaptionItem::Assign(Source);
}

// Null for an item that is in no check list collection, which is why SetState has a path without a
// list.
TvlCustomInnerCheckListBox* TvlCheckListBoxItem::innerList() const
{
    const auto* items = dynamic_cast<const TvlCheckListBoxItems*>(Collection());
    return items != nullptr ? items->InnerCheckListBox() : nullptr;
}

void TvlCheckListBoxItem::SetEnabled(bool Value)
{
    if (FEnabled == Value)
        return;
    FEnabled = Value;
    // Passing false reports this item alone, which lets Update refresh one row instead of
    // rebuilding the list.
    Changed(false);
}

void TvlCheckListBoxItem::SetImageIndex(int Value)
{
    if (FImageIndex == Value)
        return;
    FImageIndex = Value;
    Changed(false);
}

// Without a list box the state is simply stored, cbsGrayed included. With one, the row is
// repainted and, outside an update, the edit value is recomputed.
void TvlCheckListBoxItem::SetState(TvlCheckBoxState Value)
{
    TvlCustomInnerCheckListBox* inner = innerList();
    TvlCustomCheckListBox* box = inner != nullptr ? inner->CheckListBox() : nullptr;
    if (box == nullptr) {
        FState = Value;
        return;
    }
    // The integer format has no room for a third state. The conversion comes before the
    // comparison, so graying an unchecked item there changes nothing and repaints nothing.
    if (Value == cbsGrayed && box->EditValueFormat() == cvfInteger)
        Value = cbsUnchecked;
    if (FState == Value)
        return;
    FState = Value;
    inner->InvalidateItem(Index());
    // Inside an update the value is left to the collection's Update, which picks its source by
    // StatesAreSource.
    if (Collection()->UpdateCount() == 0)
        inner->CheckStatesToEditValue();
}

TvlCheckListBoxItems::TvlCheckListBoxItems(TvlCustomInnerCheckListBox* AOwner)
    : TvlCaptionItems(AOwner, ItemClassOf<TvlCheckListBoxItem>()), FInner(AOwner)
{
}

// This body runs before the base class's destructor, so nothing called from there can reach the
// list box through the pointer.
TvlCheckListBoxItems::~TvlCheckListBoxItems() { FInner = nullptr; }

// The count is tested before the item exists, so a refused item leaves the collection as it was.
// In the integer format the 64th item is accepted and the 65th throws.
TvlCheckListBoxItem* TvlCheckListBoxItems::Add()
{
    if (FInner != nullptr && FInner->CheckListBox() != nullptr)
        FInner->CheckListBox()->CheckItemCount(Count() + 1, FInner->CheckListBox()->EffectiveValueFormat());
    return static_cast<TvlCheckListBoxItem*>(TvlCaptionItems::Add());
}

TvlCheckListBoxItem* TvlCheckListBoxItems::Add(const String& AText, TvlCheckBoxState AState)
{
    // One update around the three steps lets text and state arrive together, and SetState does not
    // compute the value on its own meanwhile. EndUpdate has to run on the failing path too, or the
    // collection would stay locked.
    BeginUpdate();
    TvlCheckListBoxItem* item = nullptr;
    try {
        item = Add();
        item->SetText(AText);
        item->SetState(AState);
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
    return item;
}

// Compares pointers and returns the first match, so a null argument finds the first item without
// an object.
int TvlCheckListBoxItems::IndexOfObject(const TObject* AObject) const
{
    for (int i = 0; i < Count(); ++i)
        if (Items(i)->ItemObject() == AObject)
            return i;
    return -1;
}

// Returns the first of several equal texts. DataChange relies on the -1 for no match to clear the
// selection.
int TvlCheckListBoxItems::IndexOf(const String& AText) const
{
    for (int i = 0; i < Count(); ++i)
        if (InternalCompareString(Items(i)->Text(), AText, false))
            return i;
    return -1;
}

// Brings rows, states and value in line after the collection changes. Item names the one that
// changed; null means the whole collection. It first enforces the item limit, then refreshes the
// strings shown by the list, and last recomputes either the value or the states.
void TvlCheckListBoxItems::Update(TCollectionItem* Item)
{
    TvlCustomCheckListBox* box = FInner != nullptr ? FInner->CheckListBox() : nullptr;
    if (FRollingBack || box == nullptr || box->GetIsDestroying()) {
        TvlCaptionItems::Update(Item);
        return;
    }
    // Items that came in by another road than Add (assigning, streaming)
    // are taken out again before the error: the list never holds more than
    // its format can represent.
    const TvlCheckStatesValueFormat format = box->EffectiveValueFormat();
    if (format == cvfInteger && Count() > 64) {
        // Each Delete can call Update again. The flag sends those calls down the short path above,
        // so they neither start another rollback nor rebuild the rows.
        FRollingBack = true;
        try {
            while (Count() > 64)
                Delete(Count() - 1);
        } catch (...) {
            FRollingBack = false;
            throw;
        }
        FRollingBack = false;
        // The throw below skips the rest of this call, so the rows are rebuilt here for the items
        // that remain. The nested call finds no more than 64 items and therefore does not roll
        // back again.
        Update(nullptr);
        // With 70 items assigned, six are deleted and this asks for 64 + 1, which the integer
        // format refuses with the usual error.
        box->CheckItemCount(Count() + 1, format);
    }
    TvlCaptionItems::Update(Item);

    // The qualified call reaches the base class's strings, which supply the visible rows, and not
    // the item collection of the same name.
    TStrings* strings = FInner->TvlCustomInnerListBox::Items();
    // Equal counts mean that one row can be replaced in place. After an insertion or removal the
    // counts differ and the strings are rebuilt.
    if (Item != nullptr && strings->Count() == Count()) {
        strings->Put(Item->Index(), static_cast<TvlCheckListBoxItem*>(Item)->Text());
        FInner->InvalidateItem(Item->Index());
    } else {
        // Clearing the strings loses the scroll position and the selection, so both are saved
        // first. The selection is limited to the last row: 5 becomes 2 when three items remain,
        // and -1 when none do.
        const int top = FInner->TopIndex(), index = FInner->ItemIndex();
        strings->BeginUpdate();
        try {
            strings->Clear();
            for (int i = 0; i < Count(); ++i)
                strings->Add(Items(i)->Text());
        } catch (...) {
            strings->EndUpdate();
            throw;
        }
        strings->EndUpdate();
        FInner->SetTopIndex(top);
        FInner->SetItemIndex(std::min(index, Count() - 1));
    }
    // If the states were written last, they produce a new value; otherwise the value sets the
    // states, including those of newly added items.
    if (box->StatesAreSource())
        FInner->CheckStatesToEditValue();
    else
        FInner->EditValueToCheckStates();
}

// ---- the inner check list box -----------------------------------------------------------

TvlCustomInnerCheckListBox::TvlCustomInnerCheckListBox(TvlCustomCheckListBox* AOwner)
    : TvlCustomInnerListBox(AOwner), FMetrics(GetMetrics())
{
    FItems = std::make_unique<TvlCheckListBoxItems>(this);
}

TvlCustomInnerCheckListBox::~TvlCustomInnerCheckListBox()
{
    // Tracking was started with this object as the listener, so it has to end before the object
    // goes away.
    EndMouseTracking(this);
    FItems.reset();
}

TvlCustomCheckListBox* TvlCustomInnerCheckListBox::CheckListBox() const
{
    // The cast gives null when the container is of another class, and also once the container's
    // destruction has passed on to its base classes. That is why the methods here test the result.
    return dynamic_cast<TvlCustomCheckListBox*>(Container());
}

bool TvlCustomInnerCheckListBox::CanFocus() const
{
    const TvlCustomCheckListBox* box = CheckListBox();
    return box != nullptr ? box->CanFocus() : TvlCustomInnerListBox::CanFocus();
}

// Created on first use, with a handler that lays the rows out again whenever the bitmap changes.
// Const methods read FGlyph directly, so null and an empty bitmap both have to count as no glyph.
TBitmap* TvlCustomInnerCheckListBox::Glyph()
{
    if (FGlyph == nullptr) {
        FGlyph = std::make_unique<TBitmap>();
        FGlyph->OnChange = TNotifyEvent::FromFunction([this](TObject*) { ResetItemHeight(); });
    }
    return FGlyph.get();
}

void TvlCustomInnerCheckListBox::SetGlyph(const TBitmap* Value)
{
    Glyph()->Assign(Value);
    ResetItemHeight();
}

void TvlCustomInnerCheckListBox::SetGlyphCount(int Value)
{
    if (FGlyphCount == Value)
        return;
    FGlyphCount = Value;
    // The count affects the size of the check only when there is a strip to divide.
    if (FGlyph != nullptr && !FGlyph->Empty())
        ResetItemHeight();
}

bool TvlCustomInnerCheckListBox::UseRightToLeftAlignment() const
{
    const TvlCustomCheckListBox* box = CheckListBox();
    return box != nullptr && box->BiDiMode() == bdRightToLeft;
}

// ---- geometry

TSize TvlCustomInnerCheckListBox::GetCheckElementSize() const
{
    const TvlCustomCheckListBox* box = CheckListBox();
    const TvlLookAndFeel* lf = box != nullptr ? box->GetStyle()->LookAndFeel() : nullptr;
    TSize size{0, 0};
    ::GetCheckElementSize(Canvas(), lf != nullptr && lf->NativeStyle(), FGlyph.get(), size,
                          lf != nullptr ? lf->SkinPainter() : nullptr, FGlyphCount);
    return size;
}

int TvlCustomInnerCheckListBox::GetCheckBorderOffset() const
{
    const TvlCustomCheckListBox* box = CheckListBox();
    const TvlLookAndFeel* lf = box != nullptr ? box->GetStyle()->LookAndFeel() : nullptr;
    const bool hasGlyph = FGlyph != nullptr && !FGlyph->Empty() && FGlyphCount > 0;
    return GetCheckElementBorderOffsetByKind(lf != nullptr ? lf->Kind() : lfStandard,
                                             box != nullptr && box->NativeChecks(), hasGlyph,
                                             lf != nullptr ? lf->SkinPainter() : nullptr);
}

// The element without its blank ring: 13 pixels with an offset of 1 leave 11. Layout and hit
// testing use this size, and GetCheckRect adds the ring back for painting.
TSize TvlCustomInnerCheckListBox::GetCheckSize() const
{
    const TSize s = GetCheckElementSize();
    const int b = GetCheckBorderOffset();
    return TSize{s.cx - 2 * b, s.cy - 2 * b};
}

// Width of the strip beside the text that holds check and image. Its sums have to agree with the
// offsets in GetCheckRect and GetImageRect, or the text would overlap them. With an indent of 2, a
// gap of 3, a margin of 1 and a check of 13, it is 2 + 3 + 2 + 13 = 20.
int TvlCustomInnerCheckListBox::GetCheckAreaWidth() const
{
    const TvlCustomCheckListBox* box = CheckListBox();
    const bool checks = box != nullptr && box->ShowChecks();
    const TImageList* images = box != nullptr ? box->Images() : nullptr;
    int result = FMetrics.LeftIndent;
    if (checks || (images != nullptr && images->Width() > 0 && images->Height() > 0))
        result += FMetrics.AreaGap;
    if (checks)
        result += 2 * FMetrics.CheckMargin + GetCheckSize().cx;
    if (images != nullptr)
        result += images->Width() + 2 * FMetrics.ImageMargin;
    return result;
}

// R is the whole row, check area included. The check is centred vertically: in a 20 pixel row
// starting at 40, a check 13 high runs from 43 to 56. Without checks the result is empty.
TRect TvlCustomInnerCheckListBox::GetCheckRect(const TRect& R, bool AWidened) const
{
    const TvlCustomCheckListBox* box = CheckListBox();
    if (box == nullptr || !box->ShowChecks())
        return TRect{0, 0, 0, 0};
    const TSize check = GetCheckSize();
    int offset = FMetrics.LeftIndent + FMetrics.CheckMargin;
    // An image placed before the check pushes it inwards by its width and both margins.
    // GetImageRect makes the opposite shift for ilAfterChecks, so only one of the two moves.
    if (box->ImageLayout() == ilBeforeChecks && box->Images() != nullptr)
        offset += box->Images()->Width() + 2 * FMetrics.ImageMargin;
    TRect result;
    result.Top = R.Top + (R.Height() - check.cy) / 2;
    result.Bottom = result.Top + check.cy;
    // Right to left, the same offset counts from the right edge, which mirrors the row.
    if (UseRightToLeftAlignment()) {
        result.Right = R.Right - offset;
        result.Left = result.Right - check.cx;
    } else {
        result.Left = R.Left + offset;
        result.Right = result.Left + check.cx;
    }
    // Painting needs the element with its ring, because DrawCheckElement insets the frame by the
    // same offset again.
    if (AWidened) {
        const int b = GetCheckBorderOffset();
        InflateRect(result, b, b);
    }
    return result;
}

TRect TvlCustomInnerCheckListBox::GetImageRect(const TRect& R) const
{
    const TvlCustomCheckListBox* box = CheckListBox();
    const TImageList* images = box != nullptr ? box->Images() : nullptr;
    if (images == nullptr)
        return TRect{0, 0, 0, 0};
    int offset = FMetrics.LeftIndent + FMetrics.ImageMargin;
    if (box->ShowChecks() && box->ImageLayout() == ilAfterChecks)
        offset += GetCheckSize().cx + 2 * FMetrics.CheckMargin;
    TRect result;
    result.Top = R.Top + (R.Height() - images->Height()) / 2;
    result.Bottom = result.Top + images->Height();
    if (UseRightToLeftAlignment()) {
        result.Right = R.Right - offset;
        result.Left = result.Right - images->Width();
    } else {
        result.Left = R.Left + offset;
        result.Right = result.Left + images->Width();
    }
    return result;
}

// The tallest of text, check and image decides, the last two with their margins. Text of 15 beside
// a check of 15 with a margin of 1 gives 17. GetHeightForRows multiplies this figure.
int TvlCustomInnerCheckListBox::GetStandardItemHeight() const
{
    const TvlCustomCheckListBox* box = CheckListBox();
    int result = TextHeightForFont(Font(), QStringLiteral("Zg"));
    if (box != nullptr && box->ShowChecks())
        result = std::max(result, GetCheckSize().cy + 2 * FMetrics.CheckMargin);
    if (box != nullptr && box->Images() != nullptr)
        result = std::max(result, box->Images()->Height() + 2 * FMetrics.ImageMargin);
    return result;
}

void TvlCustomInnerCheckListBox::LookAndFeelChanged()
{
    TvlCustomInnerListBox::LookAndFeelChanged();
    // The size of the check depends on the skin, the theme and the kind of look and feel.
    ResetItemHeight();
}

// Called after changes to font, glyph, images, look and feel or the visibility of checks. Without
// a window there are no rows to lay out yet.
void TvlCustomInnerCheckListBox::ResetItemHeight()
{
    if (!HandleAllocated())
        return;
    // The rows take the new height when the list lays them out again.
    RecreateControlWnd(this);
    UpdateScrollBars();
    FullRepaint();
}

int TvlCustomInnerCheckListBox::CheckAtPos(const TPoint& P) const
{
    const int index = ItemAtPos(P, true);
    // Rows come from the string list, which can for a moment be longer than the item collection.
    if (index < 0 || index >= FItems->Count())
        return -1;
    return GetCheckRect(ItemRect(index), false).Contains(P) ? index : -1;
}

// ---- painting

void TvlCustomInnerCheckListBox::FullRepaint()
{
    if (HandleAllocated())
        Invalidate();
}

// The limit is the number of rows in the string list, since ItemRect needs an existing row. An
// index outside it is ignored, which matters while items and rows differ in number.
void TvlCustomInnerCheckListBox::InvalidateItem(int AIndex)
{
    if (HandleAllocated() && AIndex >= 0 && AIndex < TvlCustomInnerListBox::Items()->Count())
        {
        const TRect r = ItemRect(AIndex);
        InvalidateRect(Handle(), &r, true);
    }
}

// Accepts -1, the value for no check, so setHotAndPressed can pass its old and new indexes without
// testing them.
void TvlCustomInnerCheckListBox::invalidateCheck(int AIndex)
{
    if (HandleAllocated() && AIndex >= 0 && AIndex < TvlCustomInnerListBox::Items()->Count())
        {
        const TRect r = GetCheckRect(ItemRect(AIndex), true);
        InvalidateRect(Handle(), &r, false);
    }
}

// Takes the check area off the row, so the rectangle handed over covers the text only;
// DrawListItem adds the same width back to find the check and the image. The two must use the same
// GetCheckAreaWidth.
void TvlCustomInnerCheckListBox::DrawItem(int Index, const TRect& Rect, TOwnerDrawState State)
{
    TvlCustomCheckListBox* box = CheckListBox();
    if (box == nullptr || FItems->Count() == 0) {
        TvlCustomInnerListBox::DrawItem(Index, Rect, State);
        return;
    }
    TRect r = Rect;
    if (UseRightToLeftAlignment())
        r.Right -= GetCheckAreaWidth();
    else
        r.Left += GetCheckAreaWidth();
    box->DrawListItem(Index, r, State);
}

// ---- states and value

void TvlCustomInnerCheckListBox::CheckStatesToEditValue()
{
    TvlCustomCheckListBox* box = CheckListBox();
    if (box == nullptr)
        return;
    TvlCheckStates states(size_t(FItems->Count()));
    for (int i = 0; i < FItems->Count(); ++i)
        states[size_t(i)] = FItems->Items(i)->State();
    Variant value;
    // Each direction has its own handler and uses it even when the other one is not set.
    if (box->OnCheckStatesToEditValue)
        box->OnCheckStatesToEditValue(box, states, value);
    else
        value = ::CheckStatesToEditValue(states, FItems.get(), box->EditValueFormat());
    // This setter stores the value without converting it back. SetEditValue would mark the value
    // as the source and set the states again.
    box->setEditValueFromStates(value);
}

void TvlCustomInnerCheckListBox::EditValueToCheckStates()
{
    TvlCustomCheckListBox* box = CheckListBox();
    if (box == nullptr)
        return;
    // The states start unchecked, so a handler needs to fill in only the others.
    TvlCheckStates states(size_t(FItems->Count()), cbsUnchecked);
    if (box->OnEditValueToCheckStates)
        box->OnEditValueToCheckStates(box, box->EditValue(), states);
    else
        CalculateCheckStates(box->EditValue(), FItems.get(), box->EditValueFormat(), states);
    FItems->LockChanges(true);
    try {
        // The handler may have changed the size of the vector, so the loop stops at the shorter of
        // the two. Items beyond it keep their state.
        for (int i = 0; i < FItems->Count() && i < int(states.size()); ++i)
            FItems->Items(i)->SetState(states[size_t(i)]);
    } catch (...) {
        FItems->LockChanges(false);
        throw;
    }
    FItems->LockChanges(false);
}

// The range test lets callers pass -1 for no row or no check.
bool TvlCustomInnerCheckListBox::isItemEnabled(int AIndex) const
{
    return AIndex >= 0 && AIndex < FItems->Count() && FItems->Items(AIndex)->Enabled();
}

// With graying allowed the cycle is unchecked, grayed, checked, unchecked; otherwise, and in the
// integer format, it only alternates. Disabled items and a list that cannot be modified are left
// alone.
void TvlCustomInnerCheckListBox::ToggleClickCheck(int AIndex)
{
    TvlCustomCheckListBox* box = CheckListBox();
    if (box == nullptr || !isItemEnabled(AIndex) || !box->CanModify())
        return;
    TvlCheckListBoxItem* item = FItems->Items(AIndex);
    // Read before SetState, because the click event reports both the old and the new state.
    const TvlCheckBoxState old = item->State();
    TvlCheckBoxState state = cbsChecked;
    if (old == cbsChecked)
        state = cbsUnchecked;
    else if (old == cbsUnchecked && FAllowGrayed && box->EditValueFormat() != cvfInteger)
        state = cbsGrayed;
    item->SetState(state);
    DoClickCheck(AIndex, old, state);
}

void TvlCustomInnerCheckListBox::DoClickCheck(int AIndex, TvlCheckBoxState APrevState, TvlCheckBoxState ANewState)
{
    if (OnClickCheck)
        OnClickCheck(CheckListBox(), AIndex, APrevState, ANewState);
}

// ---- mouse and keys

void TvlCustomInnerCheckListBox::setHotAndPressed(int AHot, int APressed)
{
    // Only a real change repaints, and then only the check that loses the look and the one that
    // gains it. Repeated mouse moves over one check cost nothing.
    if (AHot != FHotCheckIndex) {
        invalidateCheck(FHotCheckIndex);
        FHotCheckIndex = AHot;
        invalidateCheck(AHot);
    }
    if (APressed != FPressedCheckIndex) {
        invalidateCheck(FPressedCheckIndex);
        FPressedCheckIndex = APressed;
        invalidateCheck(APressed);
    }
}

void TvlCustomInnerCheckListBox::Dispatch(TMessage& Message)
{
    switch (Message.Msg) {
    case WM_LBUTTONDOWN:
        leftButtonDown(Message);
        return;
    // Scrolling moves the rows under a cursor that stands still, so the base class scrolls first
    // and the check under the cursor is looked up afterwards.
    case WM_HSCROLL: case WM_VSCROLL: case WM_MOUSEWHEEL:
        TvlCustomInnerListBox::Dispatch(Message);
        updateHotAndPressedAtCursor();
        return;
    case CM_FONTCHANGED:
        TvlCustomInnerListBox::Dispatch(Message);
        ResetItemHeight();
        return;
    case CM_COLORCHANGED:
        TvlCustomInnerListBox::Dispatch(Message);
        FullRepaint();
        return;
    case CM_MOUSEENTER:
        TvlCustomInnerListBox::Dispatch(Message);
        BeginMouseTracking(this, ClientRect(), this);
        return;
    default:
        TvlCustomInnerListBox::Dispatch(Message);
    }
}

// Notes which check was pressed before the base class handles the message, since that may scroll
// the row away. MouseDown runs inside that dispatch and reads FClickCheckIndex, which is therefore
// valid only for its duration.
void TvlCustomInnerCheckListBox::leftButtonDown(TMessage& Message)
{
    TvlCustomCheckListBox* box = CheckListBox();
    if (box == nullptr) {
        TvlCustomInnerListBox::Dispatch(Message);
        return;
    }
    const TPoint p = PointFromLParam(Message.LParam);
    // A list that shows no checks and cannot be modified keeps its selection: the message is not
    // passed on, but focus and the MouseDown call still take place.
    if (!box->ShowChecks() && !box->CanModify()) {
        if (CanFocus())
            SetFocus();
        MouseDown(mbLeft, KeysToShiftState(Message.WParam), p.X, p.Y);
        return;
    }
    FClickCheckIndex = CheckAtPos(p);
    // A last row ending at 104 in a client area 100 high is cut off, so the press may scroll it
    // away from under the cursor.
    if (FClickCheckIndex >= 0)
        FClickFullyVisible = ItemRect(FClickCheckIndex).Bottom <= ClientHeight();
    // A press on a check never starts a drag.
    const bool onCheck = FClickCheckIndex >= 0;
    if (onCheck)
        SetDragMode(dmManual);
    try {
        TvlCustomInnerListBox::Dispatch(Message);
    } catch (...) {
        SetDragMode(box->DragMode());
        FClickCheckIndex = -1;
        throw;
    }
    // The drag mode is taken from the container again on both paths; otherwise one press on a
    // check would switch off dragging for good.
    SetDragMode(box->DragMode());
    FClickCheckIndex = -1;
}

void TvlCustomInnerCheckListBox::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    TvlCustomInnerListBox::MouseDown(Button, Shift, X, Y);
    TvlCustomCheckListBox* box = CheckListBox();
    // FClickCheckIndex is -1 for a press beside the checks, which isItemEnabled refuses.
    if (Button != mbLeft || box == nullptr || !isItemEnabled(FClickCheckIndex))
        return;
    // With automatic dragging, or when the press scrolled the item into
    // view, the toggle cannot wait for the release.
    if (box->DragMode() == dmAutomatic || !FClickFullyVisible)
        ToggleClickCheck(FClickCheckIndex);
    else {
        // Only remembers the check and shows it pressed; the toggle is made in MouseUp.
        FDownCheckIndex = FClickCheckIndex;
        setHotAndPressed(-1, FDownCheckIndex);
    }
}

void TvlCustomInnerCheckListBox::MouseMove(TShiftState Shift, int X, int Y)
{
    TvlCustomInnerListBox::MouseMove(Shift, X, Y);
    const TvlCustomCheckListBox* box = CheckListBox();
    if (box == nullptr)
        return;
    // Without the capture, an automatic drag has taken over the press, so the pending check is
    // dropped.
    if (box->DragMode() == dmAutomatic && !HasMouseCapture(this)) {
        FDownCheckIndex = -1;
        setHotAndPressed(FHotCheckIndex, -1);
    }
    const int check = CheckAtPos(TPoint{X, Y});
    // With no press pending the hot look follows the cursor, but only while no button or modifier
    // key is down; otherwise it stays where it was.
    if (FDownCheckIndex < 0) {
        const bool free = !Shift.Contains(ssLeft) && !Shift.Contains(ssRight) && !Shift.Contains(ssMiddle)
                          && !Shift.Contains(ssShift) && !Shift.Contains(ssCtrl) && !Shift.Contains(ssAlt);
        setHotAndPressed(free ? check : FHotCheckIndex, FPressedCheckIndex);
    } else {
        // During a press the check looks pressed only while the cursor is over it. FDownCheckIndex
        // is kept, so moving off and back again shows the press once more.
        setHotAndPressed(-1, check == FDownCheckIndex ? FDownCheckIndex : -1);
    }
    BeginMouseTracking(this, ClientRect(), this);
}

void TvlCustomInnerCheckListBox::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    TvlCustomInnerListBox::MouseUp(Button, Shift, X, Y);
    const TvlCustomCheckListBox* box = CheckListBox();
    // With automatic dragging MouseDown has already toggled the check, so the release must not
    // toggle it a second time.
    if (Button != mbLeft || box == nullptr || box->DragMode() == dmAutomatic)
        return;
    const int check = CheckAtPos(TPoint{X, Y});
    // The release counts only over the check that still looks pressed, so sliding off it cancels
    // the click.
    if (FPressedCheckIndex >= 0 && check == FPressedCheckIndex && isItemEnabled(check))
        ToggleClickCheck(check);
    FDownCheckIndex = -1;
    const bool free = !Shift.Contains(ssLeft) && !Shift.Contains(ssRight) && !Shift.Contains(ssMiddle)
                      && !Shift.Contains(ssShift) && !Shift.Contains(ssCtrl) && !Shift.Contains(ssAlt);
    setHotAndPressed(free ? check : -1, -1);
}

// Applies the rules of MouseMove without a mouse message, reading the cursor and the keys
// directly.
void TvlCustomInnerCheckListBox::updateHotAndPressedAtCursor()
{
    if (!HandleAllocated())
        return;
    TPoint p;
    InternalGetCursorPos(p);
    p = ScreenToClient(p);
    const TShiftState shift = InternalGetShiftState();
    const int check = CheckAtPos(p);
    if (FDownCheckIndex >= 0)
        setHotAndPressed(-1, check == FDownCheckIndex ? FDownCheckIndex : -1);
    else
        setHotAndPressed(shift.Empty() ? check : FHotCheckIndex, FPressedCheckIndex);
}

// Clears both looks but not FDownCheckIndex, so a press that is still held shows again when the
// cursor returns.
void TvlCustomInnerCheckListBox::MouseLeave()
{
    setHotAndPressed(-1, -1);
    EndMouseTracking(this);
}

void TvlCustomInnerCheckListBox::MouseLeave(TControl* AControl)
{
    TvlCustomInnerListBox::MouseLeave(AControl);
    MouseLeave();
}

// Windows sends a double-click message in place of the second button press, so leftButtonDown does
// not run for it and the toggle is made here.
void TvlCustomInnerCheckListBox::DblClick()
{
    TvlCustomInnerListBox::DblClick();
    const int index = ItemIndex();
    if (!isItemEnabled(index) || !HandleAllocated())
        return;
    TPoint p;
    InternalGetCursorPos(p);
    p = ScreenToClient(p);
    // A double click on the check toggles it in any case; elsewhere on the row it does so only
    // when FAllowDblClickToggle is set.
    if (CheckAtPos(p) == index || FAllowDblClickToggle)
        ToggleClickCheck(index);
}

void TvlCustomInnerCheckListBox::Click()
{
    const TvlCustomCheckListBox* box = CheckListBox();
    // Matches leftButtonDown: a list without checks that cannot be modified reports no click.
    if (box == nullptr || box->ShowChecks() || box->CanModify())
        TvlCustomInnerListBox::Click();
}

void TvlCustomInnerCheckListBox::KeyPress(QChar& Key)
{
    // With no row selected the index is -1, and ToggleClickCheck does nothing.
    if (Key == QChar(' '))
        ToggleClickCheck(ItemIndex());
    TvlCustomInnerListBox::KeyPress(Key);
}

bool TvlCustomInnerCheckListBox::ExecuteAction(TBasicAction* Action)
{
    const TvlCustomCheckListBox* box = CheckListBox();
    // The data binding is asked only when the base class did not handle the action.
    return TvlCustomInnerListBox::ExecuteAction(Action)
           || (box != nullptr && box->DataBinding()->ExecuteAction(Action));
}

bool TvlCustomInnerCheckListBox::UpdateAction(TBasicAction* Action)
{
    const TvlCustomCheckListBox* box = CheckListBox();
    return TvlCustomInnerListBox::UpdateAction(Action)
           || (box != nullptr && box->DataBinding()->UpdateAction(Action));
}

// ---- the container -------------------------------------------------------------------------

TvlCustomCheckListBox::TvlCustomCheckListBox(TComponent* AOwner)
    : TvlListBoxContainer(AOwner), FEditValue(int64_t{0})
{
    // The inner list has to exist before anything else is set up, as most setters of this class go
    // straight to it.
    SetInnerList(GetInnerCheckListBoxClass()(this));
    SetBounds(Left(), Top(), 121, 97);
    FImagesLink.OnChange = TNotifyEvent::FromFunction([this](TObject*) { InnerCheckListBox()->ResetItemHeight(); });
}

TvlCustomCheckListBox::~TvlCustomCheckListBox()
{
    // The image list holds a pointer to FImagesLink, a member of this object, and must let go of
    // it before the object is gone.
    if (FImages != nullptr)
        FImages->UnRegisterChanges(&FImagesLink);
}

// The default of 6 glyphs is a full strip for GetCheckGlyphIndex: three states at rest and three
// pressed.
const TClassInfo& TvlCheckListBox::StaticClassInfo()
{
    using C = TvlCheckListBox;
    static const TClassInfo info =
        TClassInfoBuilder<C>("TvlCheckListBox", &TvlListBoxContainer::StaticClassInfo())
            .Bool("AllowDblClickToggle", &C::AllowDblClickToggle, &C::SetAllowDblClickToggle, true)
            .Bool("AllowGrayed", &C::AllowGrayed, &C::SetAllowGrayed, false)
            .Enum("EditValueFormat", valueFormatInfo, &C::EditValueFormat, &C::SetEditValueFormat, cvfInteger)
            .Int("GlyphCount", &C::GlyphCount, &C::SetGlyphCount, 6)
            .Enum("ImageLayout", imageLayoutInfo, &C::ImageLayout, &C::SetImageLayout, ilBeforeChecks)
            .Collection("Items", &C::Items, &C::SetItems)
            .Bool("ShowChecks", &C::ShowChecks, &C::SetShowChecks, true)
            .Bool("Sorted", &C::Sorted, &C::SetSorted, false)
            .Build();
    return info;
}

TvlInnerCheckListBoxClass TvlCustomCheckListBox::GetInnerCheckListBoxClass() const
{
    return [](TvlCustomCheckListBox* AOwner) { return new TvlCustomInnerCheckListBox(AOwner); };
}

void TvlCustomCheckListBox::SetItems(const TvlCheckListBoxItems* Value)
{
    Items()->Assign(Value);
    // The new items take their states from the stored value, read again from the data binding.
    DataChange();
}

TvlEditBorderStyle TvlCustomCheckListBox::CheckBorderStyle() const
{
    switch (GetStyle()->LookAndFeel()->Kind()) {
    case lfFlat: return ebsFlat;
    case lfUltraFlat: return ebsUltraFlat;
    case lfOffice11: return ebsOffice11;
    default: return ebs3D;
    }
}

// Checks are native only if the look and feel asks for it and visual styles are in use for both
// the button and the combo box theme.
bool TvlCustomCheckListBox::NativeChecks() const
{
    return GetStyle()->LookAndFeel()->NativeStyle() && AreVisualStylesMustBeUsed(true, totButton)
           && AreVisualStylesMustBeUsed(true, totComboBox);
}

// Only both handlers together make the format custom and so lift the limit of 64 items. With one
// of them, FEditValueFormat still counts.
TvlCheckStatesValueFormat TvlCustomCheckListBox::EffectiveValueFormat() const
{
    return OnEditValueToCheckStates && OnCheckStatesToEditValue ? cvfCustom : FEditValueFormat;
}

// The integer format stores one bit per item in a 64-bit value, so 64 items is the most it can
// hold.
void TvlCustomCheckListBox::CheckItemCount(int ACount, TvlCheckStatesValueFormat AFormat) const
{
    if (AFormat == cvfInteger && ACount > 64)
        throw EvxException(GetResourceString(vlSCheckControlIncorrectItemCount));
}

// Without an OnEditValueChanged handler this returns false even for a different value; it only
// decides whether the event is due.
bool TvlCustomCheckListBox::isChange(const Variant& ANewValue) const
{
    return OnEditValueChanged && !InternalVarEqualsExact(ANewValue, FEditValue);
}

void TvlCustomCheckListBox::setEditValueFromStates(const Variant& AValue)
{
    // Compared before FEditValue is overwritten. The event comes last, so its handler already sees
    // the new value.
    const bool changed = isChange(AValue);
    FEditValue = AValue;
    FStatesAreSource = true;
    if (changed)
        DoEditValueChanged();
}

void TvlCustomCheckListBox::SetEditValue(const Variant& Value)
{
    FStatesAreSource = false;
    const bool changed = isChange(Value);
    FEditValue = Value;
    // The value must be stored by now, because the inner list reads it back through EditValue().
    InnerCheckListBox()->EditValueToCheckStates();
    if (changed)
        DoEditValueChanged();
}

void TvlCustomCheckListBox::DoEditValueChanged()
{
    if (OnEditValueChanged)
        OnEditValueChanged(this);
}

void TvlCustomCheckListBox::SetEditValueFormat(TvlCheckStatesValueFormat Value)
{
    if (FEditValueFormat == Value)
        return;
    // Refused before anything changes: the list stays in a format that
    // represents it.
    const bool custom = OnEditValueToCheckStates && OnCheckStatesToEditValue;
    // Going from captions to integers with 70 items throws here, and FEditValueFormat keeps its
    // old value.
    CheckItemCount(Items()->Count(), custom ? cvfCustom : Value);
    FEditValueFormat = Value;
    TvlCustomInnerCheckListBox* inner = InnerCheckListBox();
    // If the states were written last they are encoded in the new format. Otherwise the value
    // stays as it is and is read again by the new format's rules.
    if (FStatesAreSource) {
        // Grayed items have to be unchecked before the value is computed, because SetState
        // converts only states set from now on.
        if (Value == cvfInteger) {
            Items()->LockChanges(true);
            Items()->BeginUpdate();
            try {
                for (int i = 0; i < Items()->Count(); ++i)
                    if (Items()->Items(i)->State() == cbsGrayed)
                        Items()->Items(i)->SetState(cbsUnchecked);
            } catch (...) {
                Items()->EndUpdate();
                Items()->LockChanges(false);
                throw;
            }
            Items()->EndUpdate();
            Items()->LockChanges(false);
        }
        inner->CheckStatesToEditValue();
    } else {
        inner->EditValueToCheckStates();
    }
}

void TvlCustomCheckListBox::SetImages(TImageList* Value)
{
    if (FImages == Value)
        return;
    // The old list gives up both registrations before the new one gets them: one reports changes
    // to the images, the other the list's destruction.
    if (FImages != nullptr) {
        FImages->UnRegisterChanges(&FImagesLink);
        FImages->RemoveFreeNotification(this);
    }
    FImages = Value;
    if (FImages != nullptr) {
        FImages->RegisterChanges(&FImagesLink);
        FImages->FreeNotification(this);
    }
    InnerCheckListBox()->ResetItemHeight();
}

void TvlCustomCheckListBox::Notification(TComponent* AComponent, TOperation Operation)
{
    TvlListBoxContainer::Notification(AComponent, Operation);
    // The image list is being destroyed elsewhere, so only the pointer is dropped. While this
    // control is itself going down, the inner list is left untouched.
    if (Operation == opRemove && AComponent == FImages) {
        FImages = nullptr;
        if (!GetIsDestroying())
            InnerCheckListBox()->ResetItemHeight();
    }
}

void TvlCustomCheckListBox::SetImageLayout(TvlCheckListBoxImageLayout Value)
{
    if (FImageLayout == Value)
        return;
    FImageLayout = Value;
    // Check and image only swap places; neither the row height nor the width of the check area
    // changes, so a repaint is enough.
    InnerCheckListBox()->FullRepaint();
}

void TvlCustomCheckListBox::SetShowChecks(bool Value)
{
    if (FShowChecks == Value)
        return;
    FShowChecks = Value;
    InnerCheckListBox()->ResetItemHeight();
    // DataChange reads the stored value as check states or as the text of a row depending on this
    // flag, so the value has to be fetched again.
    DataBinding()->RefreshControl();
}

bool TvlCustomCheckListBox::Sorted() const
{
    return ComponentState().Contains(csLoading) ? FLoadedSorted : Items()->Sorted();
}

// While the form is loading the flag is only kept in FLoadedSorted, and Loaded applies it once the
// items are there.
void TvlCustomCheckListBox::SetSorted(bool Value)
{
    if (ComponentState().Contains(csLoading))
        FLoadedSorted = Value;
    else
        Items()->SetSorted(Value);
}

void TvlCustomCheckListBox::SetBiDiMode(TBiDiMode Value)
{
    if (FBiDiMode == Value)
        return;
    FBiDiMode = Value;
    InnerCheckListBox()->FullRepaint();
}

void TvlCustomCheckListBox::Loaded()
{
    TvlListBoxContainer::Loaded();
    DataBinding()->RefreshControl();
    Items()->SetSorted(FLoadedSorted);
    if (InnerCheckListBox()->HandleAllocated())
        RecreateControlWnd(InnerCheckListBox());
}

// With checks shown, the stored value sets the states. Without them the list acts as a picker and
// selects the row whose text equals the value; a text that is not found, or no data at all, clears
// the selection.
void TvlCustomCheckListBox::DataChange()
{
    const Variant stored = DataBinding()->StoredValue(0, Focused());
    if (FShowChecks)
        SetEditValue(stored);
    else if (DataBinding()->HasDataValue())
        SetItemIndex(Items()->IndexOf(VarToStr(stored)));
    else
        SetItemIndex(-1);
}

// Null and empty values follow AAcceptEmpty. Text passes if it reads as an integer or a float, and
// types other than numbers and strings are refused.
bool TvlCustomCheckListBox::IsValidIntegerEditValue(const Variant& AValue, bool AAcceptEmpty) const
{
    if (VarIsNull(AValue) || VarIsEmpty(AValue))
        return AAcceptEmpty;
    if (VarIsNumeric(AValue))
        return true;
    if (VarIsStr(AValue)) {
        const String text = VarToStr(AValue);
        return IsIntegerText(text) || IsFloatText(text);
    }
    return false;
}

// ---- measures and painting

int TvlCustomCheckListBox::GetOptimalWidth()
{
    TRect b;
    GetBorderExtent(b);
    // An empty list keeps 0 here, so the result is just the borders, the check area and the end
    // margin.
    int widest = 0;
    for (int i = 0; i < Items()->Count(); ++i)
        widest = std::max(widest, TextWidthForFont(InnerCheckListBox()->Font(), Items()->Items(i)->Text()));
    return b.Left + b.Right + InnerCheckListBox()->GetCheckAreaWidth() + InnerCheckListBox()->Metrics().TextEndMargin
           + widest;
}

// AIndex must be a valid item index, as it is not tested here.
int TvlCustomCheckListBox::GetItemWidth(int AIndex)
{
    TRect b;
    GetBorderExtent(b);
    return b.Left + b.Right + InnerCheckListBox()->GetCheckAreaWidth()
           + TextWidthForFont(Font(), Items()->Items(AIndex)->Text()) + InnerCheckListBox()->Metrics().TextEndMargin;
}

// Five rows of 15 with borders of 2 above and below give 5 * 15 + 4 = 79.
int TvlCustomCheckListBox::GetHeightForRows(int ARowCount)
{
    TRect b;
    GetBorderExtent(b);
    return ARowCount * InnerCheckListBox()->GetStandardItemHeight() + b.Top + b.Bottom;
}

// Paints check, image and text for one row. R is the row without its check area; full adds that
// area back, on the right side in right-to-left mode, so that GetCheckRect and GetImageRect get
// the whole row.
void TvlCustomCheckListBox::DrawListItem(int AIndex, const TRect& R, TOwnerDrawState AState)
{
    TvlCustomInnerCheckListBox* inner = InnerCheckListBox();
    TvlCanvas* canvas = inner->Canvas();
    if (AIndex >= 0 && AIndex < Items()->Count()) {
        const bool rtl = inner->UseRightToLeftAlignment();
        const TvlCheckListBoxMetrics& m = inner->Metrics();
        AssignFonts(canvas->Font(), GetVisibleFont());
        TRect full = R;
        TRect text = R;
        if (rtl) {
            full.Right += inner->GetCheckAreaWidth();
            text.Right -= m.TextIndent;
        } else {
            full.Left -= inner->GetCheckAreaWidth();
            text.Left += m.TextIndent;
        }
        const TvlCheckListBoxItem* item = Items()->Items(AIndex);
        const bool enabled = Enabled() && item->Enabled();
        const bool designing = ComponentState().Contains(csDesigning);
        const TvlLookAndFeel* lf = GetStyle()->LookAndFeel();
        if (FShowChecks) {
            TvlCheckMarkState mark = cmsNormal;
            // Disabled outranks hot, and hot outranks pressed. An item counts as enabled only if
            // the control is enabled too.
            if (!enabled)
                mark = cmsDisabled;
            else if (AIndex == inner->HotCheckIndex())
                mark = cmsHot;
            else if (AIndex == inner->PressedCheckIndex())
                mark = cmsPressed;
            TvlEditBorderStyle border = CheckBorderStyle();
            // A flat check takes the 3D border while it is hot or pressed.
            if (border == ebsFlat && (mark == cmsHot || mark == cmsPressed))
                border = ebs3D;
            DrawCheckElement(canvas, inner->GetCheckRect(full, true), item->State(), mark, inner->Glyph(),
                             inner->GlyphCount(), border, NativeChecks(), clBtnText, inner->Color(), true, designing,
                             false, true, lf->SkinPainter(), nssGrayedChecked);
        }
        if (FImages != nullptr && item->ImageIndex() >= 0 && item->ImageIndex() < FImages->Count())
            DrawGlyphFromImageList(canvas, FImages, item->ImageIndex(), inner->GetImageRect(full), Color(), enabled);
        const TvlLookAndFeelPainterClass painter = lf->Painter();
        TColor brush = ViewInfo()->BackgroundColor();
        TColor textColor = GetVisibleFont()->Color();
        if (AState.Contains(odSelected) && !designing) {
            brush = painter != nullptr ? painter->DefaultSelectionColor() : clHighlight;
            textColor = painter != nullptr ? painter->DefaultSelectionTextColor() : clHighlightText;
        } else if (!enabled) {
            const TColor painterColor = painter != nullptr ? painter->DefaultEditorTextColor(true) : clDefault;
            textColor = painterColor;
            // The painter's disabled colour gives way when the disabled style sets its own text
            // colour, or when the painter returns only clDefault.
            if (GetStyleDisabled()->IsValueAssigned(csvTextColor) || painterColor == clDefault)
                textColor = GetStyleDisabled()->GetTextColor();
        }
        // R leaves out the check area, so this fill does not cover the check and image painted
        // above, and a selection colours the text part only.
        canvas->FillRectByColor(R, brush);
        canvas->Font()->SetColor(textColor);
        uint32_t flags = DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX;
        // DT_TABSTOP expects the tab width in bits 8 to 15, hence the cap of 255. A width of 4
        // becomes 4 << 8 = 1024.
        if (TabWidth() >= 1)
            flags |= DT_EXPANDTABS | DT_TABSTOP | (uint32_t(std::min(TabWidth(), 255)) << 8);
        if (rtl)
            flags |= DT_RIGHT;
        // The row takes the device's own text flags (tab stops in the second
        // byte), so it is drawn on the device, not through the library's text.
        DrawTextOnCanvas(canvas->Canvas(), item->Text(), text, flags);
        if (AState.Contains(odFocused))
            canvas->DrawFocusRect(R);
    }
    // Runs after the default painting, so a handler draws over it. It is also called for an index
    // outside the items, for which nothing was painted.
    if (OnDrawItem)
        OnDrawItem(this, AIndex, R, AState);
}
