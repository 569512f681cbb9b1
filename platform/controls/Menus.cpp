/*
 * Keeps a tree of menu items and shows it through Qt menus and menu bars. Each item makes its
 * QAction and QMenu on demand: Action and BuildMenu call each other down the tree, changed copies
 * an item's state to its action, and dropMenu discards a menu whose items changed so that the next
 * build starts fresh. Each QMenu is paired with a TMenuWindow, whose style turns Qt's painting and
 * measuring into window messages and item handlers. Shortcut keys are found by searching the item
 * tree, apart from Qt's own shortcuts.
 */
#include "platform/controls/Menus.h"

#include <QAction>
#include <QApplication>
#include <QFont>
#include <QIcon>
#include <QPixmap>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QStyleOptionMenuItem>
#include <algorithm>

#include "platform/controls/Forms.h"
#include "platform/controls/Messages.h"
#include "platform/controls/WindowManager.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Graphics.h"
#include "platform/graphics/ImgList.h"
#include "platform/graphics/SysMetrics.h"

namespace {

// A lone "-" marks a separator line; its action gets no text, and changed sets the separator flag
// from the same test.
QString toolkitCaption(const String& Caption)
{
    return Caption == QStringLiteral("-") ? QString() : Caption;
}

// Translates a shortcut for Qt. Digits, letters, F1 to F12, Delete and Return are covered; other
// keys give an empty sequence, even with modifiers. Ctrl with 'S' becomes Qt::CTRL | Qt::Key_S,
// since Qt's codes for digits and capital letters are their character codes.
QKeySequence toolkitShortCut(TShortCut S)
{
    if (S == 0)
        return {};
    int key = 0;
    const uint16_t vk = S & 0xFF;
    if ((vk >= '0' && vk <= '9') || (vk >= 'A' && vk <= 'Z'))
        key = vk;
    else if (vk >= VK_F1 && vk <= VK_F12)
        key = Qt::Key_F1 + (vk - VK_F1);
    else if (vk == VK_DELETE)
        key = Qt::Key_Delete;
    else if (vk == VK_RETURN)
        key = Qt::Key_Return;
    if (key == 0)
        return {};
    int mods = 0;
    if (S & scShift) mods |= Qt::SHIFT;
    if (S & scCtrl) mods |= Qt::CTRL;
    if (S & scAlt) mods |= Qt::ALT;
    return QKeySequence(key | mods);
}

}  // namespace

// Packs a key and its modifiers into one value: the virtual key in the low byte, the modifiers as
// flags beside it. IsShortCut builds its key the same way, so that the two can be compared as
// plain numbers.
TShortCut ShortCut(uint16_t Key, bool Shift, bool Ctrl, bool Alt)
{
    TShortCut s = Key & 0xFF;
    if (Shift) s |= scShift;
    if (Ctrl) s |= scCtrl;
    if (Alt) s |= scAlt;
    return s;
}

// Gives the text shown beside an item, with the modifiers in the order Shift, Ctrl, Alt. F5 with
// Shift and Ctrl gives "Shift+Ctrl+F5".
String ShortCutToText(TShortCut ShortCut)
{
    const uint16_t vk = ShortCut & 0xFF;
    String name;
    if ((vk >= '0' && vk <= '9') || (vk >= 'A' && vk <= 'Z'))
        name = QChar(char16_t(vk));
    else if (vk >= VK_F1 && vk <= VK_F12)
        name = QStringLiteral("F%1").arg(vk - VK_F1 + 1);
    else {
        static const struct {
            uint16_t key;
            const char* text;
        } names[] = {{VK_BACK, "BkSp"}, {VK_TAB, "Tab"}, {VK_RETURN, "Enter"}, {VK_ESCAPE, "Esc"},
                     {VK_SPACE, "Space"}, {VK_PRIOR, "PgUp"}, {VK_NEXT, "PgDn"}, {VK_END, "End"},
                     {VK_HOME, "Home"}, {VK_LEFT, "Left"}, {VK_UP, "Up"}, {VK_RIGHT, "Right"},
                     {VK_DOWN, "Down"}, {VK_INSERT, "Ins"}, {VK_DELETE, "Del"}};
        for (const auto& n : names)
            if (n.key == vk)
                name = String::fromLatin1(n.text);
    }
    // A key without a name yields an empty text, so modifiers are never shown on their own.
    if (name.isEmpty())
        return String();
    String text;
    if (ShortCut & scShift) text += QStringLiteral("Shift+");
    if (ShortCut & scCtrl) text += QStringLiteral("Ctrl+");
    if (ShortCut & scAlt) text += QStringLiteral("Alt+");
    return text + name;
}

// Finds the character marked by a single '&'. In "Save && E&xit" the pair is stepped over and the
// result is 'x'. The loop stops one short of the end, so a trailing '&' marks nothing and a null
// character comes back, as it does for a caption without a mark.
QChar GetHotkey(const String& Caption)
{
    for (qsizetype i = 0; i + 1 < Caption.size(); ++i)
        if (Caption[i] == u'&') {
            if (Caption[i + 1] != u'&')
                return Caption[i + 1];
            ++i;  // "&&" is a plain ampersand
        }
    return QChar();
}

// Compares without regard to case. The null test keeps a null Key from matching a caption that has
// no hotkey.
bool IsAccel(QChar Key, const String& Caption)
{
    const QChar hot = GetHotkey(Caption);
    return !hot.isNull() && hot.toUpper() == Key.toUpper();
}

