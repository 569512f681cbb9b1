// mainU.h - the converter's main window: the job list, adding and editing
// files, running the conversion with progress per row and in total, and the log.
#pragma once
#include <QElapsedTimer>
#include <QSet>
#include <chrono>
#include <functional>
#include <memory>
#include <vector>

#include "app/FileProbe.h"
#include "app/OptionString.h"
#include "app/OutFileData.h"
#include "app/PartialOutputs.h"
#include "app/SplStr.h"
#include "engine/FFDecode.h"
#include "engine/FFEncode.h"
#include "engine/FFLog.h"
#include "engine/Previewer.h"
#include "platform/os/Shell.h"
#include "platform/controls/ComCtrls.h"
#include "platform/controls/Dialogs.h"
#include "platform/controls/ExtCtrls.h"
#include "platform/controls/Forms.h"
#include "platform/controls/Menus.h"
#include "platform/controls/StdCtrls.h"
#include "platform/graphics/ImgList.h"
#include "support/KitAppRegistryStorage.h"
#include "support/KitCaptionPanel.h"
#include "support/KitComputerInfoEx.h"
#include "support/KitFormStorage.h"
#include "support/uTaskBarListProgress.h"
#include "ui/grid/vlGrid.h"
#include "ui/grid/vlGridLevel.h"
#include "ui/grid/vlGridTableView.h"
#include "ui/grid/vlStyles.h"

class TfrmOption;
class TSelectionOptions;
class TfrmSettings;
class TfrmAbout;
class TSkinData;

