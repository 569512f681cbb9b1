// The skinned menus' windows and items: the popup window skinner, the
// owner-draw handlers of menu items, the drawing of an item's content and
// the tool-bar buttons' skin.
#include <algorithm>

#include "platform/controls/ComCtrls.h"
#include "platform/controls/Forms.h"
#include "platform/controls/Menus.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/DeviceContext.h"
#include "platform/graphics/Graphics.h"
#include "platform/graphics/ImgList.h"
#include "skin/SknData.h"
#include "skin/SknForm.h"
#include "skin/SknManage.h"
#include "skin/SknSubClass.h"

namespace {

// True only for an object that exists and whose bitmap holds pixels. The test covers object but
// not object->Bitmap, so an object passed here must already own a bitmap.
bool hasImage(const TDataSkinObject* object)
{
    return object != nullptr && !object->Bitmap->Empty();
}

// Needs a skinner whose SkinData is set; the drawing code tests that before it asks for a colour.
TColor skinColor(const TSknForm* skinner, int slot)
{
    return skinner->SkinData()->Colors[size_t(slot)].Color;
}

// The measuring handlers and DrawMenuItem both take the left indent from here, so the width
// reserved and the width used agree. With no skinner, skin data or MenuItem object it is 0.
int menuItemLeftWidth(const TSknForm* skinner)
{
    const TSkinData* data = skinner != nullptr ? skinner->SkinData() : nullptr;
    return data != nullptr && data->MenuItem ? data->MenuItem->LeftWidth : 0;
}

}  // namespace

// ---- the popup window skinner ------------------------------------------------

TSknPopMenu::TSknPopMenu() = default;

TSknPopMenu::~TSknPopMenu()
{
    // The window's WindowProc holds a pointer to this object, so it has to be put back before the
    // object goes.
    Unhook();
}

void TSknPopMenu::Hook(TMenuWindow* Window, TSkinData* SkinData)
{
    // A second call while hooked does nothing. Otherwise FOldWndProc would be overwritten with
    // this object's own WndProc and CallOriginal would recurse without end.
    if (FHooked || Window == nullptr)
        return;
    FWindow = Window;
    FSkinData = SkinData;
    FOldWndProc = Window->WindowProc;
    Window->WindowProc = TWndMethod(this, &TSknPopMenu::WndProc);
    FHooked = true;
}

// Can be called repeatedly: after the first call FHooked is false and nothing more happens.
// FOldWndProc and FWindow keep their values, so CallOriginal still reaches the window's own
// procedure afterwards.
void TSknPopMenu::Unhook()
{
    if (!FHooked)
        return;
    FHooked = false;
    if (FWindow != nullptr)
        FWindow->WindowProc = FOldWndProc;
    FBackground.reset();
}

void TSknPopMenu::CallOriginal(TMessage& Message)
{
    if (FOldWndProc)
        FOldWndProc(Message);
}

const QMenu* TSknPopMenu::BoundMenu() const
{
    return FWindow != nullptr ? FWindow->Menu() : nullptr;
}

void TSknPopMenu::WndProc(TMessage& Message)
{
    // Answered before the manager is consulted, so a hooked window reports itself as skinned even
    // while skinning is switched off.
    if (Message.Msg == SKIN_QUERY_SKINNED) {
        Message.Result = 1;
        return;
    }
    // With skinning off the hook stays in place but passes messages straight through, so switching
    // it on again takes effect without hooking anew.
    const TSkinManage* manager = SkinManager();
    if (manager == nullptr || !manager->On()) {
        CallOriginal(Message);
        return;
    }
    switch (Message.Msg) {
    case WM_DESTROY:
        // The procedure is restored while the window still exists. The message is then forwarded
        // through FOldWndProc, which Unhook leaves set.
        Unhook();
        CallOriginal(Message);
        return;
    case WM_ERASEBKGND:
        // The skin's background stays unless the skin leaves menus their own.
        if (!FSkinData->Options().Contains(xoMenuBG))
            CallOriginal(Message);
        // A nonzero result tells the system that the background is erased, whichever way the test
        // above went.
        Message.Result = 1;
        return;
    case WM_NCPAINT: PaintFrame(Message); return;
    case WM_PRINT: PrintWindow(Message); return;
    default: CallOriginal(Message); return;
    }
}

