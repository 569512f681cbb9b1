#include "platform/controls/Dialogs.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QWindow>

#ifdef VORLANE_HAVE_XCB
#include <xcb/xcb.h>
#endif

#include "platform/controls/Forms.h"
#include "platform/controls/WindowManager.h"
#include "platform/controls/StdCtrls.h"
#include "platform/graphics/Graphics.h"
#include "platform/rtl/StringList.h"

// ------------------------------------------------------------- TOpenDialog

TOpenDialog::TOpenDialog(TComponent* AOwner) : TComponent(AOwner), FFiles(std::make_unique<TStringList>()) {}
TOpenDialog::~TOpenDialog() = default;

TStrings* TOpenDialog::Files() const { return FFiles.get(); }

std::vector<TOpenDialog::TFilterEntry> TOpenDialog::ParseFilter(const String& Filter)
{
    std::vector<TFilterEntry> result;
    const QStringList parts = Filter.split(QChar('|'));
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        TFilterEntry entry;
        entry.Name = parts[i];
        for (const QString& p : parts[i + 1].split(QChar(';'), Qt::SkipEmptyParts))
            entry.Patterns.push_back(p.trimmed());
        result.push_back(entry);
    }
    return result;
}

namespace {

// Whether the program is on an X server that no window manager manages
// (one that restarts, say).
bool unmanaged(const QWidget& Window)
{
#ifdef VORLANE_HAVE_XCB
    return XConnection() != nullptr && !WindowManagerManages(Window.winId());
#else
    (void)Window;
    return false;
#endif
}

// Gives Window the keyboard, with no window manager to ask. The focus is set
// as of now: the toolkit would date its request by the last event it read,
// and the X server ignores a focus dated before the last change of it (the
// one that took the keyboard away).
void takeKeyboard(QWidget& Window)
{
#ifdef VORLANE_HAVE_XCB
    if (xcb_connection_t* c = XConnection()) {
        xcb_set_input_focus(c, XCB_INPUT_FOCUS_PARENT, xcb_window_t(Window.winId()), XCB_CURRENT_TIME);
        xcb_flush(c);
        return;
    }
#endif
    Window.activateWindow();
}

// The toolkit's file dialog reads typed text with a double quote in it as
// several names, each between quotes ("a.avi" "b.avi"), and looks for what
// stands between the quotes: a single name holding one (say "hi".avi)
// would not be found, or be saved under another name. Typed text that names
// an existing file or folder as a whole is that one name; so is any text a
// save dialog is given that does not begin with a quote. Several names
// typed each between quotes into a dialog that opens several files are
// every one of them: the toolkit would take only those its list shows under
// the chosen file type and drop the others without a word. Everything else
// (a name picked from the list) is the toolkit's.
class TFileDialog : public QFileDialog {
public:
    using QFileDialog::QFileDialog;

    // What the user chose.
    QStringList Chosen() const { return FTyped.isEmpty() ? selectedFiles() : FTyped; }

protected:
    // A box of its own (a name not found) closed: without a window manager
    // the keyboard went back to the screen's root with the box, and so to
    // whichever window the pointer is in (the program's window, blocked,
    // which swallows the keys), while the toolkit takes the dialog for the
    // focused one and says nothing. The dialog takes the keys back, as a
    // window manager gives them to the window below a closed one.
    bool event(QEvent* Event) override
    {
        if (Event->type() == QEvent::WindowUnblocked)
            QMetaObject::invokeMethod(
                this,
                [this] {
                    if (isVisible() && QApplication::activeModalWidget() == this
                        && QApplication::activePopupWidget() == nullptr && unmanaged(*this))
                        takeKeyboard(*this);
                },
                Qt::QueuedConnection);
        return QFileDialog::event(Event);
    }