namespace MainConsts {
VORLANE_RESOURCESTRING(SAppTitle, "Vorlane");
VORLANE_RESOURCESTRING(SMainCaption, "Vorlane v3.5");
VORLANE_RESOURCESTRING(SOpenDialogTitle, "Select files to convert");
VORLANE_RESOURCESTRING(SSelectOutputFolder, "Select Output Folder");
VORLANE_RESOURCESTRING(SSelectTheVideo, "Select the video.");
VORLANE_RESOURCESTRING(SNotSupportedFile, "Not supported file!");
VORLANE_RESOURCESTRING(SNotSupportedFileLog, "Not supported file: ");
VORLANE_RESOURCESTRING(SFileLoadError, "***File load error: ");
VORLANE_RESOURCESTRING(SFileAdded, "***File \"%s\" has been added to convert list.");
VORLANE_RESOURCESTRING(STaskError, "ERROR: %s  (VIDEO REMOVED: %s)");
VORLANE_RESOURCESTRING(SCannotMakeOutputFolder, "ERROR: the output folder %s cannot be created.");
VORLANE_RESOURCESTRING(SOutputFolderReadOnly, "Output folder cannot be located in CD-ROM.");
VORLANE_RESOURCESTRING(SOutputFolderNotWritable, "The output folder %s cannot be written: its file system is read-only.");
VORLANE_RESOURCESTRING(SOutputFolderName, "VideoOutput");
VORLANE_RESOURCESTRING(SSettingsSetAside,
                       "The settings file %s could not be read; it was set aside as %s and the default settings are used.");
VORLANE_RESOURCESTRING(SSettingsUnreadable, "The settings file %s could not be read; the default settings are used.");
VORLANE_RESOURCESTRING(SCannotOpen, "Cannot open %s: %s.");
VORLANE_RESOURCESTRING(SNothingThere, "it does not exist");
VORLANE_RESOURCESTRING(SNoOpener, "this desktop has no program that opens it");
VORLANE_RESOURCESTRING(SOpenerFailed, "the desktop's opener failed (exit status %d)");
VORLANE_RESOURCESTRING(SPartialsRemoved, "Unfinished outputs of an earlier run were removed from %s: %s");
VORLANE_RESOURCESTRING(SInputEndedEarly,
                       "WARNING: %s ended at %s, before its stated length of %s; the output holds what was there.");
VORLANE_RESOURCESTRING(SInputCutShort,
                       "WARNING: %s ended at %s, where the file is cut short; the output holds what was there.");
VORLANE_RESOURCESTRING(SJobStopped, "***File \"%s\" was stopped at %s %%; Convert converts it again.");
VORLANE_RESOURCESTRING(SStoppedPartRemoved,
                       "The unfinished output %s of a stopped conversion was removed; the job now writes %s.");
VORLANE_RESOURCESTRING(SStoppedPartReplaced,
                       "%s is no longer the unfinished output its stopped conversion left (it was replaced or "
                       "changed since) and is kept; the job now writes %s.");
VORLANE_RESOURCESTRING(SOutputNameTaken, "A file put at %s during the conversion is kept; the job wrote %s instead.");
VORLANE_RESOURCESTRING(SOutputNameLinked,
                       "%s was a link to %s when the conversion started and is kept; the job wrote %s instead.");
VORLANE_RESOURCESTRING(SOutputFolderMoved,
                       "The output folder of %s was moved or renamed during the conversion; the output is %s.");
VORLANE_RESOURCESTRING(SUnfinishedOutputBeside,
                       "The conversion to %s was stopped: the file there is kept as it was, and the unfinished "
                       "output is %s.");
VORLANE_RESOURCESTRING(SOtherWindowsOutput,
                       "%s was made by another window of the program that is still open (process %s), and is "
                       "kept; the job wrote %s instead.");
VORLANE_RESOURCESTRING(SUnmarkedPartials,
                       "Hidden files like unfinished outputs are left in %s, whose file system cannot mark the "
                       "program's own: %s. Remove them if they are not yours.");
VORLANE_RESOURCESTRING(SUnprovablePartials,
                       "Hidden files marked as outputs not yet at their names are left in %s: %s. Their mark cannot tell them "
                       "from copies (it was put by an earlier version of the program, or their file system keeps no "
                       "time of birth), so they are kept. Remove them if they are not yours.");
VORLANE_RESOURCESTRING(SReplacedLeft,
                       "A run ended while its outputs replaced the files at their names: the files replaced are "
                       "left hidden in %s: %s. Remove them if you do not need them.");
VORLANE_RESOURCESTRING(SOutputNotReplaceable, "%s could not be replaced and is kept; the job wrote %s instead.");
VORLANE_RESOURCESTRING(SWholeOutputPlaced,
                       "The converted file %s, which an earlier run finished but left hidden in %s, is whole and now "
                       "stands at %s.");
VORLANE_RESOURCESTRING(SWholeOutputKept,
                       "The converted file %s, which an earlier run finished, is whole but still cannot take its name "
                       "in %s: %s. It is kept there; the next Convert into that folder tries again.");
VORLANE_RESOURCESTRING(SEmptyAtOutputName,
                       "%s is empty: a run ended as it put its converted file there. The converted file is %s. Remove "
                       "the empty file if it is not yours.");
VORLANE_RESOURCESTRING(SStoppedOutputsLeft,
                       "Unfinished outputs of stopped conversions stand in %s: %s. Convert their files again, or remove "
                       "them.");
VORLANE_RESOURCESTRING(SFolderCannotBeWritten, "the folder cannot be written (%s)");
VORLANE_RESOURCESTRING(SFolderCannotBeSearched, "its folder cannot be searched (%s)");
}  // namespace MainConsts

// Messages the main window posts to itself.
enum : UINT {
    WM_CONVERT_PROGRESS = WM_USER + 44,
    WM_TASK_FINISHED = WM_USER + 45,
    WM_STARTUP = WM_USER + 47,
    WM_PREPARE_TASKS = WM_USER + 48,  // the next slice of a run's tasks
    WM_SHOW_LOG_LINES = WM_USER + 49,  // the log lines added this turn go to the screen
};

// The values of the last progress report, widened to 64 bits.
struct TProgressCopy {
    int64_t TaskIndex = 0;
    int64_t FrameNumber = 0;
    int64_t FPS = 0;
    int64_t CurrentDuration = 0;
    int64_t CurrentSize = 0;
    double Quality = 0;
    double BitRate = 0;
    int64_t TotalDuration = 0;
};

// "Cannot open X: why." for an opening that did not succeed.
String CannotOpenText(const String& Target, TShellOpenResult Result, int ExitStatus);

// The open dialog's filter: every video, audio and picture pattern, then
// each list apart, then an entry per extension, then all files.
String BuildOpenDialogFilter(const TSplStr& SplStr);

// The status column's values; each shows the picture of its number.
enum : int {
    StatusWaiting = 0,
    StatusConverting = 1,
    StatusConverted = 2,
    StatusShortOfLength = 3,  // converted to where its input ended, short of the length it gave
    StatusStopped = 4,        // stopped on its way; its output is a part
};