// Builds FBackground anew at the menu's present size on each call, so a resized menu gets a
// fitting image. It returns false and leaves FBackground untouched when the skin is not loaded,
// has no menu image, or there is no menu with a positive size; both callers then fall back to the
// window's own painting.
bool TSknPopMenu::composeBackground()
{
    const TDataSkinObject* object = FSkinData->MenuBackground.get();
    const QMenu* menu = BoundMenu();
    if (!FSkinData->SkinLoaded() || !hasImage(object) || menu == nullptr)
        return false;
    const TRect window{0, 0, menu->width(), menu->height()};
    if (window.Width() <= 0 || window.Height() <= 0)
        return false;
    FBackground = BuildSkinImage(window, object->Bitmap.get(), object->Margins(), false, object->Tile == 1, 1, 1);
    return true;
}

void TSknPopMenu::PaintFrame(TMessage& Message)
{
    auto* dc = reinterpret_cast<HDC>(Message.LParam);
    // The device context arrives in LParam, and the skin paints only if WParam is 1.
    // composeBackground stands last so that no image is built for a message that goes to the
    // original procedure anyway.
    if (Message.WParam != 1 || dc == nullptr || !composeBackground()) {
        CallOriginal(Message);
        return;
    }
    BitBlt(dc, 0, 0, FBackground->Width(), FBackground->Height(), FBackground->Canvas()->Handle(), 0, 0, SRCCOPY);
    Message.Result = 0;
}

// Paints in two layers: first the composed background over the whole window, frame included, then
// the window's own content on top through CallOriginal.
void TSknPopMenu::PrintWindow(TMessage& Message)
{
    auto* dc = reinterpret_cast<HDC>(Message.WParam);
    if (dc == nullptr || !composeBackground()) {
        CallOriginal(Message);
        return;
    }
    BitBlt(dc, 0, 0, FBackground->Width(), FBackground->Height(), FBackground->Canvas()->Handle(), 0, 0, SRCCOPY);
    // The background mode and the clip set below are meant for the original procedure's drawing
    // only; RestoreDC gives the caller its context back as it was.
    const int saved = SaveDC(dc);
    // Text drawn by the original procedure would otherwise fill its cells with the background
    // colour and cover the skin image.
    SetBkMode(dc, TRANSPARENT);
    const int inset = TMenuWindow::PanelWidth;
    // Keeps the original drawing off the skinned frame. If PanelWidth were 3, a menu of 200 by 100
    // would let content through from 3 to 197 across and 3 to 97 down.
    IntersectClipRect(dc, inset, inset, FBackground->Width() - inset, FBackground->Height() - inset);
    CallOriginal(Message);
    RestoreDC(dc, saved);
}

// ---- owner-drawn items -------------------------------------------------------

void TSknForm::MeasureMainMenuItem(TObject* Sender, TCanvas* ACanvas, int& Width, int& Height)
{
    auto* item = dynamic_cast<TMenuItem*>(Sender);
    if (item == nullptr)
        return;
    // The item's own measure, without this handler.
    const TMenuMeasureItemEvent mine = item->OnMeasureItem;
    // Taken off during the call so that the item's own measuring cannot come back into this
    // handler and recurse; it is put back right after.
    item->OnMeasureItem = nullptr;
    item->MeasureItem(ACanvas, Width, Height);
    item->OnMeasureItem = mine;
    // Adds room for the skin's left edge and the margins, and 25 more when the menu has no image
    // list. With a LeftWidth of 4 and no images the item grows by 4 + 10 + 25 = 39 pixels; Height
    // stays as the item measured it.
    Width += menuItemLeftWidth(this) + 10;
    const TMenu* menu = item->GetParentMenu();
    if (menu == nullptr || menu->Images() == nullptr)
        Width += 25;
}

