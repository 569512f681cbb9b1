// CheckLst.cpp - the check list box over the list box's Qt view: a delegate
// hands every item to the control as CN_DRAWITEM on a DC over the item.
#include "platform/controls/CheckLst.h"

#include <QListView>
#include <QListWidget>
#include <QPainter>
#include <QStyledItemDelegate>

#include "platform/graphics/Graphics.h"

namespace {

// Asks the control to draw each item (into a bitmap of the item's size).
class TOwnerDrawDelegate : public QStyledItemDelegate {
public:
    TOwnerDrawDelegate(TWinControl* Control, QObject* Parent) : QStyledItemDelegate(Parent), FControl(Control) {}
    void paint(QPainter* Painter, const QStyleOptionViewItem& Option, const QModelIndex& Index) const override
    {
        if (Option.rect.isEmpty())
            return;
        // The item is drawn off-screen with its own corner at 0,0, so a handler never deals with
        // its position in the list. The buffer follows the painter's pixel ratio to stay sharp on
        // scaled displays.
        QImage buffer = DeviceBuffer(Option.rect.size(), Painter->device()->devicePixelRatioF(), QImage::Format_RGB32);
        try {
            TDeviceContext dc(&buffer);
            DRAWITEMSTRUCT item;
            item.CtlType = ODT_LISTBOX;
            item.itemID = Index.row();
            if (Option.state & QStyle::State_Selected)
                item.itemState |= ODS_SELECTED;
            if ((Option.state & QStyle::State_HasFocus) && FControl->Focused())
                item.itemState |= ODS_FOCUS;
            item.hDC = &dc;
            item.rcItem = TRect{0, 0, Option.rect.width(), Option.rect.height()};
            // Both item and dc are locals, so the receiver may use the pointer only during this
            // call.
            FControl->Perform(CN_DRAWITEM, 0, reinterpret_cast<LPARAM>(&item));
        } catch (...) {
            // Qt does not support exceptions passing through its paint code, so they end here and
            // the buffer is still shown.
            HandleCurrentException();
        }
        MakeOpaque(buffer, QRect(QPoint(0, 0), Option.rect.size()));
        Painter->drawImage(Option.rect.topLeft(), buffer);
    }

private:
    // Not owned, and used on each paint, so the control must outlive this delegate.
    TWinControl* FControl;
};

}  // namespace

TCheckListBox::TCheckListBox(TComponent* AOwner) : TListBox(AOwner) {}

// The box has 2 pixels free on each side, as DrawItem places it; a 13-pixel cell would give a
// 17-pixel column. Hit testing and text layout both use this width.
int TCheckListBox::CheckWidth() { return FrameControlCheckCellSize + 4; }

TCheckBoxState TCheckListBox::State(int Index) const
{
    return Index >= 0 && Index < int(FStates.size()) ? FStates[size_t(Index)].State : cbUnchecked;
}

// Raises no OnClickCheck; only toggle does, so changes from code stay silent.
void TCheckListBox::SetState(int Index, TCheckBoxState Value)
{
    if (Index < 0 || Index >= int(FStates.size()) || FStates[size_t(Index)].State == Value)
        return;
    FStates[size_t(Index)].State = Value;
    repaintItems();
}

bool TCheckListBox::ItemEnabled(int Index) const
{
    return Index < 0 || Index >= int(FStates.size()) || FStates[size_t(Index)].Enabled;
}

void TCheckListBox::SetItemEnabled(int Index, bool Value)
{
    if (Index < 0 || Index >= int(FStates.size()) || FStates[size_t(Index)].Enabled == Value)
        return;
    FStates[size_t(Index)].Enabled = Value;
    repaintItems();
}

bool TCheckListBox::Header(int Index) const
{
    return Index >= 0 && Index < int(FStates.size()) && FStates[size_t(Index)].Header;
}

void TCheckListBox::SetHeader(int Index, bool Value)
{
    if (Index < 0 || Index >= int(FStates.size()) || FStates[size_t(Index)].Header == Value)
        return;
    FStates[size_t(Index)].Header = Value;
    repaintItems();
}

void TCheckListBox::SetHeaderColor(TColor Value)
{
    FHeaderColor = Value;
    repaintItems();
}

void TCheckListBox::SetHeaderBackgroundColor(TColor Value)
{
    FHeaderBackgroundColor = Value;
    repaintItems();
}

void TCheckListBox::repaintItems()
{
    if (QListWidget* w = listWidget())
        w->viewport()->update();
}

void TCheckListBox::ItemsChanged()
{
    // The states stay with their indexes; new items start unchecked.
    FStates.resize(size_t(Items()->Count()));
    // Comes after the resize, so anything the base class triggers finds a state for each item.
    TListBox::ItemsChanged();
}