    void accept() override
    {
        FTyped.clear();
        auto* edit = findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        const QString text = edit != nullptr ? edit->text() : QString();
        if (!text.contains(u'"')) {
            QFileDialog::accept();
            return;
        }
        const QFileInfo whole(directory().absoluteFilePath(text));
        const bool saving = acceptMode() == AcceptSave;
        if (!whole.exists() && !saving && fileMode() == ExistingFiles && acceptSeveral(text))
            return;
        if (!whole.exists() && !(saving && !text.startsWith(u'"') && whole.dir().exists())) {
            QFileDialog::accept();
            return;
        }
        if (whole.isDir() && fileMode() != Directory) {
            // Into the folder, as the toolkit does with a folder's name.
            setDirectory(whole.absoluteFilePath());
            edit->clear();
            return;
        }
        if (fileMode() == Directory && !whole.isDir()) {
            QFileDialog::accept();
            return;
        }
        QString path = whole.absoluteFilePath();
        if (saving) {
            if (whole.suffix().isEmpty() && !defaultSuffix().isEmpty())
                path += u'.' + defaultSuffix();
            const QString question = tr("%1 already exists.\nDo you want to replace it?");
            if (QFileInfo::exists(path) && !testOption(DontConfirmOverwrite) &&
                QMessageBox::warning(this, windowTitle(), question.arg(QFileInfo(path).fileName()),
                                     QMessageBox::Yes | QMessageBox::No, QMessageBox::No) != QMessageBox::Yes)
                return;
        }
        FTyped = QStringList{path};
        QDialog::accept();
    }

private:
    // Text holding names each between quotes ("a.webm" "b.avi"): when they
    // name files, the dialog ends with all of them, in the order typed; a
    // name not found is said in the toolkit's words and the dialog stays.
    // False, with nothing done, when a name is a folder's (the toolkit goes
    // into it) or none is given.
    bool acceptSeveral(const QString& Text)
    {
        const QStringList pieces = Text.split(u'"');
        QStringList files;
        // The names stand between the quotes: every second piece.
        for (qsizetype i = 1; i < pieces.size(); i += 2) {
            const QString& name = pieces[i];
            if (name.isEmpty())
                continue;
            const QString path = name.startsWith(QStringLiteral("~/"))
                                     ? QDir::home().absoluteFilePath(name.mid(2))
                                     : directory().absoluteFilePath(name);
            const QFileInfo info(path);
            if (info.isDir())
                return false;
            if (!info.exists()) {
                QMessageBox::warning(this, windowTitle(),
                                     tr("%1\nFile not found.\nPlease verify the correct file name was given.")
                                         .arg(name));
                return true;
            }
            files << info.absoluteFilePath();
        }
        if (files.isEmpty())
            return false;
        files.removeDuplicates();
        FTyped = files;
        QDialog::accept();
        return true;
    }

    QStringList FTyped;  // the names taken from the typed text
};

// Runs a toolkit file dialog modally in the application's own loop, as a
// form's ShowModal does, rather than in a loop of the toolkit's: the program
// ending (a termination signal at log-out) ends the dialog with it, where
// the toolkit's loop would keep the process alive until someone answered.
// True when the user accepted it.
bool runFileDialog(TFileDialog& Dialog)
{
    if (Application == nullptr)
        return Dialog.exec() == QDialog::Accepted;
    const QPointer<QWidget> previous(QApplication::activeWindow());
    Dialog.setWindowModality(Qt::ApplicationModal);
    // Under a Wayland compositor the name field completes nothing: the
    // toolkit's list of completions is a pop-up that takes the keys while it
    // shows and closes at a slash, and a key the compositor still sends to
    // it then is lost, so that a typed path would arrive without it.
    if (auto* edit = Dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        edit != nullptr && CompositorPlacesWindows())
        edit->setCompleter(nullptr);
    // The dialog belongs to the window it was opened from (else the main
    // window): a tiling window manager floats it over that window rather
    // than squeezing both side by side, and it opens centred there.
    QWidget* opener = previous;
    if ((opener == nullptr || !opener->isVisible()) && Application->MainForm() != nullptr
        && Application->MainForm()->HandleAllocated())
        opener = Application->MainForm()->Widget();
    Dialog.winId();
    if (opener != nullptr && opener != &Dialog && opener->isVisible() && opener->windowHandle() != nullptr) {
        // On X the toolkit names the program's whole group of windows as
        // the dialog's parent, the main window among them: a window manager
        // then keeps the modal dialog above every window of the program,
        // the previews that open while it runs too (openbox stacks a dialog
        // of the main window alone beneath them). Elsewhere (Wayland) a
        // dialog has one parent window, which it is given.
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            Dialog.windowHandle()->setTransientParent(opener->windowHandle());
        // Centred over the whole of that window as the program's own
        // dialogs are, inside the work area.
        const QRect over = opener->frameGeometry();
        QRect at(QPoint(0, 0), Dialog.frameGeometry().size());
        at.moveCenter(over.center());
        const TRect work = GetMonitorWorkArea(TPoint{over.center().x(), over.center().y()});
        if (!work.IsEmpty())
            at.moveTopLeft(QPoint(std::max(work.Left, std::min(at.left(), work.Right - at.width())),
                                  std::max(work.Top, std::min(at.top(), work.Bottom - at.height()))));
        Dialog.move(at.topLeft());
    }
    Dialog.show();
    // A window manager that places dialogs by a rule of its own is asked
    // this place once more.
    KeepPlaceAsked(&Dialog);
    Dialog.raise();
    ActivateWindow(&Dialog);
    // Without a window manager (one that restarts) the keyboard can be left
    // to whichever window the pointer is in, where the program's other
    // windows, blocked by the dialog, would swallow what the user types
    // into it: the dialog takes the keys back at once, as a window manager
    // gives them to the modal window. Never from a popup of its own.
    const QMetaObject::Connection retake =
        QObject::connect(qGuiApp, &QGuiApplication::focusWindowChanged, &Dialog, [&Dialog](QWindow* Focus) {
            if (Focus == nullptr && Dialog.isVisible() && QApplication::activeModalWidget() == &Dialog
                && QApplication::activePopupWidget() == nullptr && unmanaged(Dialog))
                takeKeyboard(Dialog);
        });
    while (Dialog.isVisible() && !Application->Terminated())
        Application->HandleMessage();
    QObject::disconnect(retake);
    if (Dialog.isVisible())
        Dialog.reject();
    // The window that was active gets the activation back, as after a form
    // shown modally: without a window manager nobody else would give it.
    if (previous && previous->isVisible() && QApplication::activeModalWidget() == nullptr) {
        QApplication::setActiveWindow(previous);
        ActivateWindow(previous);
    }
    return !Application->Terminated() && Dialog.result() == QDialog::Accepted;
}

}  // namespace