// Gives the caption as the user reads it: "Save && E&xit" becomes "Save & Exit", and a lone '&' at
// the end is dropped.
String StripHotkey(const String& Caption)
{
    String text;
    for (qsizetype i = 0; i < Caption.size(); ++i) {
        if (Caption[i] == u'&') {
            if (i + 1 == Caption.size())
                break;
            ++i;  // the marked character (or the second '&' of "&&")
        }
        text += Caption[i];
    }
    return text;
}

// Makes an 8 by 8 checkerboard that the caller owns. Pixels whose x + y is even, starting with (0,
// 0), take the background colour and the others the foreground. Eight is even, so copies set side
// by side continue the pattern without a seam.
std::unique_ptr<TBitmap> AllocPatternBitmap(TColor BkColor, TColor FgColor)
{
    auto bitmap = std::make_unique<TBitmap>();
    bitmap->SetPixelFormat(pf24bit);
    bitmap->SetSize(8, 8);
    const TColor bk = ColorToRGB(BkColor), fg = ColorToRGB(FgColor);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            bitmap->SetPixels(x, y, (x + y) % 2 == 0 ? bk : fg);
    return bitmap;
}

namespace {

// Our own tick: a short stroke down to the right, a long one up.
constexpr const char* checkMark[] = {
    "......#",
    ".....##",
    "#...###",
    "##.###.",
    "#####..",
    ".###...",
    "..#....",
};

}  // namespace

// Must agree with the seven rows of seven characters in checkMark and with the loops that draw it.
TSize MenuCheckMarkSize()
{
    return TSize{7, 7};
}

// Sets just the pixels marked '#', so the background shows through the rest; X and Y are the top
// left corner of the mark.
void DrawMenuCheckMark(TCanvas* Canvas, int X, int Y, TColor Color)
{
    if (Canvas == nullptr)
        return;
    const TColor c = ColorToRGB(Color);
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 7; ++x)
            if (checkMark[y][x] == '#')
                Canvas->SetPixels(X + x, Y + y, c);
}

namespace {

uint16_t nextCommand()
{
    // Command numbers name items program-wide, as the window system's
    // menus need; they wrap after 65535 items, skipping 0.
    static uint16_t last = 0;
    // The counter is 16 bits wide, so adding 1 to 65535 gives 0.
    if (++last == 0)
        last = 1;
    return last;
}

}  // namespace

TMenuItem::TMenuItem(TComponent* AOwner) : TComponent(AOwner), FCommand(nextCommand()) {}

// Unlinks the item in both directions before its Qt objects go. When the item is deleted directly,
// the parent's Remove also releases it from FOwnedItems, which keeps it from being deleted twice.
TMenuItem::~TMenuItem()
{
    if (FParent != nullptr)
        FParent->Remove(this);
    // The children this item owns are destroyed after this body, with FOwnedItems. With FParent
    // cleared they do not call Remove on a parent that is already being torn down.
    for (TMenuItem* item : FItems)
        item->FParent = nullptr;
    dropMenu();
    FAction.reset();
}

// Searches this item first and then its children depth first, so the first match in menu order
// wins; null when no item has the command.
TMenuItem* TMenuItem::Find(uint16_t ACommand)
{
    if (FCommand == ACommand)
        return this;
    for (TMenuItem* item : FItems)
        if (TMenuItem* found = item->Find(ACommand))
            return found;
    return nullptr;
}

// Compares against menus that exist already and builds none, so an item whose menu was dropped or
// not yet made is not found.
TMenuItem* TMenuItem::FindBySubmenu(const QMenu* Menu)
{
    if (Menu == nullptr)
        return nullptr;
    if (FMenu.get() == Menu)
        return this;
    for (TMenuItem* item : FItems)
        if (TMenuItem* found = item->FindBySubmenu(Menu))
            return found;
    return nullptr;
}

// Only the root item carries FOwnerMenu, so the walk goes to the top. The result is null for an
// item that is not in a menu's tree.
TMenu* TMenuItem::GetParentMenu() const
{
    const TMenuItem* root = this;
    while (root->FParent != nullptr)
        root = root->FParent;
    return const_cast<TMenu*>(root->FOwnerMenu);
}

bool TMenuItem::IsRightToLeft() const
{
    const TMenu* menu = GetParentMenu();
    return menu != nullptr && menu->IsRightToLeft();
}

// Computes a default size and then lets OnMeasureItem change it. A separator is 0 by 8; other
// items take the text width, plus the shortcut's text and a gap of 16 when they have one. Without
// a canvas, Width and Height stay as the caller passed them, unless the item is a separator.
void TMenuItem::MeasureItem(TCanvas* ACanvas, int& Width, int& Height)
{
    if (IsLine()) {
        Width = 0;
        Height = 8;
    } else if (ACanvas != nullptr) {
        // The default item is drawn in bold: it is measured so.
        const TFontStyles style = ACanvas->Font()->Style();
        if (FDefault)
            ACanvas->Font()->SetStyle(style + TFontStyles{fsBold});
        const String text = StripHotkey(FCaption);
        Width = ACanvas->TextWidth(text);
        if (FShortCut != 0)
            Width += ACanvas->TextWidth(ShortCutToText(FShortCut)) + 16;
        // An empty caption is measured as a space, so that the item still gets the height of a
        // line of text.
        Height = ACanvas->TextHeight(text.isEmpty() ? String::fromLatin1(" ") : text) + 4;
        if (const TImageList* list = images())
            Height = std::max(Height, list->Height() + 4);
        // The style is put back before the handler runs, so the handler sees the canvas font as
        // the caller set it.
        ACanvas->Font()->SetStyle(style);
    }
    if (OnMeasureItem)
        OnMeasureItem(this, ACanvas, Width, Height);
}