// The status column's image combo box settings: a status icon for each of
// the values "0" on (one per picture of the list), centred, no
// descriptions. Kept in a unit of its own: the editors' headers and the
// computer information's cannot meet in one translation unit (both name an
// enumerator imOpen).
void configureStatusColumn(TvlCustomEditProperties* AProperties, TImageList* AImages);

class TfrmMain : public TForm {
public:
    explicit TfrmMain(TComponent* AOwner);
    ~TfrmMain() override;
    String ClassName() const override { return String::fromLatin1("TfrmMain"); }

    // Header, tool bar and bottom.
    TPanel* Panel1;
    TImage* Image1;
    TImage* Image2;
    TImage* Image3 = nullptr;
    TToolBar* ToolBar1;
    TToolButton* bAdd;
    TToolButton* bRemove;
    TToolButton* bRemoveAll;
    TToolButton* bStart;
    TToolButton* bStop;
    TToolButton* bPause;
    TToolButton* bResume;
    TToolButton* bPreview;
    TToolButton* bHelp;
    TToolButton* bExit;
    TProgressBar* ProgressBar1;
    TPanel* panBottom;
    TLabel* lblOutPath;
    TEdit* edtOutPath;
    TButton* btnOutPath;
    TStatusBar* StatusBar1;

    // The job list.
    TvlGrid* lvFiles = nullptr;
    TvlGridLevel* lvFilesLevel1;
    TvlGridTableView* lvFilesTableView1;
    TvlGridColumn* ColFile;
    TvlGridColumn* ColTotalTime;
    TvlGridColumn* ColFileSize;
    TvlGridColumn* ColOutput;
    TvlGridColumn* ColTime;
    TvlGridColumn* ColSize;
    TvlGridColumn* ColFPS;
    TvlGridColumn* ColProgress;
    TvlGridColumn* colFulPath;
    TvlGridColumn* colStatus;
    TvlStyleRepository* vlStyleRepository1;
    TvlStyle* vlStyle1;
    TvlStyle* vlStyle2;
    TvlStyle* vlStyle3;
    TImageList* ImageList1;
    TImageList* ImageList2;
    TImageList* ImgListStatus;

    // The log.
    TKitCaptionPanel* KitCaptionPanel1;
    TBevel* Bevel1;
    TMemo* mmoLog;

    // The hidden option group.
    TPanel* panRight;
    TCheckBox* chkThreadMode;
    TCheckBox* chkVerNum;
    TEdit* edtThreadCount;
    TCheckBox* chkPreview;

    // Menus.
    TPopupMenu* PopupMenu1;
    TMenuItem* mnuAdd;
    TMenuItem* mnuEdit1;
    TMenuItem* mnuPlay;
    TMenuItem* mnuRemove;
    TMenuItem* mnuClear;
    TMenuItem* mnuOpenFolder;
    TPopupMenu* PopupMenu2;
    TMenuItem* Help1;
    TMenuItem* HomePage1;
    TMenuItem* Update1;
    TMenuItem* Settings1;
    TMenuItem* ShowLog1;
    TMenuItem* About1;

    // Non-visual components.
    TFFEncoder* FFEncoder;
    TFFLogger* FFLogger1;
    TFFDecoder* FFDecoder1;
    TKitAppRegistryStorage* KitAppRegistryStorage1;
    TKitFormStorage* KitFormStorage1;
    TSkinData* SkinData1;
    TKitComputerInfoEx* KitComputerInfoEx1;
    TTaskbarListProgress* TaskbarListProgress1;
    TSplStr* SplStr1;
    TOpenDialog* OpenDialog1;
    TTimer* Timer1;

    // The settings dialog, kept for the window's life (made and owned by it,
    // since its storage is the window's registry storage).
    TfrmSettings* frmSettings = nullptr;
    // The options dialog while it is shown; nullptr otherwise.
    TfrmOption* frmOption = nullptr;
    TfrmAbout* AboutBox = nullptr;

    // The jobs, row i is job i.
    int JobCount() const { return int(FJobs.size()); }
    TOutFileData* Jobs(int Index) const { return FJobs.at(size_t(Index)).get(); }
    TPassData* Selection() const { return FSelection.get(); }
    TInputOptions InputOptions;
    TOutputOptions OutputOptions;

