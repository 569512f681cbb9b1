/*
 * Attaches skinners to forms and menu windows, and takes them off again, through one shared
 * manager. Window events from the hook lead to SkinWindow and SkinMenuWindow, which choose a
 * registered skin through SelectSkinData. Broader changes take another path: QueueAction stores an
 * action number and asks the scheduler to run DoAction later. FOn gates new skinning on both
 * paths, and FStartState holds queued actions back until a window has been activated. Form
 * skinners belong to their forms and are merely listed here, while menu skinners are owned by the
 * manager.
 */
#include "skin/SknManage.h"

#include <QTimer>
#include <QWidget>
#include <algorithm>

#include "platform/controls/Forms.h"
#include "platform/controls/Menus.h"
#include "platform/controls/WindowHook.h"
#include "skin/SknData.h"
#include "skin/SknForm.h"

namespace {
std::unique_ptr<TSkinManage> manager;
}

TSkinManage* SkinManager()
{
    return manager.get();
}

TSkinManage& CreateSkinManager()
{
    if (!manager)
        manager = std::make_unique<TSkinManage>();
    return *manager;
}

void FreeSkinManager()
{
    // reset empties the pointer before it destroys the object, so SkinManager() already gives
    // nullptr while the destructor runs.
    manager.reset();
}

TSkinManage::TSkinManage() : FTimer(std::make_unique<QTimer>())
{
    FTimer->setSingleShot(true);
    QObject::connect(FTimer.get(), &QTimer::timeout, [this] { DoAction(); });
    FScheduler = [this](int ms) { FTimer->start(ms); };
}

TSkinManage::~TSkinManage()
{
    FOn = false;
    FStartState = 4;
    FTimer->stop();
    // The hook goes before the skinners, so that its events cannot start new work while the forms
    // get their own look back.
    FHook.reset();
    // Give every form its own look back; the forms still own the skinners.
    const std::vector<TSknForm*> skinners = FSkinners;
    for (TSknForm* skinner : skinners)
        skinner->Unskin(false);
    for (const auto& popup : FPopups)
        popup->Unhook();
    FPopups.clear();
    FClosing = true;
    FSkinners.clear();
}

void TSkinManage::InstallHook()
{
    if (FHook)
        return;
    TWindowHookEvents events;
    // A form is shown with the activation: it is skinned then, before its
    // window reaches the screen, so the frame never changes on a shown
    // window.
    events.FormShowing = [this](TCustomForm* form) {
        if (form->HandleAllocated() && !form->Widget()->testAttribute(Qt::WA_ShowWithoutActivating))
            WindowActivated();
        if (FStartState != 0)
            SkinWindow(form);
    };
    // More than one of these events can come for the same form. SkinWindow refuses a form that
    // already has a live skinner, so the repeats do no harm.
    events.FormShown = [this](TCustomForm* form) {
        if (FStartState != 0)
            SkinWindow(form);
    };
    events.FormActivated = [this](TCustomForm* form) {
        WindowActivated();
        SkinWindow(form);
    };
    events.MenuShown = [this](QWidget* menu) { SkinMenuWindow(MenuWindowOf(menu)); };
    events.MenuHidden = [this](QWidget* menu) { UnskinMenuWindow(MenuWindowOf(menu)); };
    FHook = std::make_unique<TWindowHook>(std::move(events));
}

TSknForm* TSkinManage::FindSkinner(const TCustomForm* Form) const
{
    // State 6 marks a skinner that dropDeadSkinners will delete; its form counts as unskinned and
    // can be given a new one.
    for (TSknForm* skinner : FSkinners)
        if (skinner->Form() == Form && skinner->State() != 6)
            return skinner;
    return nullptr;
}

void TSkinManage::RemoveSkinner(TSknForm* Skinner)
{
    if (!FClosing)
        std::erase(FSkinners, Skinner);
}