// The advanced handler wins when both are set. The result says whether a handler ran, not whether
// it drew anything.
bool TMenuItem::AdvancedDrawItem(TCanvas* ACanvas, TRect ARect, TOwnerDrawState State)
{
    if (OnAdvancedDrawItem) {
        OnAdvancedDrawItem(this, ACanvas, ARect, State);
        return true;
    }
    if (OnDrawItem) {
        OnDrawItem(this, ACanvas, ARect, State.Contains(odSelected));
        return true;
    }
    return false;
}

void TMenuItem::SetCaption(const String& Value)
{
    FCaption = Value;
    changed();
}

void TMenuItem::SetChecked(bool Value)
{
    FChecked = Value;
    // Checking a radio item clears the checked radio siblings that share its FGroupIndex. Their
    // field is set directly, with changed to refresh each one; clearing an item does not check
    // another in its place.
    if (Value && FRadioItem && FParent != nullptr)
        for (TMenuItem* sibling : FParent->FItems)
            if (sibling != this && sibling->FRadioItem && sibling->FGroupIndex == FGroupIndex && sibling->FChecked) {
                sibling->FChecked = false;
                sibling->changed();
            }
    changed();
}

// Appends Item, taking it from its former parent first, so that an item has one parent at a time.
// An item without an owner component becomes this item's property and is deleted with it; an item
// with an owner is only linked.
void TMenuItem::Add(TMenuItem* Item)
{
    if (Item->FParent != nullptr)
        Item->FParent->Remove(Item);
    Item->FParent = this;
    FItems.push_back(Item);
    if (Item->Owner() == nullptr)
        FOwnedItems.emplace_back(Item);
    // The built menu no longer matches the items; BuildMenu makes a new one when it is next asked
    // for.
    dropMenu();
}

// Unlinks Item without deleting it. If this item owned it, ownership passes to the caller.
void TMenuItem::Remove(TMenuItem* Item)
{
    std::erase(FItems, Item);
    Item->FParent = nullptr;
    dropMenu();
    auto it = std::find_if(FOwnedItems.begin(), FOwnedItems.end(), [&](const auto& p) { return p.get() == Item; });
    if (it != FOwnedItems.end())
        it->release();  // the caller took it back
    // release leaves a null entry behind, which is taken out here.
    std::erase_if(FOwnedItems, [](const auto& p) { return p == nullptr; });
}

// The radio state is set first, so that OnClick sees the item already checked. Both the action's
// triggered signal and TMenu::IsShortCut end up here.
void TMenuItem::Click()
{
    if (FRadioItem)
        SetChecked(true);
    if (OnClick)
        OnClick(this);
}

// Copies the item's state to its QAction. Before the action exists there is nothing to do, because
// Action calls this once it has made one; setters can therefore be used at any time.
void TMenuItem::changed()
{
    if (FAction) {
        FAction->setText(toolkitCaption(FCaption));
        FAction->setSeparator(FCaption == QStringLiteral("-"));
        // A QAction that is not checkable does not count as checked, so this goes before
        // setChecked.
        FAction->setCheckable(FChecked || FRadioItem);
        FAction->setChecked(FChecked);
        FAction->setEnabled(FEnabled);
        FAction->setVisible(FVisible);
        // The default item stands out in bold, as the system's menus show it.
        QFont font = FAction->font();
        font.setBold(FDefault);
        FAction->setFont(font);
        // An owner-drawn item draws its shortcut itself: the toolkit keeps
        // no room for one.
        const TMenu* menu = GetParentMenu();
        FAction->setShortcut(menu != nullptr && menu->OwnerDraw() ? QKeySequence() : toolkitShortCut(FShortCut));
        const TImageList* list = images();
        // A valid index into the menu's image list wins over the item's own bitmap. With neither,
        // the icon is cleared, so that an earlier picture does not stay.
        if (list != nullptr && FImageIndex >= 0 && FImageIndex < list->Count()) {
            // The list's rendition at the screen's pixels where it has one:
            // a desktop at 150 % or 200 % shows the picture from it, greyed
            // too, instead of the picture of 96 DPI enlarged (the toolkit
            // takes an icon's picture of the item's size first, whatever
            // its pixels).
            const QImage sharp = list->SharpImageAt(FImageIndex);
            FAction->setIcon(QIcon(QPixmap::fromImage(sharp.isNull() ? list->ImageAt(FImageIndex) : sharp)));
        } else if (FBitmap != nullptr && !FBitmap->Empty())
            FAction->setIcon(QIcon(QPixmap::fromImage(FBitmap->ToImage())));
        else
            FAction->setIcon(QIcon());
    }
}

// The image list belongs to the menu at the root of the tree, so all levels of submenus share it.
const TImageList* TMenuItem::images() const
{
    const TMenuItem* root = this;
    while (root->FParent != nullptr)
        root = root->FParent;
    return root->FOwnerMenu != nullptr ? root->FOwnerMenu->Images() : nullptr;
}

