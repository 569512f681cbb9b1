/*
 * Builds the settings dialog in code and moves its values between the controls, the application
 * storage and a snapshot of the last accepted state. The constructor sets defaults,
 * RestoreSettings loads and corrects the stored values, and Execute shows the dialog. OK saves and
 * renews the snapshot FApplied; any other way out puts the controls back to it. Stored properties
 * are found by control name, so the names set here are part of the storage format.
 */
#include "app/settingsU.h"

#include <algorithm>

#include "platform/rtl/SysUtils.h"
#include "support/SxStrings.h"

namespace {
// Parent must already have its owner, which becomes the owner of the box too. Name must match the
// entry in the stored property list, such as "KeepAspect.Checked".
TCheckBox* checkBox(TWinControl* Parent, const char* Name, const char* Caption, int Top, bool Checked)
{
    auto* c = new TCheckBox(Parent->Owner());  // owned by the form
    c->SetName(QString::fromLatin1(Name));
    c->SetParent(Parent);
    c->SetBounds(10, Top, 260, 17);
    c->SetCaption(QString::fromLatin1(Caption));
    c->SetChecked(Checked);
    return c;
}

// Form->PageControl1 must exist before the first call, since the page is attached to it here.
TTabSheet* page(TfrmSettings* Form, const char* Name, const char* Caption)
{
    auto* p = new TTabSheet(Form);
    p->SetName(QString::fromLatin1(Name));
    p->SetPageControl(Form->PageControl1);
    p->SetCaption(QString::fromLatin1(Caption));
    return p;
}

TRadioGroup* radioGroup(TfrmSettings* Form, TWinControl* Parent, const char* Name, const char* Caption,
                        std::initializer_list<const char*> Items, int Index)
{
    auto* g = new TRadioGroup(Form);
    g->SetName(QString::fromLatin1(Name));
    g->SetParent(Parent);
    g->SetBounds(8, 6, 322, 196);
    g->SetCaption(QString::fromLatin1(Caption));
    // Items go in before the index is set, so that the index names an existing item.
    for (const char* item : Items)
        g->Items()->Add(QString::fromLatin1(item));
    g->SetItemIndex(Index);
    return g;
}
}  // namespace

// A text that converts to 0 gives 1, and one that converts to 9 gives 4. The clamp works on 64
// bits, so a huge number is limited before it is narrowed to int.
int TSettingsValues::ThreadCount() const
{
    // The dialog offers 1 to 4; a typed text outside that is kept within it.
    return int(std::clamp<int64_t>(StrToIntLenient(ThreadNumber), 1, 4));
}

TfrmSettings::TfrmSettings(TComponent* AOwner, TKitCustomAppStorage* Storage) : TForm(AOwner)
{
    Loading();
    SetName(QStringLiteral("frmSettings"));
    SetCaption(QStringLiteral("Settings"));
    SetBorderStyle(bsDialog);
    SetPosition(poMainFormCenter);
    // Lets the form see keys before the focused control does, so Escape reaches FormKeyDown from
    // any control.
    SetKeyPreview(true);
    SetClientWidth(362);
    SetClientHeight(284);

    PageControl1 = new TPageControl(this);
    PageControl1->SetName(QStringLiteral("PageControl1"));
    PageControl1->SetParent(this);
    PageControl1->SetBounds(8, 8, 346, 236);
    tsProgram = page(this, "tsProgram", "Program");
    tsLogLevel = page(this, "tsLogLevel", "Log Level");
    tsThreadPriority = page(this, "tsThreadPriority", "Thread Priority");
    PageControl1->SetActivePage(tsProgram);

    GroupBox1 = new TGroupBox(this);
    GroupBox1->SetName(QStringLiteral("GroupBox1"));
    GroupBox1->SetParent(tsProgram);
    GroupBox1->SetBounds(8, 6, 322, 196);
    GroupBox1->SetCaption(QStringLiteral("Program Settings "));
    OpenOutputFolder = checkBox(GroupBox1, "OpenOutputFolder", "Open Output folder after conversion", 20, false);
    PlayVideoAfter = checkBox(GroupBox1, "PlayVideoAfter", "Play Video after conversion", 44, false);
    OverwriteFiles = checkBox(GroupBox1, "OverwriteFiles", "Overwrite Files", 68, false);
    KeepAspect = checkBox(GroupBox1, "KeepAspect", "Keep Aspect by Default", 92, false);
    // Checked means that messages are kept out of dialogs, the reverse of what the field's name
    // suggests. It is the one box that starts checked.
    ErrorMessages = checkBox(GroupBox1, "ErrorMessages", "Don't show error messages in dialogs", 116, true);
    // Hidden from the user, yet still part of the stored properties and the snapshot, so a stored
    // value takes effect.
    JoinFiles = checkBox(GroupBox1, "JoinFiles", "Join Multiple Files", 170, false);
    JoinFiles->SetVisible(false);
    Label1 = new TLabel(this);
    Label1->SetName(QStringLiteral("Label1"));
    Label1->SetParent(GroupBox1);
    Label1->SetBounds(10, 146, 120, 13);
    Label1->SetCaption(QStringLiteral("Number of Threads"));
    ThreadNumber = new TComboBox(this);
    ThreadNumber->SetName(QStringLiteral("ThreadNumber"));
    ThreadNumber->SetParent(GroupBox1);
    ThreadNumber->SetBounds(140, 142, 60, 21);
    // The program runs 1 to 4 threads: the box offers those and takes no other.
    ThreadNumber->SetStyle(csDropDownList);
    for (const char* n : {"1", "2", "3", "4"})
        ThreadNumber->Items()->Add(QString::fromLatin1(n));
    // The index is the thread count minus one, so 0 selects "1".
    ThreadNumber->SetItemIndex(0);

    // The captions must follow the order of TLogLevel, because ControlValues casts the item index
    // straight to that type.
    LogLevel = radioGroup(this, tsLogLevel, "LogLevel", " Logging Level  ",
                          {"Quiet", "Panic", "Fatal", "Error", "Warning", "Info", "Verbose", "Debug"}, llInfo);
    // The same holds here for TThreadPriority.
    ThreadPriority = radioGroup(this, tsThreadPriority, "ThreadPriority", "Thread Priority ",
                                {"Idle", "Lowest", "Lower", "Normal", "Higher", "Highest", "Time Critical"}, tpNormal);

    bOk = new TButton(this);
    bOk->SetName(QStringLiteral("bOk"));
    bOk->SetParent(this);
    bOk->SetBounds(ClientWidth() - 83, 251, 75, 25);
    bOk->SetCaption(QStringLiteral("OK"));
    bOk->SetModalResult(mrOk);
    bOk->OnClick = TNotifyEvent(this, &TfrmSettings::bOkClick);

    KitFormStorage1 = new TKitFormStorage(this);
    KitFormStorage1->Loading();
    KitFormStorage1->SetName(QStringLiteral("KitFormStorage1"));
    KitFormStorage1->SetActive(false);
    KitFormStorage1->SetAppStorage(Storage);
    KitFormStorage1->SetAppStoragePath(QStringLiteral("Vorlane\\"));
    KitFormStorage1->SetOptions({});
    KitFormStorage1->SetStoredPropsPath(QStringLiteral("Options"));
    TStringList props;
    // Each entry is a control name and a property. The radio groups are stored by index, so
    // reordering their items would change what saved settings mean; the thread count is stored as
    // text.
    for (const char* p : {"PlayVideoAfter.Checked", "ThreadPriority.ItemIndex", "LogLevel.ItemIndex",
                          "KeepAspect.Checked", "OpenOutputFolder.Checked", "OverwriteFiles.Checked",
                          "ErrorMessages.Checked", "JoinFiles.Checked", "ThreadNumber.Text"})
        props.Add(QString::fromLatin1(p));
    KitFormStorage1->StoredProps()->Assign(&props);
    KitFormStorage1->Loaded();

    OnKeyDown = TKeyEvent(this, &TfrmSettings::FormKeyDown);
    Loaded();
    // Taken after the defaults are set, so a cancel before any restore returns to them.
    FApplied = ControlValues();
}