void TSknForm::MeasurePopupMenuItem(TObject* Sender, TCanvas*, int& Width, int&)
{
    auto* item = dynamic_cast<TMenuItem*>(Sender);
    if (item == nullptr)
        return;
    // Unlike the main-menu handler, this one widens the Width it is given without asking the item
    // to measure itself. Without images and with a LeftWidth of 4 it adds 12 + 23 + 4 = 39 pixels.
    Width += 12;
    const TMenu* menu = item->GetParentMenu();
    if (menu == nullptr || menu->Images() == nullptr)
        Width += 23;
    Width += menuItemLeftWidth(this);
}

// Draws one item into an off-screen buffer: background, then the skin's frame or separator, then
// the content by DrawMenuItem. Coordinates inside the buffer start at 0,0; ARect matters only for
// the position on the menu and for the part of the window background behind the item.
void TSknForm::DrawMenuItemHandler(TObject* Sender, TCanvas* ACanvas, TRect ARect, bool Selected)
{
    auto* item = dynamic_cast<TMenuItem*>(Sender);
    if (item == nullptr || ACanvas == nullptr || FSkinData == nullptr || ARect.Width() <= 0 || ARect.Height() <= 0)
        return;
    const int w = ARect.Width(), h = ARect.Height();
    const TRect local{0, 0, w, h};
    // The item is drawn at the pixels of the menu's canvas (twice its size
    // at 200 %), its picture from the image list's sharp rendition and its
    // text at the screen's pixels, then copied pixel for pixel.
    const QImage* target = ACanvas->Handle() != nullptr ? ACanvas->Handle()->Image() : nullptr;
    QImage buffer = DeviceBuffer(QSize(w, h), target != nullptr ? target->devicePixelRatio() : 1.0,
                                 QImage::Format_RGB32);
    TDeviceContext dc(&buffer);
    TCanvas canvas;
    canvas.SetHandle(&dc);
    TCanvas* c = &canvas;
    c->Font()->Assign(ACanvas->Font());
    // Both ways out of the drawing below must call this, or nothing reaches the menu. The canvas
    // lets go of its context before the buffer is copied.
    const auto show = [&] {
        canvas.SetHandle(nullptr);
        DrawImage(ACanvas->Handle(), ARect, buffer);
    };
    const TDataSkinObject* skinItem = FSkinData->MenuItem.get();
    // Without a skin image the item is a flat rectangle in the skin's highlight or menu colour,
    // and DrawMenuItem also draws the separator line.
    if (!hasImage(skinItem)) {
        c->Brush()->SetColor(skinColor(this, Selected ? scHilight : scMenu));
        c->FillRect(local);
        DrawMenuItem(this, item, c, Selected, local);
        show();
        return;
    }
    // The background from the window's composed image, where the item lies
    // on it; the Menu colour wherever it does not.
    c->Brush()->SetColor(skinColor(this, scMenu));
    c->FillRect(local);
    const TMenuItem* parent = item->Parent();
    const TMenuWindow* window = parent != nullptr ? parent->MenuWindow() : nullptr;
    const TSkinManage* manager = SkinManager();
    if (TBitmap* background = manager != nullptr && window != nullptr
                                  ? manager->FindPopupBackground(window->Menu()) : nullptr) {
        // ARect counts from inside the frame while the background image covers the whole window,
        // so the item is shifted by the frame's width. With a width of 3, an item at 0,20 to
        // 150,40 lies at 3,23 to 153,43 of the image.
        const int inset = TMenuWindow::PanelWidth;
        TRect from{ARect.Left + inset, ARect.Top + inset, ARect.Right + inset, ARect.Bottom + inset};
        TRect inside;
        // Only the overlap is copied, one to one. If the image in the example above were 150 wide,
        // columns 3 to 150 would land at 0 to 147 of the item, and the last three keep the Menu
        // colour.
        if (IntersectRect(inside, from, TRect{0, 0, background->Width(), background->Height()})) {
            const TRect to{inside.Left - from.Left, inside.Top - from.Top, inside.Right - from.Left,
                           inside.Bottom - from.Top};
            c->CopyRect(to, background->Canvas(), inside);
        }
    }
    if (!item->IsLine()) {
        // The skin image holds five frames side by side; a selected item takes the fourth, other
        // items the first.
        DrawSkinImage(c->Handle(), local, skinItem->Bitmap.get(), skinItem->Margins(), false, skinItem->Tile == 1,
                      skinItem->Trans == 1, 5, Selected ? 4 : 1);
        DrawMenuItem(this, item, c, Selected, local);
    } else {
        // A line from the image's second frame: its bottom rows (no more
        // than the frame has) at the item's bottom, the left and right
        // edges unscaled, the middle stretched.
        TBitmap* strip = skinItem->Bitmap.get();
        // For a strip of 100 by 22 and an item 8 high, a frame is 20 wide, rows is 8, and the
        // source starts at x 20 and y 14.
        const int fw = strip->Width() / 5, fh = strip->Height();
        const int rows = std::min(h, fh);
        // R is limited to what L leaves over, so the two edges together never exceed the frame:
        // with a frame of 20, widths of 15 and 10 become 15 and 5.
        const int L = std::clamp(skinItem->LeftWidth, 0, fw), R = std::clamp(skinItem->RightWidth, 0, fw - L);
        if (fw > 0 && rows > 0) {
            TBitmap line;
            line.SetPixelFormat(pf24bit);
            line.SetSize(w, rows);
            // Filled with the key colour first, so that any spot the three parts leave uncovered
            // stays transparent in the final copy.
            line.Canvas()->Brush()->SetColor(SkinKeyColor);
            line.Canvas()->FillRect(TRect{0, 0, w, rows});
            const int sx = fw, sy = fh - rows;
            auto part = [&](const TRect& to, int fromLeft, int fromRight) {
                // Skips a part that has no width, such as an edge of 0 or the middle of an item
                // narrower than both edges.
                if (to.Width() > 0 && fromRight > fromLeft)
                    line.Canvas()->CopyRect(to, strip->Canvas(), TRect{sx + fromLeft, sy, sx + fromRight, fh});
            };
            part(TRect{0, 0, std::min(L, w), rows}, 0, L);
            part(TRect{L, 0, w - R, rows}, L, fw - R);
            part(TRect{std::max(0, w - R), 0, w, rows}, fw - R, fw);
            DrawTransparentBitmap(c->Handle(), TRect{0, h - rows, w, h}, &line, SkinKeyColor);
        }
    }
    show();
}