    // The applied settings.
    int ThreadPriorityIndex = tpNormal;
    int LogLevelIndex = llInfo;
    bool OverwriteFiles = false;
    bool OpenOutputFolder = false;
    bool PlayVideoAfter = false;
    bool KeepAspect = false;
    bool JoinFiles = false;
    int ThreadCount = 1;

    // The run.
    const TProgressCopy& ProgressCopy() const { return FProgressCopy; }
    int TotalSeconds() const { return FTotalSeconds; }
    bool Converting() const { return FConverting; }
    // What the preview windows leave in view on the screen, the most wanted
    // first: the whole window; the window but its status bar and the label
    // of its output folder; every control a run leaves enabled (the job
    // list with the total bar, the enabled tool buttons, the output folder
    // and its "...") with the caption, then with the caption's buttons only,
    // then the same for a smaller preview; the job list, Stop, Pause and
    // Resume (nothing while the window is hidden).
    std::vector<TKeepClear> PreviewKeepClear() const;
    bool Stopped() const { return FStopped; }
    // The job row of a task of the running run; -1 for none.
    int RowOfTask(int TaskIndex) const;

    // Start-up and closing.
    void FormCreate(TObject* Sender);
    void FormShow(TObject* Sender);
    void FormCloseQuery(TObject* Sender, bool& CanClose);
    void ApplySettings();
    void Panel1MouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void Panel1Resize(TObject* Sender);
    void bExitClick(TObject* Sender);
    void chkVerNumClick(TObject* Sender);
    void Help1Click(TObject* Sender);
    void HomePage1Click(TObject* Sender);
    void Update1Click(TObject* Sender);
    void Settings1Click(TObject* Sender);
    void About1Click(TObject* Sender);
    void PopupMenu2Popup(TObject* Sender);

    // Adding, editing and removing.
    void ResetFileSelection();
    void bAddClick(TObject* Sender);
    void FilesWndProc(TMessage& Message);
    void AddFiles(TPassData* ASelection, int Mode);
    // Loads the media libraries; false (logged) when they cannot be loaded.
    bool LoadLibraries();
    // The new job takes the main window's InputOptions and OutputOptions and
    // the dialog's values (for a batch, the values recomputed for the file).
    void AppendJob(const TOptionValues& DialogValues);
    // Files of a selection are still being read into the list.
    bool Adding() const { return FAdding != nullptr; }
    // Lists the rest of the selection being added now, waiting for the
    // files still being read: whatever changes the list or runs it first
    // has the whole selection in it.
    void FinishAdding();
    void UpdateJob(int Row, const TOptionValues& DialogValues);
    void EditJob(int Row);
    void mnuEdit1Click(TObject* Sender);
    void lvFilesTableView1CellDblClick(TvlCustomGridTableView* Sender, TvlCustomGridCellViewInfo* ACellViewInfo,
                                       TMouseButton AButton, TShiftState AShift, bool& AHandled);
    void bRemoveClick(TObject* Sender);
    void mnuClearClick(TObject* Sender);
    void PopupMenu1Popup(TObject* Sender);
    void FreeJobs();

    // Conversion.
    void btnOutPathClick(TObject* Sender);
    void bStartClick(TObject* Sender);
    void StartConversion();
    void ComputeTotalDuration();
    void FFEncoderProgress(TObject* Sender, PProgressInfo AProgressInfo);
    void FFEncoderTerminate(TObject* Sender, const TTerminateInfo& ATerminateInfo);
    void WMConvertProgress(TMessage& Message);
    void WMTaskFinished(TMessage& Message);
    void WMPrepareTasks(TMessage& Message);
    void bPauseClick(TObject* Sender);
    void bResumeClick(TObject* Sender);
    void bStopClick(TObject* Sender);
    void chkPreviewClick(TObject* Sender);
    void bPreviewClick(TObject* Sender);
    // Opens a file, folder or address with the desktop's program for it (or
    // shows a file in its folder); when that cannot be done (now, or when
    // the desktop's opener ends) the failure is reported (ReportFailure),
    // and a message box says it too unless errors stay out of dialogs.
    // False when it is known at once not to open.
    bool OpenOnDesktop(const String& Target, bool ShowInFolder = false);
    void OpenOutputFile(const String& FileName);
    void SelectInExplorer(const String& Folder, const String& FileName);
    void mnuPlayClick(TObject* Sender);
    void mnuOpenFolderClick(TObject* Sender);