std::unique_ptr<QWidget> TCheckListBox::CreateWidget(QWidget* ParentWidget)
{
    std::unique_ptr<QWidget> w = TListBox::CreateWidget(ParentWidget);
    auto* list = static_cast<QListView*>(w.get());
    list->setItemDelegate(std::make_unique<TOwnerDrawDelegate>(this, list).release());  // the list owns it
    return w;
}

// An index of -1, for no item, is dropped by the range check. Headers, disabled items and a
// disabled list are left alone, without an event.
void TCheckListBox::toggle(int Index)
{
    if (Index < 0 || Index >= int(FStates.size()) || !Enabled() || !ItemEnabled(Index) || Header(Index))
        return;
    TCheckBoxState next = cbChecked;
    switch (State(Index)) {
    case cbUnchecked: next = cbChecked; break;
    // With AllowGrayed the cycle is unchecked, checked, grayed, unchecked; without it grayed is
    // skipped, though an item set grayed from code still goes to unchecked.
    case cbChecked: next = FAllowGrayed ? cbGrayed : cbUnchecked; break;
    case cbGrayed: next = cbUnchecked; break;
    }
    SetState(Index, next);
    if (OnClickCheck)
        OnClickCheck(this);
}

void TCheckListBox::Dispatch(TMessage& Message)
{
    switch (Message.Msg) {
    case CN_DRAWITEM:
        if (auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(Message.LParam))
            DrawItem(*item);
        Message.Result = 1;
        return;
    // Double clicks count too, otherwise the second of two quick clicks on a box would be lost.
    case WM_LBUTTONDOWN: case WM_LBUTTONDBLCLK: {
        const TPoint p = PointFromLParam(Message.LParam);
        // Index and rectangle are taken before the base class runs, so they describe the list as
        // it was when pressed.
        const int index = ItemAtPos(p, true);
        const TRect r = ItemRect(index);
        const bool rightToLeft = HandleAllocated() && Widget()->layoutDirection() == Qt::RightToLeft;
        // For an item from 0 to 100 and a width of 17, the box zone is X 0 to 16, or 83 and up
        // when right to left. The item's full height counts.
        const bool onBox = rightToLeft ? p.X >= r.Right - CheckWidth() : p.X < r.Left + CheckWidth();
        TListBox::Dispatch(Message);
        if (index >= 0 && onBox)
            toggle(index);
        return;
    }
    case WM_CHAR:
        if (Message.WParam == ' ') {
            toggle(ItemIndex());
            return;
        }
        break;
    default: break;
    }
    TListBox::Dispatch(Message);
}

void TCheckListBox::DrawItem(const DRAWITEMSTRUCT& Item)
{
    const HDC dc = Item.hDC;
    const TRect r = Item.rcItem;
    const int i = Item.itemID;
    const bool selected = (Item.itemState & ODS_SELECTED) != 0;
    const bool header = Header(i);
    // Header colours win over the selection, so a selected header keeps them.
    TColor back = header ? FHeaderBackgroundColor : selected ? clHighlight : Color();
    TColor text = header ? FHeaderColor : selected ? clHighlightText : Font()->Color();
    // Grey replaces the highlight text colour too, but the selected background stays.
    if (!header && (!Enabled() || !ItemEnabled(i)))
        text = clGrayText;
    const TDCBrush brush{ColorToRGB(back), dbsSolid};
    FillRect(dc, r, &brush);
    // The background is already filled, so an index without an item still leaves a painted row.
    if (i < 0 || i >= Items()->Count())
        return;
    const bool rightToLeft = HandleAllocated() && Widget()->layoutDirection() == Qt::RightToLeft;
    TRect textRect = r;
    if (!header) {
        const int size = FrameControlCheckCellSize;
        const int top = r.Top + (r.Height() - size) / 2;
        const int left = rightToLeft ? r.Right - size - 2 : r.Left + 2;
        uint32_t state = DFCS_BUTTONCHECK;
        if (State(i) != cbUnchecked)
            state |= DFCS_CHECKED;
        // Grayed is drawn as checked plus inactive, the same flags a disabled checked item gets.
        if (State(i) == cbGrayed || !Enabled() || !ItemEnabled(i))
            state |= DFCS_INACTIVE;
        DrawFrameControl(dc, TRect{left, top, left + size, top + size}, DFC_BUTTON, state);
        (rightToLeft ? textRect.Right : textRect.Left) += rightToLeft ? -CheckWidth() : CheckWidth();
    } else {
        InflateRect(textRect, -2, 0);
    }
    dc->SetFont(Font()->QtFont());
    SetTextColor(dc, ColorToRGB(text));
    SetBkMode(dc, TRANSPARENT);
    DrawText(dc, Items()->Strings(i), textRect,
             DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | (rightToLeft ? DT_RIGHT | DT_RTLREADING : DT_LEFT));
    // Drawn last so that it lies over the background and text of the whole row.
    if ((Item.itemState & ODS_FOCUS) != 0)
        DrawFocusRect(dc, r);
}