bool TOpenDialog::Execute()
{
    FFiles->Clear();
    if (Application == nullptr)
        return false;
    const bool ok = Application->DialogService()->ExecuteOpen(*this);
    if (ok && FFiles->Count() > 0)
        FFileName = FFiles->Strings(0);
    return ok;
}

bool IDialogService::ExecuteSave(TOpenDialog& Dialog)
{
    QStringList filters;
    for (const auto& entry : TOpenDialog::ParseFilter(Dialog.Filter()))
        filters.push_back(entry.Name + QStringLiteral(" (") + entry.Patterns.join(QChar(' ')) + QChar(')'));
    TFileDialog dialog(nullptr, Dialog.Title(), Dialog.InitialDir());
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilters(filters);
    dialog.setDefaultSuffix(Dialog.DefaultExt());
    if (!runFileDialog(dialog) || dialog.Chosen().isEmpty())
        return false;
    Dialog.SetFileName(dialog.Chosen().front());
    Dialog.SetFilterIndex(int(filters.indexOf(dialog.selectedNameFilter())) + 1);
    return true;
}

bool TSaveDialog::Execute()
{
    return Application != nullptr && Application->DialogService()->ExecuteSave(*this);
}

bool SelectDirectory(const String& Caption, String& Directory)
{
    return Application != nullptr && Application->DialogService()->BrowseForFolder(Caption, Directory);
}

TModalResult MessageDlg(const String& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons, int)
{
    return Application != nullptr ? Application->DialogService()->MessageDlg(Msg, DlgType, Buttons) : mrCancel;
}

int MessageBox(const String& Text, const String& Caption, UINT Flags)
{
    return Application != nullptr ? Application->DialogService()->MessageBox(Text, Caption, Flags) : IDCANCEL;
}

void ShowMessage(const String& Msg)
{
    MessageDlg(Msg, mtCustom, {mbOK});
}

// ------------------------------------------------------ the message dialog

namespace {

struct TButtonInfo {
    TMsgDlgBtn Button;
    const TResStringRec* Caption;
    TModalResult Result;
};
const TButtonInfo buttonInfos[] = {
    {mbYes, &DialogsConsts::SMsgDlgYes, mrYes}, {mbNo, &DialogsConsts::SMsgDlgNo, mrNo},
    {mbOK, &DialogsConsts::SMsgDlgOK, mrOk}, {mbCancel, &DialogsConsts::SMsgDlgCancel, mrCancel},
    {mbAbort, &DialogsConsts::SMsgDlgAbort, mrAbort}, {mbRetry, &DialogsConsts::SMsgDlgRetry, mrRetry},
    {mbIgnore, &DialogsConsts::SMsgDlgIgnore, mrIgnore}, {mbAll, &DialogsConsts::SMsgDlgAll, mrAll},
    {mbNoToAll, &DialogsConsts::SMsgDlgNoToAll, mrNoToAll}, {mbYesToAll, &DialogsConsts::SMsgDlgYesToAll, mrYesToAll},
};

String dialogCaption(TMsgDlgType DlgType)
{
    switch (DlgType) {
    case mtWarning: return LoadResString(DialogsConsts::SMsgDlgWarning);
    case mtError: return LoadResString(DialogsConsts::SMsgDlgError);
    case mtInformation: return LoadResString(DialogsConsts::SMsgDlgInformation);
    case mtConfirmation: return LoadResString(DialogsConsts::SMsgDlgConfirm);
    default: return Application != nullptr ? Application->Title() : String();
    }
}

class TMessageForm : public TForm {
public:
    using TForm::TForm;
    String ClassName() const override { return String::fromLatin1("TMessageForm"); }
};

class TDefaultDialogService : public IDialogService {
public:
    bool ExecuteOpen(TOpenDialog& Dialog) override
    {
        QStringList filters;
        for (const auto& entry : TOpenDialog::ParseFilter(Dialog.Filter()))
            filters.push_back(entry.Name + QStringLiteral(" (") + entry.Patterns.join(QChar(' ')) + QChar(')'));
        TFileDialog dialog(nullptr, Dialog.Title(), Dialog.InitialDir());
        dialog.setNameFilters(filters);
        if (Dialog.FilterIndex() >= 1 && Dialog.FilterIndex() <= filters.size())
            dialog.selectNameFilter(filters[Dialog.FilterIndex() - 1]);
        dialog.setFileMode(Dialog.Options().Contains(ofAllowMultiSelect) ? QFileDialog::ExistingFiles
                                                                          : QFileDialog::ExistingFile);
        if (!runFileDialog(dialog))
            return false;
        for (const QString& f : dialog.Chosen())
            Dialog.Files()->Add(f);
        Dialog.SetFilterIndex(int(filters.indexOf(dialog.selectedNameFilter())) + 1);
        return true;
    }