    // Log and errors.
    // The line is in mmoLog's lines at once; the panel shows the lines of
    // one event-loop turn together.
    void AddLog(const String& Line);
    // A failure the user's own action met: logged, and the log panel is
    // opened (when hidden) with that line in view, where the user looks.
    void ReportFailure(const String& Line);
    void FFLogger1Log(TObject* Sender, uint32_t AThreadID, TLogLevel ALogLevel, const String& ALogMsg);
    void ShowLog1Click(TObject* Sender);
    void KitCaptionPanel1ButtonClick(TObject* Sender, TKitCapBtnStyle Button);
    void AppException(TObject* Sender, const Exception& E);
    // Whether the settings keep errors out of dialogs.
    bool ErrorMessagesHidden() const;

    // Keys.
    void FormKeyDown(TObject* Sender, uint16_t& Key, TShiftState Shift);
    // The job list (or a part of it) has the keyboard focus.
    bool ListFocused() const;
    // Where the keyboard opens the list's menu, on the screen.
    TPoint ListPopupPoint() const;

    // The column index table: every cell access goes through it.
    int Col(int Column) const { return FColumnIndex[size_t(Column)]; }

protected:
    void Dispatch(TMessage& Message) override;

private:
    void createComponents();
    void loadHeaderBand();
    void createToolBar();
    void createJobList();
    void createMenus();
    void createBottom();
    void createStorage();
    void createSkin();
    void WMStartup(TMessage& Message);
    void WMShowLogLines(TMessage& Message);
    void LogTimerTimer(TObject* Sender);
    void revealLogLine();
    // Ends the hold of a line revealed earlier: the log follows what is
    // added again, unless the user has put its caret elsewhere since.
    void followLogAgain();
    // Tells, in the log panel, of every settings file set aside as damaged.
    void reportSetAsideSettings();
    // The output folder: the stored one when it exists, else the documents
    // folder + "VideoOutput", created; empty when that cannot be made.
    void ChooseOutputFolder();
    void ShowLogPanel();
    // The window's minimum height keeps the list's header and two rows in
    // view under the bands above and below it (the log panel among them).
    void keepListVisible();
    // No column is narrower than its header caption needs, so that at the
    // window's smallest width every caption still shows whole.
    void keepHeaderCaptionsWhole();
    void FormResize(TObject* Sender);
    void SetGridValue(int Row, int Column, const Variant& Value);
    Variant GridValue(int Row, int Column) const;
    int FirstSelectedRow() const;
    // The rows selected, in the selection's order.
    std::vector<int> SelectedRows() const;
    void RemoveJob(int Row);
    // A new row's cells but those of its file's reading (shown as soon as
    // the file is chosen).
    void writeNewRow(int Row, const String& Path);
    // The cells of what reading a row's file told: its duration in
    // microseconds and its size.
    void writeReadFacts(int Row, int64_t Duration, int64_t FileSize);
    // A job of the main window's InputOptions and OutputOptions and the
    // dialog's values.
    std::unique_ptr<TOutFileData> makeJob(const TOptionValues& DialogValues);
    // The new job's record and row, without moving the focus to it.
    int appendJobRow(const TOptionValues& DialogValues, int64_t Duration, int64_t FileSize);
    // The new row is the focused and only selected one.
    void focusNewRow(int Row);
    // Rows for the files of the selection being added (for a slice of time
    // unless All), then the rows of the files read so far completed; the
    // list is laid out once for all the rows of a call.
    void listReadFiles(bool All);
    bool listSelectionRows(bool All, const QElapsedTimer& Slice);
    // The row of a file of the selection that did not open leaves the list;
    // the focus and the selection stay on the files they were on.
    void takeUnreadRow(int Row);
    void AddTimerTimer(TObject* Sender);
    // Runs the options dialog modally with the decoder's file; true on OK,
    // with InputOptions and OutputOptions taken from it.
    // OnOk runs while the dialog still exists.
    bool runOptionsDialog(bool EditMode, bool JoinMode, const TOutFileData* Job, TOptionValues& Chosen,
                          const std::function<void(TfrmOption&)>& OnOk);
    void logLoadError(const String& Error);
    void updateTotalBar();
    void setTaskProgress(size_t Task, int64_t Reached);
    // Writes the task's newest report into its row.
    void showReport(int Task);
    // Forgets the bookkeeping of the last run.
    void clearRun();
    // Claims the run's output folders, removing what killed runs left there.
    void removeUnfinishedOutputs();
    // The log's line for an output that is not at the name asked for.
    String outputMovedText(const TOutFileData& Job, const TOutputMove& Move) const;
    // Makes the next tasks of the run being started; starts it after the last.
    void prepareTasks();
    bool jobOutputExists(int Row) const;