void TSkinManage::dropDeadSkinners()
{
    // The dead ones are collected first, because each delete changes FSkinners and would break a
    // loop running over it.
    std::vector<TSknForm*> dead;
    for (TSknForm* skinner : FSkinners)
        if (skinner->State() == 6)
            dead.push_back(skinner);
    for (TSknForm* skinner : dead)
        delete skinner;  // owned by its form; the destructor leaves the list
}

// True means that a new skinner was attached. False covers skinning switched off, a null, already
// skinned or excluded form, and a skin that is missing or not loaded.
bool TSkinManage::SkinWindow(TCustomForm* Form)
{
    if (!FOn || Form == nullptr)
        return false;
    dropDeadSkinners();
    if (FindSkinner(Form) != nullptr)
        return false;
    if (Form->Perform(SKIN_QUERY_SKINNED) == 1)
        return false;
    const String className = Form->ClassName();
    if (Form->Width() == 0 || Form->Height() == 0)
        return false;
    if (Form->Tag() == 99)
        return false;
    if (className.contains(QLatin1String("TvlPopupEditPopupWindow")) ||
        className.contains(QLatin1String("TTERenderWindow")) || className == QLatin1String("TApplication"))
        return false;
    if (!CanSkin(className))
        return false;
    TSkinData* data = SelectSkinData(Form, className);
    if (data == nullptr || !data->SkinLoaded())
        return false;
    if (data->OnBeforeSkinForm)
        data->OnBeforeSkinForm(data, reinterpret_cast<intptr_t>(Form->Handle()), Form->Name());
    auto* skinner = new TSknForm(Form);  // the form owns it
    skinner->AttachForm(Form, data);
    FSkinners.push_back(skinner);
    // A hidden window takes its frame now, before it is shown; a shown one
    // after the message being handled.
    if (Form->HandleAllocated() && Form->Widget()->isVisible())
        PostMessage(Form->Handle(), SKIN_FINISH, 0, 1000);
    else
        Form->Perform(SKIN_FINISH, 0, 1000);
    return true;
}

// One form is remembered: a second call before the action has run replaces the first.
void TSkinManage::ReskinWindow(TCustomForm* Form, int Interval)
{
    FReskinForm = Form;
    QueueAction(7, Interval);
}

void TSkinManage::skinAll()
{
    FSkinningAll = true;
    dropDeadSkinners();
    if (Screen != nullptr)
        for (int i = Screen->FormCount() - 1; i >= 0; --i)
            SkinWindow(Screen->Forms(i));
    FSkinningAll = false;
}


void TSkinManage::SetScheduler(TScheduler Scheduler)
{
    // A shot still pending in the built-in timer is dropped; from here on the given function
    // decides when DoAction runs. With an empty function QueueAction just records the action.
    FTimer->stop();
    FScheduler = std::move(Scheduler);
}

void TSkinManage::RegisterSkinData(TSkinData* SkinData)
{
    if (SkinData == nullptr || std::find(FSkinDatas.begin(), FSkinDatas.end(), SkinData) != FSkinDatas.end())
        return;
    FSkinDatas.push_back(SkinData);
    // The first main-form skin registered keeps this place until it is unregistered; later ones do
    // not displace it.
    if (FMainSkinData == nullptr && SkinData->SkinFormtype() == sfMainform)
        FMainSkinData = SkinData;
}

void TSkinManage::UnregisterSkinData(TSkinData* SkinData)
{
    // Forms skinned from a skin that goes away get their own look back.
    for (TSknForm* skinner : std::vector<TSknForm*>(FSkinners))
        if (skinner->SkinData() == SkinData)
            skinner->Unskin(true);
    std::erase(FSkinDatas, SkinData);
    if (FMainSkinData == SkinData)
        FMainSkinData = nullptr;
    // With this cleared, a DoAction that is still pending returns without touching the skin.
    if (FCurrentSkinData == SkinData)
        FCurrentSkinData = nullptr;
}

