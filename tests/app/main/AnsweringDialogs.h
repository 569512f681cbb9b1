// AnsweringDialogs.h - a dialog service for tests that drive the main window
// with the real pointer: the open dialog answers with the files set and
// counts how often it was asked; message boxes are answered and kept; the
// output folder is not chosen, or chosen in the platform's dialog.
#pragma once
#include <QStringList>

#include "app/mainU.h"
#include "platform/controls/Dialogs.h"

class TAnsweringDialogs : public IDialogService {
public:
    QStringList OpenFiles;  // what the next open dialog returns
    int OpenCalls = 0;
    QStringList Boxes;

    bool ExecuteOpen(TOpenDialog& Dialog) override
    {
        ++OpenCalls;
        if (OpenFiles.isEmpty())
            return false;
        Dialog.Files()->Clear();
        for (const QString& f : std::as_const(OpenFiles))
            Dialog.Files()->Add(f);
        Dialog.SetFileName(OpenFiles.first());
        OpenFiles.clear();
        return true;
    }
    // When set, the output folder is chosen in the platform's own dialog.
    bool RealFolderDialog = false;
    bool BrowseForFolder(const String& Caption, String& Folder) override
    {
        return RealFolderDialog && CreateDefaultDialogService()->BrowseForFolder(Caption, Folder);
    }
    int MessageBox(const String& Text, const String&, UINT) override
    {
        Boxes << Text;
        return IDOK;
    }
    TModalResult MessageDlg(const String& Msg, TMsgDlgType, TMsgDlgButtons) override
    {
        Boxes << Msg;
        return mrOk;
    }
};