namespace {

// Walks the item tree and assigns both handlers. The root passed in has depth 0; with onlyBelowTop
// set, the root and its direct children (depth 1) are passed over but still descended into. The
// keepOwn flags spare an item that already has a handler of that kind, and an OnAdvancedDrawItem
// counts as an own drawing handler.
void setHandlers(TMenuItem* item, const TMenuDrawItemEvent& draw, const TMenuMeasureItemEvent& measure,
                 bool onlyBelowTop, bool keepOwnDraw, bool keepOwnMeasure, int depth = 0)
{
    if (!onlyBelowTop || depth > 1) {
        if (!keepOwnDraw || (!item->OnDrawItem && !item->OnAdvancedDrawItem))
            item->OnDrawItem = draw;
        if (!keepOwnMeasure || !item->OnMeasureItem)
            item->OnMeasureItem = measure;
    }
    for (int i = 0; i < item->Count(); ++i)
        setHandlers(item->Items(i), draw, measure, onlyBelowTop, keepOwnDraw, keepOwnMeasure, depth + 1);
}

}  // namespace

// A menu enters the list once however often it is skinned, so the single RemoveFreeNotification in
// UnskinMenus matches the single FreeNotification here.
void TSknForm::markOwnerDrawn(TMenu* Menu)
{
    Menu->SetOwnerDraw(true);
    if (std::find(FOwnerDrawnMenus.begin(), FOwnerDrawnMenus.end(), Menu) == FOwnerDrawnMenus.end()) {
        FOwnerDrawnMenus.push_back(Menu);
        Menu->FreeNotification(this);
    }
}

