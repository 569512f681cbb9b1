// SknSubClassCheckList.cpp - the check list skinner: the scroll-bar skinner
// of the list that also draws each item, the check glyph from the skin's
// CheckButton strip beside the item's text.
#include <QWidget>
#include <algorithm>

#include "platform/controls/CheckLst.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Graphics.h"
#include "skin/SknData.h"
#include "skin/SknSubClass.h"

namespace {

// The strip's frame for a state: unchecked, checked, grey in a 4-frame
// strip (1, 2, 4) or a 12-frame one (1, 5, 8); never past the strip.
int checkFrame(TCheckBoxState State, int Frames)
{
    int frame = 1;
    if (State == cbChecked)
        frame = Frames == 12 ? 5 : 2;
    else if (State == cbGrayed)
        frame = Frames == 12 ? 8 : 4;
    return std::clamp(frame, 1, std::max(1, Frames));
}

}  // namespace

TSkinCheckList::TSkinCheckList(TComponent* AOwner) : TSkinScrollbar(AOwner) {}

bool TSkinCheckList::BeforeMessage(TMessage& Message)
{
    if (Message.Msg == CN_DRAWITEM) {
        DrawItem(Message);
        Message.Result = 1;
        return false;
    }
    return TSkinScrollbar::BeforeMessage(Message);
}

void TSkinCheckList::DrawItem(TMessage& Message)
{
    auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(Message.LParam);
    if (item == nullptr || item->hDC == nullptr || Control == nullptr)
        return;
    // The canvas handed over at attachment, or one of our own without it.
    TCanvas own;
    TCanvas* canvas = Canvas != nullptr ? Canvas : &own;
    canvas->SetHandle(item->hDC);
    canvas->Font()->Assign(Control->Font());
    canvas->Brush()->SetColor(Control->Color());
    if (item->itemID >= 0 && (item->itemState & ODS_SELECTED) != 0) {
        canvas->Brush()->SetColor(clHighlight);
        canvas->Font()->SetColor(clHighlightText);
    }
    if (item->itemID < 0)
        canvas->FillRect(item->rcItem);
    else
        DrawCheckItem(item->hDC, item->itemID, item->itemState, item->rcItem);
    canvas->SetHandle(nullptr);
}

void TSkinCheckList::DrawCheckItem(HDC DC, int Index, UINT ItemState, const TRect& R)
{
    auto* list = dynamic_cast<TCheckListBox*>(Control);
    TCanvas* canvas = nullptr;
    if (list == nullptr || Index >= list->Items()->Count())
        return;
    // DrawItem has given the canvas the DC; a direct call gets its own.
    TCanvas own;
    canvas = Canvas != nullptr && Canvas->Handle() == DC ? Canvas : &own;
    if (canvas == &own) {
        own.SetHandle(DC);
        own.Font()->Assign(list->Font());
        own.Brush()->SetColor((ItemState & ODS_SELECTED) != 0 ? clHighlight : list->Color());
        if ((ItemState & ODS_SELECTED) != 0)
            own.Font()->SetColor(clHighlightText);
    }
    const TDataSkinButton* buttons = SkinData != nullptr ? SkinData->Buttons.get() : nullptr;
    TBitmap* strip = buttons != nullptr && !buttons->CheckBitmap->Empty() ? buttons->CheckBitmap.get() : nullptr;
    const int n = buttons != nullptr ? std::max(1, buttons->CheckButtonFrame) : 1;
    const int w = strip != nullptr ? strip->Width() / n : 0;
    const int h = strip != nullptr ? strip->Height() : 0;
    const bool itemOn = list->Enabled() && list->ItemEnabled(Index);
    const bool rightToLeft = list->HandleAllocated() && list->Widget()->layoutDirection() == Qt::RightToLeft;
    TRect text = R;
    uint32_t flags = 0;
    if (list->Header(Index)) {
        // A header: its band in the header colours, the text without a glyph.
        canvas->Brush()->SetColor(list->HeaderBackgroundColor());
        canvas->Font()->SetColor(list->HeaderColor());
        canvas->FillRect(R);
        InflateRect(text, -2, 0);
        flags = rightToLeft ? DT_RIGHT | DT_RTLREADING : 0;
    } else {
        TRect glyph = R;
        glyph.Top = R.Top + (R.Height() - h) / 2;
        glyph.Bottom = glyph.Top + h;
        if (rightToLeft) {
            glyph.Left = R.Right - w;
            glyph.Right = R.Right;
            text.Right = R.Right - w - 2;
            flags = DT_RIGHT | DT_RTLREADING;
        } else {
            glyph.Left = R.Left + 2;
            glyph.Right = R.Left + w + 2;
            text.Left = R.Left + w + 4;
        }
        // Without a CheckButton image the item is its text alone.
        if (strip != nullptr)
            DrawSkinFrameMasked(this, DC, glyph, n, checkFrame(list->State(Index), n), strip);
        canvas->FillRect(text);
    }
    flags |= DT_WORDBREAK | DT_EXPANDTABS;
    const TRect focus = list->Header(Index) ? R : text;
    if (!itemOn && !list->Header(Index))
        canvas->Font()->SetColor(clGrayText);
    // The wrapped block centred in the item.
    TRect measured = text;
    canvas->TextRect(measured, list->Items()->Strings(Index), flags | DT_CALCRECT | DT_NOCLIP);
    text.Top += (text.Height() - measured.Height()) / 2;
    canvas->Brush()->SetStyle(bsClear);
    canvas->TextRect(text, list->Items()->Strings(Index), flags);
    canvas->Brush()->SetStyle(bsSolid);
    if ((ItemState & ODS_FOCUS) != 0)
        DrawFocusRect(DC, focus);
}
