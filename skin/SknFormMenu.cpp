// The skinned menu bar: its buttons from the form's main menu, their
// layout and painting, opening their menus, moving between them with the
// arrow keys and the pointer while one is open, and the menu keys.
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <algorithm>

#include "platform/controls/AppEventHooks.h"
#include "platform/controls/Forms.h"
#include "platform/controls/Menus.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Graphics.h"
#include "platform/graphics/SysMetrics.h"
#include "skin/SknData.h"
#include "skin/SknForm.h"
#include "skin/SknManage.h"
#include "skin/SknSubClass.h"

// ---- buttons -------------------------------------------------------------------

void TMenuBtn::MouseDown()
{
    TNCObject::MouseDown();
    // The click is posted as the button's centre with WParam 0, and menuMessage finds the button
    // again through ButtonAt, so the menu opens after this handler has returned. A button spanning
    // 30 to 80 across and 24 to 43 down posts (55, 33).
    if (Visible && FOwner->Form() != nullptr)
        PostMessage(FOwner->Form()->Handle(), SKIN_MENU_CLICK, 0,
                    MakeLParam(Rect.Left + Rect.Width() / 2, Rect.Top + Rect.Height() / 2));
}

void TMenuBtn::Paint()
{
    FOwner->PaintMenuButton(this);
}

// ---- the bar ---------------------------------------------------------------------

TSknMenu::TSknMenu(TSknForm* Owner) : TComponent(Owner), FSkinner(Owner) {}

TSknMenu::~TSknMenu() = default;

void TSknMenu::Build()
{
    TCustomForm* form = FSkinner->Form();
    // A form without a menu leaves FMenu as it was, so a menu found by an earlier Build stays in
    // use.
    if (form != nullptr && form->Menu() != nullptr)
        FMenu = form->Menu();
    if (FMenu == nullptr)
        return;
    // The form may still point at a button that clear() is about to destroy, so the pointer has to
    // be dropped first.
    if (FSkinner->MouseObject() != nullptr && dynamic_cast<TMenuBtn*>(FSkinner->MouseObject()) != nullptr)
        FSkinner->SetMouseObject(nullptr);
    FButtons.clear();
    // One menu model: the buttons come straight from the menu's items.
    TMenuItem* root = FMenu->Items();
    // Hidden items get a button too, which keeps button indexes equal to item indexes. Caption,
    // Visible, Enabled and the rest are copies: a later change to an item shows on the bar only
    // after another Build.
    for (int i = 0; i < root->Count(); ++i) {
        TMenuItem* item = root->Items(i);
        auto button = std::make_unique<TMenuBtn>(FSkinner);
        button->Item = item;
        button->Caption = item->Caption();
        button->Visible = item->Visible();
        button->Enabled = item->Enabled();
        button->Command = item->Command();
        button->HasSubmenu = item->Count() > 0;
        FButtons.push_back(std::move(button));
    }
    FMenu->DetachBar();
    Layout();
}

// The gap between the bar's leading edge and its first button. With LeftWidth 5 it is 9 on a 200
// pixel bar; a bar narrower than the computed gap gets 12, and a skin without a menu bar object
// gets 6.
int TSknMenu::Margin(int BarWidth) const
{
    const TSkinData* data = FSkinner->SkinData();
    const TDataSkinObject* bar = data != nullptr ? data->MenuBar.get() : nullptr;
    if (bar == nullptr)
        return 6;
    const int margin = FSkinner->RightToLeft() ? bar->RightWidth + 8 : bar->LeftWidth + 4;
    return BarWidth < margin ? 12 : margin;
}