    bool BrowseForFolder(const String& Caption, String& Folder) override
    {
        TFileDialog dialog(nullptr, Caption, Folder);
        dialog.setFileMode(QFileDialog::Directory);
        dialog.setOption(QFileDialog::ShowDirsOnly);
        if (!runFileDialog(dialog) || dialog.Chosen().isEmpty() || dialog.Chosen().front().isEmpty())
            return false;
        Folder = dialog.Chosen().front();
        return true;
    }

    int MessageBox(const String& Text, const String& Caption, UINT Flags) override
    {
        TMsgDlgButtons buttons;
        switch (Flags & 0xF) {
        case MB_OKCANCEL: buttons = {mbOK, mbCancel}; break;
        case MB_ABORTRETRYIGNORE: buttons = {mbAbort, mbRetry, mbIgnore}; break;
        case MB_YESNOCANCEL: buttons = {mbYes, mbNo, mbCancel}; break;
        case MB_YESNO: buttons = {mbYes, mbNo}; break;
        case MB_RETRYCANCEL: buttons = {mbRetry, mbCancel}; break;
        default: buttons = {mbOK}; break;
        }
        TMsgDlgType type = mtCustom;
        switch (Flags & 0xF0) {
        case MB_ICONSTOP: type = mtError; break;
        case MB_ICONQUESTION: type = mtConfirmation; break;
        case MB_ICONWARNING: type = mtWarning; break;
        case MB_ICONINFORMATION: type = mtInformation; break;
        default: break;
        }
        auto form = CreateMessageDialog(Text, type, buttons);
        form->SetCaption(Caption);
        const TModalResult r = form->ShowModal();
        return r == mrNone ? IDCANCEL : int(r);  // the mr and ID values coincide
    }

    TModalResult MessageDlg(const String& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons) override
    {
        return CreateMessageDialog(Msg, DlgType, Buttons)->ShowModal();
    }
};

}  // namespace

std::unique_ptr<IDialogService> CreateDefaultDialogService() { return std::make_unique<TDefaultDialogService>(); }

std::unique_ptr<TCustomForm> CreateMessageDialog(const String& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons)
{
    auto form = std::make_unique<TMessageForm>(nullptr);
    form->SetBorderStyle(bsDialog);
    form->SetPosition(poScreenCenter);
    form->SetCaption(dialogCaption(DlgType));
    auto* text = new TLabel(form.get());
    text->SetName(QStringLiteral("Message"));
    text->SetShowAccelChar(false);
    text->SetCaption(Msg);
    text->SetParent(form.get());
    text->SetLeft(12);
    text->SetTop(12);

    std::vector<TButton*> buttons;
    for (const auto& info : buttonInfos) {
        if (!Buttons.Contains(info.Button))
            continue;
        auto* b = new TButton(form.get());
        b->SetCaption(LoadResString(*info.Caption));
        b->SetModalResult(info.Result);
        b->SetParent(form.get());
        buttons.push_back(b);
    }
    if (buttons.empty())
        return form;
    buttons.front()->SetDefault(true);
    // Escape is the cancel button's, else the only button's.
    for (TButton* b : buttons)
        if (b->ModalResult() == mrCancel || b->ModalResult() == mrNo || buttons.size() == 1)
            b->SetCancel(true);
    const int buttonWidth = 75, gap = 8;
    const int rowWidth = int(buttons.size()) * buttonWidth + int(buttons.size() - 1) * gap;
    const int width = std::max(text->Width() + 24, rowWidth + 24);
    const int top = text->Top() + text->Height() + 16;
    int x = (width - rowWidth) / 2;
    for (TButton* b : buttons) {
        b->SetBounds(x, top, buttonWidth, 25);
        x += buttonWidth + gap;
    }
    form->SetBounds(0, 0, width, top + 25 + 12);
    return form;
}