// Returns the item's action, made once and owned by the item, so callers must not delete it. The
// connection captures this, which holds because the action goes no later than the item.
QAction* TMenuItem::Action()
{
    if (!FAction) {
        FAction = std::make_unique<QAction>();
        QObject::connect(FAction.get(), &QAction::triggered, [this] { SafeCall([this] { Click(); }); });
    }
    // The menu's pictures may have come after the action was made.
    changed();
    // BuildMenu calls Action for each child in turn, so this one call builds the whole subtree.
    if (!FItems.empty())
        FAction->setMenu(BuildMenu());
    return FAction.get();
}

// Brings the item's QMenu up to date and returns it; the item keeps ownership. The QMenu object is
// reused until dropMenu, but its direction and contents are set anew at each call.
QMenu* TMenuItem::BuildMenu()
{
    if (!FMenu) {
        FMenu = std::make_unique<QMenu>();
        FMenuWindow = std::make_unique<TMenuWindow>(FMenu.get(), this);
    }
    const TMenu* menu = GetParentMenu();
    FMenu->setLayoutDirection(menu != nullptr && menu->IsRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight);
    // clear deletes only actions that the menu itself owns. The items' actions have no parent
    // object, so they survive and are added again below.
    FMenu->clear();
    for (TMenuItem* item : FItems)
        FMenu->addAction(item->Action());
    return FMenu.get();
}

// Used whenever the list of children changes and when the item is destroyed. Pointers got from
// BuildMenu are dead afterwards.
void TMenuItem::dropMenu()
{
    // An open menu closes first, so that whoever watches its window sees
    // it close; then the menu, which still asks its style object as it goes.
    if (FMenu && FMenu->isVisible())
        FMenu->hide();
    FMenu.reset();
    FMenuWindow.reset();
}

namespace {

// Gives Menu the window it drops from, that of Opener (else the active
// window, else the main window). A Wayland compositor places a menu against
// its parent window; the toolkit gives a menu without one the window that
// has the keyboard, and makes one a window of its own, which the compositor
// frames and places as any, when none has it, as under kwin for a while
// after another menu closed. Elsewhere the menu stands where it is put.
void anchorMenu(QMenu* Menu, const TControl* Opener)
{
    if (!CompositorPlacesWindows())
        return;
    QWidget* parent = nullptr;
    if (const TCustomForm* form = Opener != nullptr ? GetParentForm(Opener) : nullptr; form != nullptr
        && form->HandleAllocated())
        parent = const_cast<TCustomForm*>(form)->Widget();
    if (parent == nullptr)
        parent = QApplication::activeWindow();
    if (parent == nullptr && Application != nullptr && Application->MainForm() != nullptr
        && Application->MainForm()->HandleAllocated())
        parent = Application->MainForm()->Widget();
    if (parent == nullptr || parent->windowHandle() == nullptr || parent == Menu)
        return;
    // Asking for winId makes Qt create the native window; before that windowHandle could be null.
    Menu->winId();
    Menu->windowHandle()->setTransientParent(parent->windowHandle());
}

}  // namespace

// Opens the menu at a screen position and returns at once. With RightAlign, P is the right edge:
// at P.X = 500 a menu 120 wide starts at 380.
void TMenuItem::PopupAt(TPoint P, bool RightAlign, const TControl* Opener)
{
    QMenu* menu = BuildMenu();
    anchorMenu(menu, Opener);
    QPoint at(P.X, P.Y);
    if (RightAlign)
        at.rx() -= menu->sizeHint().width();
    menu->popup(at);
}

// FItems is the invisible root of the tree; its children are the top level entries. FOwnerMenu on
// this root is what GetParentMenu and images look for.
TMenu::TMenu(TComponent* AOwner) : TComponent(AOwner), FItems(std::make_unique<TMenuItem>(nullptr))
{
    FItems->FOwnerMenu = this;
}

TMenu::~TMenu()
{
    // The body runs before the members are destroyed, so the image list is let go while the item
    // tree still exists.
    SetImages(nullptr);
}

void TMenu::SetImages(TImageList* Value) { SetNotifiedReference(this, FImages, Value); }

void TMenu::Notification(TComponent* AComponent, TOperation Operation)
{
    TComponent::Notification(AComponent, Operation);
    // When the image list is being destroyed the pointer is cleared, or images would hand items a
    // dead list.
    if (Operation == opRemove && AComponent == FImages)
        FImages = nullptr;
}

TMainMenu::TMainMenu(TComponent* AOwner) : TMenu(AOwner) {}

TMainMenu::~TMainMenu()
{
    delete FBar.data();  // Qt's parent may already have freed it
}

// Puts the bar on Form, which must not be null. The bar is made at the first call and moved to the
// new form at later ones.
void TMainMenu::AttachTo(TCustomForm* Form)
{
    FForm = Form;
    if (!FBar)
        FBar = new QMenuBar(Form->Widget());
    else
        FBar->setParent(Form->Widget());
    // The actions have to be in place first, as the bar's preferred height depends on them.
    Rebuild();
    FBar->setGeometry(0, 0, Form->Width(), FBar->sizeHint().height());
    // Qt hides a widget when its parent is changed, so visibility is set again here, except while
    // the bar is detached.
    FBar->setVisible(!FDetached);
}