void TSknMenu::Layout()
{
    TCustomForm* form = FSkinner->Form();
    if (form == nullptr)
        return;
    // Bar and button rectangles are in window coordinates, not client ones. Side widths of 4, a
    // top height of 24, a menu height of 20 and a form 400 wide give {4, 24, 396, 44}.
    FBarRect = TRect{FSkinner->LeftWidth(), FSkinner->TopHeight(), form->Width() - FSkinner->RightWidth(),
                     FSkinner->TopHeight() + FSkinner->MenuHeight()};
    TBitmap measure;
    // The bitmap only lends a canvas to measure on; DT_CALCRECT sizes the text without drawing it.
    measure.SetSize(1, 1);
    const bool rtl = FSkinner->RightToLeft();
    const int margin = Margin(FBarRect.Width());
    int x = rtl ? FBarRect.Right - margin : FBarRect.Left + margin;
    for (const auto& button : FButtons) {
        // A hidden button takes no room, and its empty rectangle replaces any position left from
        // an earlier layout.
        if (!button->Visible) {
            button->Rect = TRect{0, 0, 0, 0};
            continue;
        }
        TRect text{0, 0, 0, 0};
        measure.Canvas()->TextRect(text, button->Caption, DT_SINGLELINE | DT_CALCRECT);
        // Ten pixels of padding go with a caption, none with an empty one. With the bar at 4 and a
        // margin of 9, a 40 pixel caption spans 13 to 63 and the next button starts at 63. From
        // right to left, x is the right edge instead and moves down.
        const int w = text.Width() > 0 ? text.Width() + 10 : 0;
        const int bottom = FBarRect.Top + FBarRect.Height() - 1;
        if (rtl) {
            button->Rect = TRect{x - w, FBarRect.Top, x, bottom};
            x -= w;
        } else {
            button->Rect = TRect{x, FBarRect.Top, x + w, bottom};
            x += w;
        }
    }
}

void TSknMenu::Paint(TCanvas* Canvas, const TRect& Bar)
{
    TSkinData* data = FSkinner->SkinData();
    // paintButton reads the skin data without a test of its own and relies on this check.
    if (Canvas == nullptr || data == nullptr || Bar.Width() <= 0 || Bar.Height() <= 0)
        return;
    // The shared work bitmap while the unit runs, else one of our own.
    TBitmap own;
    TBitmap* work = SkinWorkBitmap() != nullptr ? SkinWorkBitmap() : &own;
    const int w = Bar.Width(), h = Bar.Height();
    const TRect local{0, 0, w, h};
    work->SetPixelFormat(pf24bit);
    work->SetSize(w, h);
    TCanvas* c = work->Canvas();
    c->Brush()->SetColor(data->Colors[scMenubar].Color);
    c->FillRect(local);
    if (const TDataSkinObject* bar = data->MenuBar.get(); bar != nullptr && !bar->Bitmap->Empty()) {
        // Frame 1 shows the active form and frame 2 the inactive one. A frame count below 1 is
        // raised to 1.
        const int frame = FSkinner->Active() ? 1 : 2;
        const int frames = std::max(1, bar->Frame);
        if (bar->Tile == 1)
            DrawSkinImage(c->Handle(), local, bar->Bitmap.get(), bar->Margins(), false, true, true, frames, frame);
        else
            DrawSkinBar(c, local, bar->Bitmap.get(), bar->Margins(), false, true, frames, frame);
    }
    FBarRect = Bar;
    if (!FSnapshot)
        FSnapshot = std::make_unique<TBitmap>();
    // Taken before the buttons are drawn, so the snapshot holds the bare bar background.
    FSnapshot->Assign(work);
    // The buttons are placed again on each paint, so their rectangles follow the form's current
    // size before they are drawn or hit.
    Layout();
    for (const auto& button : FButtons)
        paintButton(c, button.get());
    Canvas->CopyRect(Bar, c, local);
}

void TSknMenu::paintButton(TCanvas* Canvas, const TMenuBtn* Button)
{
    if (!Button->Visible || Button->Rect.Width() <= 0)
        return;
    const TSkinData* data = FSkinner->SkinData();
    TRect r = Button->Rect;
    // The work bitmap starts at the bar's corner, so window coordinates are shifted: {13, 24, 63,
    // 43} on a bar at (4, 24) becomes {9, 0, 59, 19}.
    OffsetRect(r, -FBarRect.Left, -FBarRect.Top);
    if (Button->State == 2 || Button->State == 3) {
        Canvas->Brush()->SetColor(data->Colors[scButtonHilight].Color);
        Canvas->FrameRect(r);
    }
    const TFont menuFont;  // the screen's menu font
    Canvas->Font()->Assign(&menuFont);
    Canvas->Font()->SetColor(data->Colors[Button->Enabled ? scMenuBarText : scButtonShadow].Color);
    DrawCentredCaption(Canvas, r, Button->Caption, caCentre, true);
}

// P is in window coordinates, like the rectangles. Null means the point is on no visible button
// with a caption.
TMenuBtn* TSknMenu::ButtonAt(TPoint P) const
{
    for (const auto& button : FButtons)
        if (button->Visible && !button->Caption.isEmpty() && button->Rect.Contains(P))
            return button.get();
    return nullptr;
}