void TSknForm::SkinMainMenu(TMainMenu* Menu)
{
    if (Menu == nullptr)
        return;
    // Below the bar, items with their own drawing handler keep it, while measuring handlers are
    // replaced. SkinPopupMenu does the reverse.
    markOwnerDrawn(Menu);
    // The bar's own items are drawn by the bar; those below it as menu items.
    setHandlers(Menu->Items(), TMenuDrawItemEvent(this, &TSknForm::DrawMenuItemHandler),
                TMenuMeasureItemEvent(this, &TSknForm::MeasureMainMenuItem), true, true, false);
}

void TSknForm::SkinMenus()
{
    if (FForm == nullptr || FSkinData == nullptr)
        return;
    const TSkinControlTypes kinds = FSkinData->SkinControls();
    // Menus are looked for on the form and on the forms it owns directly; deeper levels are not
    // searched.
    std::vector<TComponent*> owners{FForm};
    for (int i = 0; i < FForm->ComponentCount(); ++i)
        if (auto* owned = dynamic_cast<TCustomForm*>(FForm->Components(i)))
            owners.push_back(owned);
    for (TComponent* owner : owners) {
        for (int i = 0; i < owner->ComponentCount(); ++i) {
            TComponent* component = owner->Components(i);
            if (auto* main = dynamic_cast<TMainMenu*>(component)) {
                // Main menus are skinned only on the form itself and only if the skin covers menu
                // items. Popup menus are taken from the owned forms as well, and SkinPopupMenu
                // applies the skin's own test to them.
                if (owner == FForm && kinds.Contains(xcMenuItem))
                    SkinMainMenu(main);
            } else if (auto* popup = dynamic_cast<TPopupMenu*>(component)) {
                if (owner->ClassName() != QLatin1String("TwwRichEditForm"))
                    SkinPopupMenu(popup);
            }
        }
    }
}

void TSknForm::SkinPopupMenu(TPopupMenu* Menu)
{
    // A popup menu whose Tag equals the skin's DisableTag opts out of skinning.
    if (Menu == nullptr || FSkinData == nullptr || !FSkinData->SkinControls().Contains(xcPopupMenu)
        || Menu->Tag() == FSkinData->DisableTag())
        return;
    markOwnerDrawn(Menu);
    setHandlers(Menu->Items(), TMenuDrawItemEvent(this, &TSknForm::DrawMenuItemHandler),
                TMenuMeasureItemEvent(this, &TSknForm::MeasurePopupMenuItem), false, false, true);
}

void TSknForm::SkinToolButtonMenu(TMenuItem* Item)
{
    if (Item == nullptr)
        return;
    // All three flags are false, so the item itself and everything below it get the handlers,
    // replacing any they had.
    setHandlers(Item, TMenuDrawItemEvent(this, &TSknForm::DrawMenuItemHandler),
                TMenuMeasureItemEvent(this, &TSknForm::MeasureMainMenuItem), false, false, false);
    // Here the item is recorded rather than a menu, since only this subtree was changed;
    // UnskinMenus goes through that list separately.
    if (std::find(FOwnerDrawnItems.begin(), FOwnerDrawnItems.end(), Item) == FOwnerDrawnItems.end()) {
        FOwnerDrawnItems.push_back(Item);
        Item->FreeNotification(this);
    }
}