// The height the bar takes up on the form: 0 before AttachTo and while the bar is detached.
int TMainMenu::BarHeight() const { return FBar && !FDetached ? FBar->sizeHint().height() : 0; }

// Refills the bar from the top level items. Action refreshes each item and its submenus on the
// way, and the form is told with CM_MENUCHANGED once the bar is complete.
void TMainMenu::Rebuild()
{
    if (!FBar)
        return;
    FBar->clear();
    for (int i = 0; i < Items()->Count(); ++i)
        FBar->addAction(Items()->Items(i)->Action());
    if (FForm != nullptr)
        FForm->Perform(CM_MENUCHANGED);
}

void TMainMenu::DetachBar()
{
    if (FDetached)
        return;
    // Set before the realign, so that BarHeight already answers 0 when the form lays itself out.
    FDetached = true;
    if (FBar)
        FBar->hide();
    if (FForm != nullptr)
        FForm->Realign();
}

void TMainMenu::ReattachBar()
{
    if (!FDetached)
        return;
    FDetached = false;
    if (FBar && FForm != nullptr) {
        // The form may have been resized while the bar was hidden, so its width is taken again
        // before it is shown.
        FBar->setGeometry(0, 0, FForm->Width(), FBar->sizeHint().height());
        FBar->show();
    }
    if (FForm != nullptr)
        FForm->Realign();
}

TPopupMenu::TPopupMenu(TComponent* AOwner) : TMenu(AOwner) {}
TPopupMenu::~TPopupMenu() = default;

// Shifts X by the menu's preferred width. For X = 200 and a width of 100 the menu starts at 100
// with paRight, at 150 with paCenter, and at 200 otherwise.
QPoint TPopupMenu::alignedPoint(QMenu* Menu, int X, int Y) const
{
    switch (FAlignment) {
    case paRight: return QPoint(X - Menu->sizeHint().width(), Y);
    case paCenter: return QPoint(X - Menu->sizeHint().width() / 2, Y);
    default: return QPoint(X, Y);
    }
}

// OnPopup runs before the menu is built, so a handler can still add, remove or change items. The
// call does not wait for the menu to close.
void TPopupMenu::Popup(int X, int Y)
{
    if (OnPopup)
        OnPopup(this);
    QMenu* menu = Items()->BuildMenu();
    // The cast gives null when the popup component is not a control, and anchorMenu then looks for
    // another window.
    anchorMenu(menu, dynamic_cast<const TControl*>(FPopupComponent));
    menu->popup(alignedPoint(menu, X, Y));
}

namespace {

// Decides for each press outside the menu whether the toolkit hands it on
// once the menu has closed: not when it lands on the owner's window.
class TNoReplayFilter : public QObject {
public:
    TNoReplayFilter(QMenu* Menu, QWidget* Owner) : FMenu(Menu), FOwner(Owner) {}
    bool eventFilter(QObject* Watched, QEvent* E) override
    {
        if (Watched == FMenu && (E->type() == QEvent::MouseButtonPress || E->type() == QEvent::MouseButtonDblClick)) {
            const QPoint global = static_cast<QMouseEvent*>(E)->globalPosition().toPoint();
            const bool onOwner =
                FOwner && QRect(FOwner->mapToGlobal(QPoint(0, 0)), FOwner->size()).contains(global);
            // Set anew at each press, so that an earlier press on the owner does not decide for a
            // later one elsewhere.
            FMenu->setAttribute(Qt::WA_NoMouseReplay, onOwner);
        }
        // The filter only watches; the menu still gets the press and closes on it as usual.
        return false;
    }

private:
    QMenu* FMenu;
    // A guarded pointer, since the owner's widget may be destroyed while the menu is open.
    QPointer<QWidget> FOwner;
};

}  // namespace

// Like Popup, but returns only after the menu has closed. A press on Owner's window closes the
// menu without also reaching that window.
void TPopupMenu::PopupAndWait(int X, int Y, TWinControl* Owner)
{
    if (OnPopup)
        OnPopup(this);
    // Guarded because Add or Remove in a handler calls dropMenu, which deletes the QMenu while
    // this call is still using it.
    const QPointer<QMenu> menu = Items()->BuildMenu();
    TNoReplayFilter filter(menu, Owner != nullptr && Owner->HandleAllocated() ? Owner->Widget() : nullptr);
    menu->installEventFilter(&filter);
    anchorMenu(menu, Owner != nullptr ? Owner : dynamic_cast<const TControl*>(FPopupComponent));
    menu->exec(alignedPoint(menu, X, Y));
    // The menu goes away with its items when a handler changed them.
    if (menu)
        menu->removeEventFilter(&filter);
}

// ---- menu windows ------------------------------------------------------------