void TSkinManage::WindowActivated()
{
    // Moves on from 0 alone, so the 4 set by the destructor is not overwritten.
    if (FStartState == 0)
        FStartState = 1;
}

void TSkinManage::QueueAction(int Action, int Interval)
{
    // There is a single pending action: a later call overwrites the earlier one, and the built-in
    // timer starts again with the new interval.
    FAction = Action;
    if (FStartState == 0) {
        // Before the first activation windows are skinned as they appear.
        if (Action == 1)
            FOn = true;
        else if (Action == 2)
            FOn = false;
        return;
    }
    FTimerEnabled = true;
    if (FScheduler)
        FScheduler(Interval);
}

void TSkinManage::DoAction()
{
    FTimerEnabled = false;
    TSkinData* current = FCurrentSkinData;
    if (current == nullptr)
        return;
    const bool onlyOwner = current->SkinFormtype() == sfOnlyThisForm;
    // nullptr when the skin's owner is not a form; SkinWindow then refuses it.
    auto* ownerForm = dynamic_cast<TCustomForm*>(current->Owner());
    switch (FAction) {
    case 1:
        // Has to be set first, since SkinWindow does nothing while skinning is off.
        FOn = true;
        if (onlyOwner) {
            FSkinningAll = true;
            SkinWindow(ownerForm);
            FSkinningAll = false;
        } else {
            skinAll();
        }
        break;
    case 2:
        FOn = false;
        dropDeadSkinners();
        // The loop runs over a copy, as deleting a skinner takes it out of FSkinners.
        for (TSknForm* skinner : std::vector<TSknForm*>(FSkinners))
            if (!onlyOwner || skinner->SkinData() == current) {
                skinner->Unskin(true);
                delete skinner;
            }
        break;
    case 3: {
        dropDeadSkinners();
        // The caption buttons first, for every skinner, then the colours:
        // a skin that was refused keeps the objects of the last good one,
        // and the buttons come back from those.
        const std::vector<TSknForm*> skinners = FSkinners;
        for (TSknForm* skinner : skinners)
            if (skinner->SkinData() == current) {
                skinner->DropCaptionButtons();
                if (skinner->FrameSkinning())
                    skinner->BuildCaptionButtons();
            }
        for (TSknForm* skinner : skinners)
            if (skinner->SkinData() == current)
                skinner->ApplySkinColours();
        break;
    }
    case 6: dropDeadSkinners(); break;
    case 7: {
        // Re-skinning one window is not a skin change: no notification.
        FAction = 0;
        TCustomForm* form = FReskinForm;
        FReskinForm = nullptr;
        // SkinWindow gives up on a form with a live skinner, so the old one has to be undone
        // before the form can be skinned afresh.
        if (TSknForm* skinner = FindSkinner(form))
            skinner->Unskin(false);
        dropDeadSkinners();
        SkinWindow(form);
        return;
    }
    default: break;
    }
    FAction = 0;
    current->DoSkinChanged();
    // Further DoAction calls do nothing until a current skin is set again.
    FCurrentSkinData = nullptr;
}

bool TSkinManage::CanSkin(const String& ClassName, unsigned Style) const
{
    // Without a main-form skin there are no options and no handler to ask, so no class is refused.
    if (FMainSkinData == nullptr)
        return true;
    const String lower = ClassName.toLower();
    if (!FMainSkinData->Options().Contains(xoPreview) && lower.contains(QLatin1String("preview")))
        return false;
    if (ClassName == QLatin1String("#32770") && (Style & 0x200) != 0)
        return false;
    if (lower == QLatin1String("tpopupdbtreeview"))
        return false;
    // DoFormSkin has the last word: doSkin goes in as true and stands unless it is changed there.
    // The refusals above return earlier and cannot be overruled by it.
    bool doSkin = true;
    FMainSkinData->DoFormSkin(0, ClassName, doSkin);
    return doSkin;
}