// Removes only handlers that point to this object's own methods, through the whole subtree.
// Handlers set by others, including those setHandlers left alone, stay in place.
void TSknForm::clearMenuHandlers(TMenuItem* Item)
{
    const TMenuDrawItemEvent draw(this, &TSknForm::DrawMenuItemHandler);
    if (Item->OnDrawItem == draw)
        Item->OnDrawItem = nullptr;
    if (Item->OnMeasureItem == TMenuMeasureItemEvent(this, &TSknForm::MeasureMainMenuItem)
        || Item->OnMeasureItem == TMenuMeasureItemEvent(this, &TSknForm::MeasurePopupMenuItem))
        Item->OnMeasureItem = nullptr;
    for (int i = 0; i < Item->Count(); ++i)
        clearMenuHandlers(Item->Items(i));
}

// Undoes the skinning of menus and single items. Both lists end up empty, so a second call does
// nothing and SkinMenus can start afresh. Each pointer in the lists must still be alive when this
// runs.
void TSknForm::UnskinMenus()
{
    for (TMenu* menu : FOwnerDrawnMenus) {
        menu->SetOwnerDraw(false);
        clearMenuHandlers(menu->Items());
        menu->RemoveFreeNotification(this);
    }
    FOwnerDrawnMenus.clear();
    for (TMenuItem* item : FOwnerDrawnItems) {
        clearMenuHandlers(item);
        item->RemoveFreeNotification(this);
    }
    FOwnerDrawnItems.clear();
}

// ---- item content --------------------------------------------------------------

void DrawMenuItemText(TSknForm* Skinner, TMenuItem* Item, TCanvas* Canvas, uint32_t Flags, bool Selected,
                      TRect& R, const String& Text)
{
    if (Skinner == nullptr || Item == nullptr || Canvas == nullptr || Skinner->SkinData() == nullptr)
        return;
    // The same routine measures and draws: with DT_CALCRECT it sets R to the text's extent,
    // without it the text is drawn in R.
    const bool measuring = (Flags & DT_CALCRECT) != 0;
    String text = Text;
    // "&" alone draws nothing, but measures one line high like any text.
    if (measuring && (text.isEmpty() || text == QStringLiteral("&")))
        text += u' ';
    if (text != QStringLiteral("-")) {
        Canvas->Brush()->SetStyle(bsClear);
        // Applied while measuring too, so a default item's bold text gets the width it needs. The
        // style stays on the canvas, which makes the shortcut drawn afterwards bold as well.
        if (Item->Default())
            Canvas->Font()->SetStyle(Canvas->Font()->Style() + TFontStyles{fsBold});
        TColor colour;
        // Selection changes the colour of enabled items only.
        if (Item->Enabled())
            colour = skinColor(Skinner, Selected ? scHilightText : scMenuText);
        else if (skinColor(Skinner, scButtonShadow) == skinColor(Skinner, scMenuText))
            colour = clBtnShadow;  // disabled text never looks enabled
        else
            colour = skinColor(Skinner, scButtonShadow);
        Canvas->Font()->SetColor(colour);
        Canvas->TextRect(R, text, Flags);
        return;
    }
    if (!measuring) {
        TRect line = R;
        line.Top += 4;
        DrawEdge(Canvas->Handle(), line, EDGE_ETCHED, BF_TOP);
    }
}