namespace {

// Name of the widget property that holds the TMenuWindow pointer; the constructor sets it, the
// destructor clears it and MenuWindowOf reads it.
const char* const menuWindowProperty = "vorlaneMenuWindow";

// A canvas over a part of a painter's surface: drawing goes to an image of
// Rect's size whose logical coordinates are those of the whole surface
// less Origin.
class TPartCanvas {
public:
    // The viewport shift maps surface coordinates onto the small image. With Rect at (3, 25) and
    // Origin (3, 3) the shift is (0, -22), so logical (0, 22) lands on the image's first pixel.
    TPartCanvas(const QRect& Rect, QImage::Format Format, qreal Ratio, QPoint Origin = QPoint())
        : FRect(Rect), FImage(DeviceBuffer(Rect.size(), Ratio, Format)), FDC(&FImage)
    {
        // Whatever is not drawn stays transparent and leaves the painter's surface as it was.
        FImage.fill(Qt::transparent);
        SetViewportOrgEx(&FDC, Origin.x() - Rect.left(), Origin.y() - Rect.top());
        FCanvas.SetHandle(&FDC);
    }
    ~TPartCanvas() { FCanvas.SetHandle(nullptr); }
    // FDC points at this object's own FImage, so a copy would draw into the wrong image.
    TPartCanvas(const TPartCanvas&) = delete;
    TPartCanvas& operator=(const TPartCanvas&) = delete;
    TCanvas* Canvas() { return &FCanvas; }
    HDC DC() { return &FDC; }
    void PaintOn(QPainter* Painter) const { Painter->drawImage(FRect.topLeft(), FImage); }

private:
    QRect FRect;
    // Declared before FDC, which is constructed with its address.
    QImage FImage;
    TDeviceContext FDC;
    TCanvas FCanvas;
};

}  // namespace

// Forwards a menu's frame, background, item painting and item sizes to its
// menu window and items; what nobody handles is the base style's.
class TMenuStyle : public QProxyStyle {
public:
    // QProxyStyle takes ownership of its base style, so it gets a new one of the same name and not
    // the application's own object.
    explicit TMenuStyle(TMenuWindow* Window)
        : QProxyStyle(QStyleFactory::create(QApplication::style()->name())), FWindow(Window)
    {
    }

    int pixelMetric(PixelMetric Metric, const QStyleOption* Option, const QWidget* Widget) const override
    {
        switch (Metric) {
        case PM_MenuPanelWidth: return TMenuWindow::PanelWidth;
        // Without margins the items begin right at the panel's edge, which is the inset that
        // ownerDraw subtracts.
        case PM_MenuHMargin: case PM_MenuVMargin: return 0;
        default: return QProxyStyle::pixelMetric(Metric, Option, Widget);
        }
    }

    void drawPrimitive(PrimitiveElement Element, const QStyleOption* Option, QPainter* Painter,
                       const QWidget* Widget) const override
    {
        if (Element == PE_PanelMenu && Widget == FWindow->Menu()) {
            FWindow->paintPanel(Option, Painter);
            return;
        }
        // FFrameSkinned holds what the latest paintPanel found out about the frame.
        if (Element == PE_FrameMenu && Widget == FWindow->Menu() && FWindow->FFrameSkinned)
            return;  // the window's frame paint covered it
        QProxyStyle::drawPrimitive(Element, Option, Painter, Widget);
    }

    void drawControl(ControlElement Element, const QStyleOption* Option, QPainter* Painter,
                     const QWidget* Widget) const override
    {
        if (Widget == FWindow->Menu()) {
            if (Element == CE_MenuEmptyArea && FWindow->FFrameSkinned)
                return;
            if (Element == CE_MenuItem && ownerDraw(Option, Painter))
                return;
        }
        QProxyStyle::drawControl(Element, Option, Painter, Widget);
    }

    QSize sizeFromContents(ContentsType Type, const QStyleOption* Option, const QSize& Size,
                           const QWidget* Widget) const override
    {
        if (Type == CT_MenuItem && Widget == FWindow->Menu())
            if (TMenuItem* item = measuredItem(Option); item != nullptr && ownerDrawn(item)) {
                // The bitmap is never shown; it only supplies a canvas on which text can be
                // measured in the menu's font.
                TBitmap measure;
                measure.SetSize(1, 1);
                measure.Canvas()->Font()->Assign(&menuFont());
                int width = 0, height = 0;
                item->MeasureItem(measure.Canvas(), width, height);
                // As the system does for an owner-drawn item, the width
                // measured gets the check mark's room besides.
                width += GetSystemMetrics(SM_CXMENUCHECK) - 1;
                // The toolkit leaves an item of no width out of the layout.
                return QSize(std::max(1, width), std::max(0, height));
            }
        return QProxyStyle::sizeFromContents(Type, Option, Size, Widget);
    }

    static const TFont& menuFont()
    {
        static const TFont font;  // the screen's menu font
        return font;
    }

private:
    static bool ownerDrawn(const TMenuItem* Item)
    {
        const TMenu* menu = Item->GetParentMenu();
        return menu != nullptr && menu->OwnerDraw();
    }