// Reads the controls as they stand, including changes not yet confirmed with OK.
TSettingsValues TfrmSettings::ControlValues() const
{
    TSettingsValues v;
    v.OpenOutputFolder = OpenOutputFolder->Checked();
    v.PlayVideoAfter = PlayVideoAfter->Checked();
    v.OverwriteFiles = OverwriteFiles->Checked();
    v.KeepAspect = KeepAspect->Checked();
    v.ErrorMessages = ErrorMessages->Checked();
    v.JoinFiles = JoinFiles->Checked();
    v.ThreadNumber = ThreadNumber->Text();
    v.LogLevel = TLogLevel(LogLevel->ItemIndex());
    v.ThreadPriority = TThreadPriority(ThreadPriority->ItemIndex());
    return v;
}

void TfrmSettings::SetControlValues(const TSettingsValues& Values)
{
    OpenOutputFolder->SetChecked(Values.OpenOutputFolder);
    PlayVideoAfter->SetChecked(Values.PlayVideoAfter);
    OverwriteFiles->SetChecked(Values.OverwriteFiles);
    KeepAspect->SetChecked(Values.KeepAspect);
    ErrorMessages->SetChecked(Values.ErrorMessages);
    JoinFiles->SetChecked(Values.JoinFiles);
    // ThreadCount stays within 1 to 4, so the index is always 0 to 3; "3" selects index 2.
    ThreadNumber->SetItemIndex(Values.ThreadCount() - 1);
    LogLevel->SetItemIndex(Values.LogLevel);
    ThreadPriority->SetItemIndex(Values.ThreadPriority);
}

// The snapshot must come last: taken before the corrections, it would let a later cancel bring a
// bad index back.
void TfrmSettings::RestoreSettings()
{
    KitFormStorage1->RestorePlacement();
    // A hand-edited or damaged index would name no level or priority.
    if (LogLevel->ItemIndex() < llQuiet || LogLevel->ItemIndex() > llDebug)
        LogLevel->SetItemIndex(llInfo);
    if (ThreadPriority->ItemIndex() < tpIdle || ThreadPriority->ItemIndex() > tpTimeCritical)
        ThreadPriority->SetItemIndex(tpNormal);
    // A stored count the box does not offer shows as the count that is used.
    TSettingsValues stored;
    stored.ThreadNumber = ThreadNumber->Text();
    ThreadNumber->SetItemIndex(stored.ThreadCount() - 1);
    FApplied = ControlValues();
}

void TfrmSettings::bOkClick(TObject*)
{
    // Saving comes first, so if it raises, FApplied still holds the previously accepted values.
    KitFormStorage1->SavePlacement();
    FApplied = ControlValues();
}

void TfrmSettings::FormKeyDown(TObject*, uint16_t& Key, TShiftState)
{
    if (Key == VK_ESCAPE) {
        // Sets the cancel result before closing, so that Execute discards the edits.
        SetModalResult(mrCancel);
        Close();
    }
}

TModalResult TfrmSettings::Execute()
{
    const TModalResult result = ShowModal();
    // The form keeps its controls between calls, so rejected edits would otherwise show up at the
    // next opening and be read by ControlValues.
    if (result != mrOk)
        SetControlValues(FApplied);
    return result;
}