// Lays an item out as a picture cell, the caption and the shortcut, mirrored for right-to-left
// menus. The text is measured first, since its height sets the vertical position and its right end
// is where the shortcut's area begins.
void DrawMenuItem(TSknForm* Skinner, TMenuItem* Item, TCanvas* Canvas, bool Selected, const TRect& R)
{
    if (Skinner == nullptr || Item == nullptr || Canvas == nullptr || Skinner->SkinData() == nullptr)
        return;
    const String caption = GetWideStrPropByName(Item, String::fromLatin1("Caption"));
    const TMenu* menu = Item->GetParentMenu();
    // An item that finds no menu of its own takes images and reading direction from the menu of
    // the skinner's menu bar, if there is one.
    if (menu == nullptr && Skinner->MenuBar() != nullptr)
        menu = Skinner->MenuBar()->Menu();
    const TImageList* images = menu != nullptr ? menu->Images() : nullptr;
    // The cell is as wide as the list's images, or 16 without a list. A checked item gets at least
    // 16, so with images 12 wide the cell is 12, or 16 when checked.
    int g = images != nullptr ? images->Width() : 16;
    if (Item->Checked())
        g = std::max(g, 16);
    const int leftWidth = menuItemLeftWidth(Skinner);
    const bool line = caption == QStringLiteral("-");
    const bool rtl = menu != nullptr && menu->IsRightToLeft();
    const bool image = images != nullptr && Item->ImageIndex() >= 0 && Item->ImageIndex() < images->Count();
    const TSize mark = MenuCheckMarkSize();
    const int h = R.Height();

    TRect cell;
    // With R from 0 to 200, a left width of 4 and g 16, the cell runs from 5 to 21, or from 179 to
    // 195 when mirrored.
    if (!rtl) {
        cell.Left = R.Left + 1 + leftWidth;
        cell.Top = R.Top + 1;
    } else {
        cell.Left = R.Right - 1 - leftWidth - g;
        cell.Top = R.Top + 1;
    }
    cell.Right = cell.Left + g;
    cell.Bottom = cell.Top + g;
    if (!line) {
        // The first match wins: a picture from the image list, then the item's own bitmap, then
        // the check mark. A checked item with a list picture shows its state by a dithered, sunken
        // cell instead.
        if (image) {
            if (Item->Checked()) {
                const TColor saved = Canvas->Brush()->Color();
                const std::unique_ptr<TBitmap> dither = AllocPatternBitmap(clBtnFace, clBtnHighlight);
                Canvas->Brush()->SetBitmap(dither.get());
                Canvas->FillRect(cell);
                // The brush must drop the pattern before dither is freed at the end of this block.
                Canvas->Brush()->SetBitmap(nullptr);
                Canvas->Brush()->SetColor(saved);
                if (!rtl) {
                    cell.Top = R.Top + (h - 16) / 2;
                    cell.Bottom = cell.Top + g;
                }
                TRect edge = cell;
                DrawEdge(Canvas->Handle(), edge, BDR_SUNKENINNER, BF_RECT);
            } else if (!rtl) {
                cell.Top = R.Top + (h - images->Height()) / 2;
                cell.Bottom = cell.Top + g;
            }
            images->Draw(Canvas, cell.Left, cell.Top, Item->ImageIndex(), Item->Enabled());
        } else if (Item->HasImage()) {
            // The item's own picture, centred in the image cell.
            TBitmap* own = Item->Bitmap();
            Canvas->Draw(cell.Left + (g - own->Width()) / 2, R.Top + (h - own->Height()) / 2, own);
        } else if (Item->Checked()) {
            const int x = cell.Left + (g - mark.cx) / 2 + 1;
            const int y = rtl ? cell.Top + (g - mark.cy) / 2 + 1 : R.Top + (h - mark.cy) / 2 + 1;
            DrawMenuCheckMark(Canvas, x, y, clBtnText);
        }
    } else if (!rtl) {
        // A separator has no picture, so the cell shrinks to nothing at the edge and the line gets
        // nearly the full width.
        cell.Left = cell.Right = 0;
    } else {
        cell.Left = cell.Right = R.Right;
    }

    // Leaves a gap of 3 pixels beside the cell: with the cell ending at 21 and R at 200, the text
    // area runs from 24 to 199.
    TRect text = !rtl ? TRect{cell.Right + 3, R.Top, R.Right - 1, R.Bottom}
                      : TRect{R.Left + 1, R.Top, cell.Left - 3, R.Bottom};
    const uint32_t align = !rtl ? 0 : DT_RTLREADING | DT_RIGHT;
    TRect measured = text;
    DrawMenuItemText(Skinner, Item, Canvas, align | DT_EXPANDTABS | DT_SINGLELINE | DT_CALCRECT | DT_NOCLIP,
                     Selected, measured, caption);
    // Centres the caption: a text 16 high in an area 22 high moves down by 3.
    OffsetRect(measured, 0, (text.Height() - measured.Height()) / 2);
    // Measuring shrank the rectangle to the text; right alignment needs the full width again.
    if (rtl) {
        measured.Left = text.Left;
        measured.Right = text.Right;
    }
    DrawMenuItemText(Skinner, Item, Canvas, align | DT_EXPANDTABS | DT_SINGLELINE, Selected, measured, caption);
    if (Item->ShortCut() != 0) {
        const String shortcut = ShortCutToText(Item->ShortCut());
        if (!rtl) {
            // Right-aligned between the caption's end and 11 pixels before the item's edge, for
            // example at 189 when R ends at 200. The mirrored case starts 10 pixels into the text
            // area instead.
            TRect r{measured.Right, measured.Top, R.Right - 1 - 10, measured.Bottom};
            DrawMenuItemText(Skinner, Item, Canvas, DT_RIGHT, Selected, r, shortcut);
        } else {
            TRect r{text.Left + 10, measured.Top, text.Right, measured.Bottom};
            DrawMenuItemText(Skinner, Item, Canvas, 0, Selected, r, shortcut);
        }
    }
}