TSkinData* TSkinManage::SelectSkinData(const TComponent* Form, const String& ClassName) const
{
    // The search goes from the narrowest match to the widest: a skin owned by this very form, a
    // dialog skin for message and dialog classes, a main-form skin, then the first one registered.
    // The loops do not stop at a hit, so within each of the first three steps the skin registered
    // last wins.
    TSkinData* found = nullptr;
    for (TSkinData* data : FSkinDatas)
        if (data->SkinFormtype() == sfOnlyThisForm && Form != nullptr && data->Owner() == Form)
            found = data;
    if (found != nullptr)
        return found;
    const String lower = ClassName.toLower();
    if (lower == QLatin1String("tmessageform") || lower == QLatin1String("#32770"))
        for (TSkinData* data : FSkinDatas)
            if (data->SkinFormtype() == sfDialog)
                found = data;
    if (found != nullptr)
        return found;
    for (TSkinData* data : FSkinDatas)
        if (data->SkinFormtype() == sfMainform)
            found = data;
    if (found != nullptr)
        return found;
    return FSkinDatas.empty() ? nullptr : FSkinDatas.front();
}

// ---- menu windows -----------------------------------------------------------

void TSkinManage::SkinMenuWindow(TMenuWindow* Window)
{
    if (!FOn || Window == nullptr)
        return;
    if (SendMessage(Window->Handle(), SKIN_QUERY_SKINNED, 0, 0) == 1)
        return;
    for (const auto& popup : FPopups)
        if (popup->Window() == Window)
            return;
    // "#32768" is the Windows class name of menus. With that class and no form, the first two
    // steps of SelectSkinData find nothing, so a main-form skin is used or, failing that, the
    // first one registered.
    TSkinData* data = SelectSkinData(nullptr, String::fromLatin1("#32768"));
    if (data == nullptr || !data->SkinLoaded())
        return;
    const TSkinControlTypes kinds = data->SkinControls();
    // The kind of menu decides which control type the skin must cover. For kind 1 either
    // xcMainMenu or xcMenuItem is enough.
    switch (FMenuKind) {
    case 1:
        if (!kinds.Contains(xcMainMenu) && !kinds.Contains(xcMenuItem))
            return;
        break;
    case 2:
        if (!kinds.Contains(xcSystemMenu))
            return;
        break;
    default:
        if (!kinds.Contains(xcPopupMenu))
            return;
        break;
    }
    // A popup menu the program keeps plain keeps a plain window too.
    if (TMenuItem* item = Window->Item())
        if (auto* popup = dynamic_cast<TPopupMenu*>(item->GetParentMenu());
            popup != nullptr && popup->Tag() == data->DisableTag())
            return;
    auto skinner = std::make_unique<TSknPopMenu>();
    skinner->Hook(Window, data);
    FPopups.push_back(std::move(skinner));
}

void TSkinManage::UnskinMenuWindow(TMenuWindow* Window)
{
    if (Window == nullptr)
        return;
    const auto it = std::find_if(FPopups.begin(), FPopups.end(),
                                 [Window](const auto& p) { return p->Window() == Window; });
    if (it != FPopups.end()) {
        (*it)->Unhook();
        FPopups.erase(it);
    }
    // Once no skinned menu window is left the kind returns to 0, so the next menu is judged as a
    // popup menu unless the kind is set again.
    if (FPopups.empty()) {
        FMenuBarOpen = false;
        FMenuKind = 0;
    }
}

TBitmap* TSkinManage::FindPopupBackground(const QMenu* Menu) const
{
    if (Menu == nullptr)
        return nullptr;
    // A menu whose window is open but was left unskinned is not in this list and gives nullptr
    // too.
    for (const auto& popup : FPopups)
        if (popup->BoundMenu() == Menu)
            return popup->Background();
    return nullptr;
}