// Compares addresses without reading through Button, so null or a button not on the bar gives -1.
int TSknMenu::IndexOf(const TMenuBtn* Button) const
{
    for (size_t i = 0; i < FButtons.size(); ++i)
        if (FButtons[i].get() == Button)
            return int(i);
    return -1;
}

// ---- opening and switching -------------------------------------------------------

void TSknForm::PaintMenuButton(TMenuBtn*)
{
    // A single button is not repainted alone: the whole frame is invalidated, and the bar is drawn
    // again with it.
    InvalidateFrame();
}

QMenu* TSknForm::TrackedMenu() const
{
    return FTrackedMenu.data();
}

bool TSknForm::ShowMenuButton(TMenuBtn* Button)
{
    if (Button == nullptr || FForm == nullptr || !FMenuBar || FBarMenuOpen)
        return false;  // one bar menu at a time
    // The item's click first: it may fill its submenu.
    if (Button->Item != nullptr)
        SafeCall([&] { Button->Item->Click(); });
    // An item without a submenu ends here, its Click having already done the work. Count is read
    // after Click because Click may have changed it.
    if (!Button->HasSubmenu || Button->Item == nullptr || Button->Item->Count() == 0)
        return false;
    // The bar's menus are drawn from the skin, whatever SkinControls says
    // of main menus elsewhere.
    SkinMainMenu(FMenuBar->Menu());
    // Must be set before tracking starts, since trackEvent ignores everything while the index is
    // below 0. FBarMenuOpen then turns away further calls until the menu hides.
    FTrackIndex = FMenuBar->IndexOf(Button);
    FBarMenuOpen = true;
    TSkinManage* manager = SkinManager();
    if (manager != nullptr) {
        manager->SetMenuKind(1);
        manager->SetMenuBarOpen(true);
    }
    // A disabled button counts as handled: the open state set above is taken back and true is
    // returned without a menu.
    if (!Button->Enabled) {
        FBarMenuOpen = false;
        FTrackIndex = -1;
        if (manager != nullptr)
            manager->SetMenuBarOpen(false);
        return true;
    }
    const bool rtl = FRightToLeft;
    // The menu hangs from the button's bottom corner, the right one when reading from right to
    // left.
    const TPoint at = windowToScreen(TPoint{rtl ? Button->Rect.Right : Button->Rect.Left, Button->Rect.Bottom});
    Button->Item->PopupAt(at, rtl, FForm);
    QMenu* menu = Button->Item->BuildMenu();
    startMenuTracking(menu);
    // The first item is selected, as when the menu opens from the keyboard.
    for (QAction* action : menu->actions())
        if (action->isVisible() && action->isEnabled() && !action->isSeparator()) {
            menu->setActiveAction(action);
            break;
        }
    return true;
}

// Works in two ways. With no menu open, it posts a request to open the button's menu. With one
// open, it records the button in FPendingIndex and closes the menu, and the hide handler in
// startMenuTracking posts the request.
void TSknForm::SwitchToMenuButton(TMenuBtn* Button)
{
    if (Button == nullptr || !FMenuBar || FForm == nullptr)
        return;
    const int index = FMenuBar->IndexOf(Button);
    if (index < 0)
        return;
    if (!FBarMenuOpen || !FTrackedMenu) {
        // The index travels as index + 1 because WParam 0 means that LParam holds a point. Button
        // 2 is sent as 3, and menuMessage subtracts the 1 again.
        PostMessage(FForm->Handle(), SKIN_MENU_CLICK, WPARAM(index + 1), 0);
        return;
    }
    // Closing the open menu opens the next: one request, however many
    // switches arrive before it closes.
    FSwitching = true;
    // A pending index of 0 or more means close() was already called. If button 1 and then button 2
    // are asked for before the menu hides, it is closed once and button 2 opens.
    const bool closing = FPendingIndex >= 0;
    // Set before close(), because the hide handler can run inside that call and reads the pending
    // index.
    FPendingIndex = index;
    if (!closing)
        FTrackedMenu->close();
}

TMenuBtn* TSknForm::FindMenuButtonByAccel(QChar Key) const
{
    if (!FMenuBar)
        return nullptr;
    for (int i = 0; i < FMenuBar->ButtonCount(); ++i) {
        TMenuBtn* button = FMenuBar->Buttons(i);
        // When two captions share an access key, the leftmost in index order wins, and disabled or
        // hidden buttons are passed over.
        if (button->Enabled && button->Visible && IsAccel(Key, button->Caption))
            return button;
    }
    return nullptr;
}