// ---- tool-bar buttons ----------------------------------------------------------

void DrawToolButtonSkin(TSknForm* Skinner, TToolBar* Sender, TToolButton* Button, TCustomDrawState State,
                        bool&)
{
    if (Skinner == nullptr || Sender == nullptr || Button == nullptr)
        return;
    const TSkinData* data = Skinner->SkinData();
    if (data == nullptr || !data->Buttons || Skinner->State() != 1 || data->Options().Contains(xoToolbarButton))
        return;
    int frame = 0;
    // The tests run in order of precedence, so a button both selected and hot gets frame 2. Frame
    // 0 means that the skin draws nothing for this button.
    if (State.Contains(cdsSelected))
        frame = 2;
    else if (State.Contains(cdsFocused) || State.Contains(cdsHot))
        frame = 4;
    else if (State.Contains(cdsGrayed) || State.Contains(cdsDisabled))
        frame = 0;
    else if (State.Contains(cdsDefault))
        frame = 1;
    if (frame == 0)
        return;
    const TDataSkinButton* buttons = data->Buttons.get();
    TCanvas* canvas = Sender->Canvas();
    // Sets only the font colour of the tool bar's canvas, and only where the skin gives one for
    // that state; no text is drawn here.
    if (frame == 1 && buttons->NormalColour2Given)
        canvas->Font()->SetColor(buttons->NormalColour2);
    else if (frame == 4 && buttons->MouseOverColour2Given)
        canvas->Font()->SetColor(buttons->MouseOverColour2);
    else if (frame == 2 && buttons->PressedColour2Given)
        canvas->Font()->SetColor(buttons->PressedColour2);
    TRect r = Button->BoundsRect();
    InflateRect(r, -1, -1);
    DrawSkinImage(canvas->Handle(), r, buttons->Bitmap.get(), buttons->Margins(), false, false,
                  buttons->Trans != 0, 5, frame);
}

void TSknForm::DrawToolButton(TToolBar* Sender, TToolButton* Button, TCustomDrawState State, bool& DefaultDraw)
{
    // DefaultDraw comes back unchanged, as the called function does not use that parameter.
    DrawToolButtonSkin(this, Sender, Button, State, DefaultDraw);
}