    bool ownerDraw(const QStyleOption* Option, QPainter* Painter) const
    {
        QMenu* menu = FWindow->Menu();
        const auto* opt = qstyleoption_cast<const QStyleOptionMenuItem*>(Option);
        if (menu == nullptr || opt == nullptr)
            return false;
        TMenuItem* item = nullptr;
        // The style option does not name its action, so the action is found by its rectangle,
        // which is unique among the laid out items.
        for (QAction* action : menu->actions())
            if (menu->actionGeometry(action) == opt->rect) {
                item = FWindow->ItemOfAction(action);
                break;
            }
        // Without a draw handler the base style paints the item, even in an owner-drawn menu.
        if (item == nullptr || !ownerDrawn(item) || (!item->OnDrawItem && !item->OnAdvancedDrawItem))
            return false;
        TOwnerDrawState state;
        if (opt->state & State_Selected)
            state.Include(odSelected);
        if (!(opt->state & State_Enabled))
            state.Include(odDisabled).Include(odGrayed);
        if (item->Checked())
            state.Include(odChecked);
        if (item->Default())
            state.Include(odDefault);
        // Items draw in the client coordinates of the window, inside its frame.
        const int inset = TMenuWindow::PanelWidth;
        TPartCanvas part(opt->rect, QImage::Format_ARGB32_Premultiplied, Painter->device()->devicePixelRatioF(),
                         QPoint(inset, inset));
        part.Canvas()->Font()->Assign(&menuFont());
        // QRect's right and bottom are the last pixels inside, while TRect's lie one past them,
        // hence the + 1. With an inset of 3, an item at left 3 and 100 wide has right() 102 and
        // becomes 0 to 100.
        const TRect r{opt->rect.left() - inset, opt->rect.top() - inset, opt->rect.right() + 1 - inset,
                      opt->rect.bottom() + 1 - inset};
        SafeCall([&] { item->AdvancedDrawItem(part.Canvas(), r, state); });
        part.PaintOn(Painter);
        return true;
    }

    // Items are measured in their order in the menu: the next one after
    // the last measured whose text and kind match.
    TMenuItem* measuredItem(const QStyleOption* Option) const
    {
        QMenu* menu = FWindow->Menu();
        const auto* opt = qstyleoption_cast<const QStyleOptionMenuItem*>(Option);
        if (menu == nullptr || opt == nullptr)
            return nullptr;
        const QList<QAction*> actions = menu->actions();
        auto matches = [&](const QAction* a) {
            if (!a->isVisible())
                return false;
            const bool separator = opt->menuItemType == QStyleOptionMenuItem::Separator;
            // The option's text may carry the shortcut after a tab, so only the part before it is
            // compared: "Open\tCtrl+O" matches the action "Open".
            return a->isSeparator() == separator && (separator || opt->text.section(u'\t', 0, 0) == a->text());
        };
        // The first pass goes on after the last match, so two items with the same text are each
        // found in turn. The second starts from the top, for when a new round of measuring begins.
        for (int pass = 0; pass < 2; ++pass) {
            for (int i = pass == 0 ? FMeasured + 1 : 0; i < actions.size(); ++i)
                if (matches(actions[i])) {
                    FMeasured = i;
                    return FWindow->ItemOfAction(actions[i]);
                }
        }
        return nullptr;
    }

    TMenuWindow* FWindow;
    mutable int FMeasured = -1;
};

// WindowProc starts out as DefaultHandler. A replacement that handles a message without passing it
// on leaves FDefaulted false, and that is how paintPanel tells that it was painted.
TMenuWindow::TMenuWindow(QMenu* Menu, TMenuItem* Item)
    : WindowProc(this, &TMenuWindow::DefaultHandler), FMenu(Menu), FItem(Item),
      FStyle(std::make_unique<TMenuStyle>(this))
{
    // setStyle does not take ownership; FStyle stays with this object, and the destructor takes it
    // off a menu that is still alive.
    Menu->setStyle(FStyle.get());
    Menu->setFont(TMenuStyle::menuFont().QtFont());
    Menu->setProperty(menuWindowProperty, QVariant::fromValue(static_cast<void*>(this)));
    QObject::connect(Menu, &QMenu::aboutToHide, [this] {
        // The message goes out each time the menu hides, although the QMenu itself may be kept and
        // shown again.
        TMessage destroy{WM_DESTROY, 0, 0, 0};
        SafeCall([&] { WindowProc(destroy); });
    });
}

TMenuWindow::~TMenuWindow()
{
    if (FMenu) {
        FMenu->setProperty(menuWindowProperty, QVariant());
        FMenu->setStyle(nullptr);
    }
}

QMenu* TMenuWindow::Menu() const
{
    return FMenu.data();
}

// Gives null for widgets that are not such menus, as reading a property that was never set yields
// a null pointer.
TMenuWindow* MenuWindowOf(const QWidget* Widget)
{
    if (Widget == nullptr)
        return nullptr;
    return static_cast<TMenuWindow*>(Widget->property(menuWindowProperty).value<void*>());
}

void TMenuWindow::DefaultHandler(TMessage& Message)
{
    // Set for every message that arrives here; callers that want to know clear it just before
    // sending.
    FDefaulted = true;
    if (Message.Msg == WM_PRINT && FMenu) {
        // The window as it paints, through the same frame and items.
        auto* dc = reinterpret_cast<HDC>(Message.WParam);
        if (dc != nullptr && dc->Image() != nullptr) {
            // grab paints the menu through its style, so paintPanel and the item handlers run
            // again inside this call.
            QImage shot = FMenu->grab().toImage();
            QPainter p(dc->Image());
            const TPoint origin = dc->Offset();
            p.drawImage(origin.X, origin.Y, shot);
        }
    }
}

// Looks among the direct children only, as actions of submenus belong to those menus' own windows.
TMenuItem* TMenuWindow::ItemOfAction(const QAction* Action) const
{
    if (Action == nullptr || FItem == nullptr)
        return nullptr;
    for (int i = 0; i < FItem->Count(); ++i)
        if (FItem->Items(i)->FAction.get() == Action)
            return FItem->Items(i);
    return nullptr;
}

TMenuItem* TMenuWindow::SelectedItem() const
{
    return FMenu ? ItemOfAction(FMenu->activeAction()) : nullptr;
}