void TSknForm::startMenuTracking(QMenu* Menu)
{
    FSwitching = false;
    FPendingIndex = -1;
    const QPoint p = QCursor::pos();
    // The starting position is kept so that a move event without real movement, as can come when a
    // menu appears under the pointer, does not switch menus.
    FLastMouse = TPoint{p.x(), p.y()};
    FTrackedMenu = Menu;
    // Drops the connection to the previous menu, so only the current one's hiding ends the
    // tracking.
    QObject::disconnect(FHideConnection);
    FHideConnection = QObject::connect(Menu, &QMenu::aboutToHide, [this] {
        // Both values are copied first because stopMenuTracking resets them.
        const int pending = FPendingIndex;
        const bool switching = FSwitching;
        stopMenuTracking();
        FBarMenuOpen = false;
        // During a switch the manager keeps its open flag, so the bar does not count as closed
        // between two menus.
        if (TSkinManage* manager = SkinManager(); manager != nullptr && !switching)
            manager->SetMenuBarOpen(false);
        if (FMenuBar && FMouseObject != nullptr && dynamic_cast<TMenuBtn*>(FMouseObject) != nullptr)
            FMouseObject->MouseLeave();
        // FBarMenuOpen is already false here, otherwise ShowMenuButton would refuse the next menu.
        // Posting lets the current menu finish hiding first.
        if (pending >= 0 && FForm != nullptr)
            PostMessage(FForm->Handle(), SKIN_MENU_CLICK, WPARAM(pending + 1), 0);
    });
    if (FTrackHook == 0)
        FTrackHook = AddAppEventHook([this](QObject* Receiver, QEvent* Event) { return trackEvent(Receiver, Event); });
}

// Ends the tracking but leaves FBarMenuOpen and the manager's flag to the caller.
void TSknForm::stopMenuTracking()
{
    RemoveAppEventHook(FTrackHook);
    FTrackHook = 0;
    QObject::disconnect(FHideConnection);
    FTrackedMenu = nullptr;
    FTrackIndex = -1;
    FPendingIndex = -1;
    FSwitching = false;
}

bool TSknForm::trackEvent(QObject* Receiver, QEvent* Event)
{
    // Events for submenus pass this test as well, so the cases below must tell them from the bar's
    // own menu where it matters.
    auto* menu = qobject_cast<QMenu*>(Receiver);
    if (menu == nullptr || !FMenuBar || FTrackIndex < 0)
        return false;
    const int count = FMenuBar->ButtonCount();
    if (Event->type() == QEvent::KeyPress) {
        int key = static_cast<QKeyEvent*>(Event)->key();
        // From right to left the next button lies to the left, so the arrows are swapped and the
        // cases below can read Left as previous and Right as next.
        if (FRightToLeft && (key == Qt::Key_Left || key == Qt::Key_Right))
            key = key == Qt::Key_Left ? Qt::Key_Right : Qt::Key_Left;
        switch (key) {
        case Qt::Key_Return: case Qt::Key_Enter: case Qt::Key_Escape:
            // The menu is about to close for good, so the hide handler must clear the manager's
            // open flag.
            FSwitching = false;
            return false;
        case Qt::Key_Alt:
            if (TSkinManage* manager = SkinManager())
                manager->SetMenuBarOpen(false);
            return false;
        case Qt::Key_Left:
            // Only from the bar's own menu; in a submenu Left goes back up.
            if (menu != FTrackedMenu.data() || count == 0)
                return false;
            // Adding count keeps the sum from going negative: with 4 buttons, index 0 goes to 3.
            SwitchToMenuButton(FMenuBar->Buttons((FTrackIndex + count - 1) % count));
            return true;
        case Qt::Key_Right: {
            // The selection is that of the menu receiving the key, so Right on a plain item deep
            // in a submenu also moves to the next bar button.
            const TMenuWindow* window = MenuWindowOf(menu);
            const TMenuItem* current = window != nullptr ? window->SelectedItem() : nullptr;
            if ((current != nullptr && current->Count() > 0) || count == 0)
                return false;  // Right opens the item's submenu
            // Wraps at the end: with 4 buttons, index 3 goes to 0.
            SwitchToMenuButton(FMenuBar->Buttons((FTrackIndex + 1) % count));
            return true;
        }
        default: return false;
        }
    }
    if (Event->type() == QEvent::MouseMove) {
        const QPoint g = static_cast<QMouseEvent*>(Event)->globalPosition().toPoint();
        const TPoint p{g.x(), g.y()};
        if (p.X == FLastMouse.X && p.Y == FLastMouse.Y)
            return false;
        FLastMouse = p;
        TMenuBtn* button = FMenuBar->ButtonAt(ScreenToWindow(p));
        // Skips the button whose menu is open and the one already waiting, so moving within a
        // button asks for nothing new. The event is still passed on, as the menu needs it for its
        // own selection.
        if (button != nullptr && FMenuBar->IndexOf(button) != FTrackIndex && FPendingIndex != FMenuBar->IndexOf(button))
            SwitchToMenuButton(button);
    }
    return false;
}