    // A run whose tasks are still being made.
    struct TRunPreparation {
        TOutputNamer Namer;
        // Every input of the run, made known to the namer before any name is
        // made (resolving thousands of paths is a slice's work of its own).
        QStringList Inputs;
        int NextInput = 0;
        int NextRow = 0;
        std::vector<TOutFileData*> TaskJobs;
        std::vector<TOutFileData*> Refused;
    };
    std::unique_ptr<TRunPreparation> FPreparation;

    std::vector<std::unique_ptr<TOutFileData>> FJobs;
    std::unique_ptr<TPassData> FSelection;
    // A selection being added: every file gets its row at once, in the
    // selection's order; the files are read off the main thread and each
    // row is completed (or, for a file that does not open, taken out
    // again) as its file comes, with the choices made once in the dialog.
    struct TAdding {
        std::unique_ptr<TFileProbe> Probe;
        std::unique_ptr<TSelectionOptions> Options;
        QStringList Files;
        int Listed = 0;    // files of the selection with a row so far
        int Read = 0;      // files of the selection read and their rows completed
        int FirstRow = 0;  // the row of the selection's first file
        int Taken = 0;     // rows of the selection taken out again
        // The list as it was before the selection's first row: what it
        // comes back to when none of its files opens.
        int FocusBefore = -1;
        std::vector<int> SelectedBefore;
        bool RemoveWas = false, ClearWas = false, StartWas = false;
    };
    std::unique_ptr<TAdding> FAdding;
    TTimer* FAddTimer = nullptr;
    TBuiltOutputOptions FBuiltOutputOptions;  // what the dialog built last
    std::array<int, 10> FColumnIndex{};
    TWndMethod FOldFilesWndProc;
    bool FFilesWndProcInstalled = false;
    bool FStarted = false;  // the deferred start-up has run
    bool FLogLinesHeld = false;  // mmoLog's lines are in an update until WM_SHOW_LOG_LINES
    // Shows the held lines once the last showing is far enough back.
    TTimer* FLogTimer = nullptr;
    std::chrono::steady_clock::time_point FLogShownAt;  // the held lines last went to the screen
    int FRevealLine = -1;        // a failure's line to bring into view once shown
    bool FLineRevealed = false;  // the log was shown at a failure's line, and stopped following there
    // The desktop openers' reports come back while this lives.
    std::unique_ptr<QObject> FOpenerContext = std::make_unique<QObject>();

    // Run bookkeeping: task i converts job FTaskRows[i]; each task's own
    // duration and its progress, so the total never mixes tasks up.
    TProgressCopy FProgressCopy;
    int64_t FTerminateIndex = -1;
    bool FTerminateFinished = false;  // the record's task ran to its end
    // The engine's word on a cut input of the record's task: where it
    // ended and its stated length, µs; -1 for none.
    int64_t FTerminateInputEndedAt = -1, FTerminateInputStatedLength = -1;
    std::optional<TOutputMark> FTerminatePlaced;
    std::vector<int> FTaskRows;
    std::vector<int64_t> FTaskDurations;  // µs, 0 when unknown
    std::vector<int64_t> FTaskProgress;   // µs reached
    std::vector<int> FFailedRows;         // leave the list at the final record
    std::vector<TProgressCopy> FTaskReports;  // each task's newest report
    std::vector<bool> FTaskPending;           // a report not yet shown
    std::vector<int> FPendingTasks;           // the tasks with FTaskPending set
    int64_t FProgressSeconds = 0;             // the total bar's sum over FTaskProgress
    std::vector<bool> FTaskDone;              // its terminate record arrived
    QSet<String> FShownFolders;               // output folders shown this run
    int FTotalSeconds = 0;
    bool FConverting = false;
    bool FStopped = false;
    bool FAllRemoved = false;
    bool FProgressPosted = false;
};