// Replaces Image with a picture of the menu in its current size, asked for through WindowProc so
// that a replaced procedure can take part. Image is left alone when the menu is gone.
void TMenuWindow::PrintTo(QImage& Image)
{
    if (!FMenu)
        return;
    Image = QImage(FMenu->size(), QImage::Format_RGB32);
    Image.fill(Qt::black);
    TDeviceContext dc(&Image);
    TMessage print{WM_PRINT, reinterpret_cast<WPARAM>(&dc), 0, 0};
    WindowProc(print);
}

// Offers the frame and then the background to WindowProc, each on its own transparent canvas. A
// canvas is put on the painter only if the message did not reach DefaultHandler; otherwise it is
// thrown away and the toolkit paints that part.
void TMenuWindow::paintPanel(const QStyleOption* Option, QPainter* Painter)
{
    QMenu* menu = FMenu.data();
    const QRect whole = menu->rect();
    // The frame first, as the window system paints a window's frame
    // before its client area.
    TPartCanvas frame(whole, QImage::Format_ARGB32_Premultiplied, Painter->device()->devicePixelRatioF());
    FDefaulted = false;
    // The device context travels in LParam here, but in WParam for WM_ERASEBKGND below.
    TMessage ncPaint{WM_NCPAINT, 1, reinterpret_cast<LPARAM>(frame.DC()), 0};
    SafeCall([&] { WindowProc(ncPaint); });
    FFrameSkinned = !FDefaulted;
    if (FFrameSkinned)
        frame.PaintOn(Painter);
    TPartCanvas erase(whole, QImage::Format_ARGB32_Premultiplied, Painter->device()->devicePixelRatioF());
    FDefaulted = false;
    TMessage eraseBk{WM_ERASEBKGND, reinterpret_cast<WPARAM>(erase.DC()), 0, 0};
    SafeCall([&] { WindowProc(eraseBk); });
    if (!FDefaulted) {
        erase.PaintOn(Painter);
        return;
    }
    // The toolkit's background: inside the frame when the frame was not its own.
    Painter->save();
    // The clip keeps the toolkit's panel from painting over the frame just drawn.
    if (FFrameSkinned)
        Painter->setClipRect(whole.adjusted(PanelWidth, PanelWidth, -PanelWidth, -PanelWidth));
    FStyle->baseStyle()->drawPrimitive(QStyle::PE_PanelMenu, Option, Painter, menu);
    Painter->restore();
}

// Uses the same conditions as changed, so the answer agrees with whether the action gets an icon.
bool TMenuItem::HasImage() const
{
    const TImageList* list = images();
    return (list != nullptr && FImageIndex >= 0 && FImageIndex < list->Count()) ||
           (FBitmap != nullptr && !FBitmap->Empty());
}

// Made at the first request and owned by the item. While it is still empty it does not count as an
// image.
TBitmap* TMenuItem::Bitmap()
{
    if (FBitmap == nullptr)
        FBitmap = std::make_unique<TBitmap>();
    return FBitmap.get();
}

// A null or empty Value removes the item's bitmap. Otherwise the contents are assigned to the
// item's own bitmap, and the pointer itself is not kept.
void TMenuItem::SetBitmap(const TBitmap* Value)
{
    if (Value == nullptr || Value->Empty()) {
        FBitmap.reset();
    } else {
        Bitmap()->Assign(Value);
        FBitmap->SetTransparent(true);
    }
    changed();
}

namespace {

TMenuItem* findShortCut(TMenuItem* Item, TShortCut Key)
{
    for (int i = 0; i < Item->Count(); ++i) {
        TMenuItem* child = Item->Items(i);
        // A hidden or disabled item shuts off its whole submenu, because the search does not go
        // below it.
        if (!child->Visible() || !child->Enabled())
            continue;
        // An item with children only opens a submenu, so its own shortcut is passed over and its
        // children are searched instead.
        if (child->ShortCut() == Key && child->Count() == 0)
            return child;
        if (TMenuItem* found = findShortCut(child, Key))
            return found;
    }
    return nullptr;
}

}  // namespace

// Handles a key press as a shortcut of this menu: clicks the first matching item and returns true,
// or returns false and does nothing. The modifiers must match exactly, so Ctrl+Shift+S does not
// trigger an item with Ctrl+S.
bool TMenu::IsShortCut(const TMessage& Message)
{
    // The message may come directly or as a control notification, whose number is raised by
    // CN_BASE.
    const UINT msg = Message.Msg >= CN_BASE ? Message.Msg - CN_BASE : Message.Msg;
    if (msg != WM_KEYDOWN && msg != WM_SYSKEYDOWN)
        return false;
    // A key the platform has no virtual key for (".", ",", the keypad's
    // decimal key...) comes as 0, the shortcut of every item that has none:
    // it is no item's shortcut.
    const uint16_t virtualKey = uint16_t(Message.WParam & 0xFF);
    if (virtualKey == 0)
        return false;
    const TShiftState shift = KeyDataToShiftState(Message.LParam);
    const TShortCut key =
        ShortCut(virtualKey, shift.Contains(ssShift), shift.Contains(ssCtrl), shift.Contains(ssAlt));
    TMenuItem* item = findShortCut(Items(), key);
    if (item == nullptr)
        return false;
    item->Click();
    return true;
}