// ---- the form's menu messages ----------------------------------------------------

void TSknForm::menuMessage(TMessage& Message)
{
    switch (Message.Msg) {
    case SKIN_MENU_CLICK: {
        Message.Result = 0;
        if (!FMenuBar)
            return;
        TMenuBtn* button = nullptr;
        // WParam 1 to ButtonCount names a button, 0 a point. A larger number, possible if the bar
        // was rebuilt with fewer buttons after posting, opens nothing.
        if (Message.WParam > 0 && int(Message.WParam) <= FMenuBar->ButtonCount())
            button = FMenuBar->Buttons(int(Message.WParam) - 1);
        else if (Message.WParam == 0)
            button = FMenuBar->ButtonAt(PointFromLParam(Message.LParam));
        if (button != nullptr)
            ShowMenuButton(button);
        return;
    }
    case CM_DIALOGCHAR: {
        // The form's own handling goes first, so a control that takes the key wins over the menu
        // bar.
        FOldWndProc(Message);
        if (Message.Result != 0)
            return;
        const TShiftState shift = KeyDataToShiftState(Message.LParam);
        // Alt must be the only modifier; Ctrl+Alt or Shift+Alt does not reach the bar.
        if (shift == TShiftState{ssAlt})
            if (TMenuBtn* button = FindMenuButtonByAccel(QChar(char16_t(Message.WParam)))) {
                SwitchToMenuButton(button);
                Message.Result = 1;
                return;
            }
        // A secondary form lets the main form try the key.
        if (Application != nullptr && Application->MainForm() != nullptr && Application->MainForm() != FForm
            && !FForm->Modal())
            Application->MainForm()->Perform(CM_DIALOGCHAR, Message.WParam, Message.LParam);
        Message.Result = 0;
        return;
    }
    case CM_MENUCHANGED: {
        // Frame painting is held back while the form handles the change, as the buttons still
        // mirror the old items until Build runs.
        if (FSkinData != nullptr)
            FSkinData->AllowNCPaint = false;
        FOldWndProc(Message);
        if (FSkinData != nullptr)
            FSkinData->AllowNCPaint = true;
        if (FMenuBar && FForm->Menu() != nullptr && FSkinData != nullptr && FSkinData->MenuUpdate()) {
            FMenuBar->Build();
            InvalidateFrame();
        }
        return;
    }
    default: break;
    }
}

// The menu keys of WM_SYSCOMMAND: true when consumed.
bool TSknForm::menuKey(TMessage& Message)
{
    // The system uses the low four bits of a WM_SYSCOMMAND code itself, so they are masked off
    // before comparing.
    if ((Message.WParam & 0xFFF0) != SC_KEYMENU)
        return false;
    const QChar key(char16_t(Message.LParam & 0xFFFF));
    if (key == u' ') {
        // The skinned system menu at the client area's top-left corner.
        if (FFrameSkinning && (FCaptionButtonFlags & cbSysMenu) != 0)
            ShowSystemMenu(FForm->ClientToScreen(TPoint{0, 0}));
        return false;
    }
    // While a bar menu is open or a widget holds the mouse, the key is left unconsumed.
    if (!FMenuBar || FBarMenuOpen || QWidget::mouseGrabber() != nullptr || key == u'-')
        return false;
    TMenuBtn* button = nullptr;
    // No character means Alt or F10 alone, which opens the first visible button's menu.
    if (key.isNull()) {
        for (int i = 0; i < FMenuBar->ButtonCount() && button == nullptr; ++i)
            if (FMenuBar->Buttons(i)->Visible)
                button = FMenuBar->Buttons(i);
    } else {
        button = FindMenuButtonByAccel(key);
    }
    if (button != nullptr)
        SwitchToMenuButton(button);
    // The bare menu key is consumed even when no button is visible; a letter that matches no
    // button is not.
    return button != nullptr || key.isNull();
}
