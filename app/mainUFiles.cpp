// How files enter the job list: the open dialog, files dropped on the list,
// the options dialog once per file or once for a selection; editing a job
// again, removing one and clearing the list.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QThread>
#include <algorithm>
#include <optional>

#include "app/OptionsU.h"
#include "app/mainU.h"
#include "platform/rtl/Format.h"
#include "ui/grid/vlGridTableViewController.h"

namespace {

// Every kind of file the libraries read that users bring: the first list
// entry shows them all, so that no such file is hidden from the user. The
// kinds of today's cameras, recorders and the web come after the older ones.
const char* const VideoExtensions =
    "*.AVI;*.MPG;*.MPEG;*.WMV;*.ASF;*.MKV;*.MP4;*.FLV;*.MOV;*.RM;*.RMVB;*.3GP;*.3G2;*.MOD;*.TS;*.DVR-MS;*.M2TS;"
    "*.MTS;*.QT;*.DV;*.DIF;*.VFW;*.AVS;*.AMV;*.FLI;*.VOB;*.YUV;*.CPK;*.OGM;*.H264;*.264;*.TP;*.NSV;*.M4V;*.F4V;"
    "*.WEBM;*.OGV;*.M2T;*.TRP;*.TOD;*.VRO;*.EVO;*.MXF;*.NUT;*.Y4M;*.DIVX;*.XVID;*.WTV;*.3GPP;*.M1V;*.M2V;*.MPV;"
    "*.HEVC;*.H265;*.265;*.IVF;*.MJPEG;*.MJPG;";
const char* const AudioExtensions =
    "*.APE;*.AMR;*.FLAC;*.MP3;*.MPC;*.OGG;*.MKA;*.WMA;*.WAV;*.WV;*.AAC;*.AC3;*.AIF;*.ASF;*.MMF;*.PCM;*.TTA;*.VOC;"
    "*.M4A;*.M4R;*.MPA;*.RA;*.GSM;*.DTS;*.OFR;*.MP2;*.CDA;*.MID;"
    "*.OPUS;*.OGA;*.SPX;*.WEBA;*.AIFF;*.AIFC;*.AU;*.CAF;*.W64;*.AWB;*.EAC3;*.M4B;*.TAK;*.SHN;*.DSF;";
const char* const PictureExtensions = "*.BMP;*.GIF;*.JPEG;*.JPG;*.PNG;";

// A slice of the listing's work between two turns of the event loop, ms:
// short, so that a loaded machine does not take the processor away from the
// window in the middle of one.
constexpr int ListingSliceMs = 5;
// The wait between two slices while rows are being made, and once they all
// stand, between two looks for the files read meanwhile, ms.
constexpr int ListingTurnMs = 1;
constexpr int ReadingTurnMs = 15;

String libraryFolder()
{
    return QCoreApplication::applicationDirPath();
}

TInputOptions inputRecord(const TBuiltInputOptions& Built)
{
    TInputOptions r;
    r.FileName = Built.FileName;
    r.Options = Built.Options;
    r.Presets = Built.Presets;
    return r;
}

TOutputOptions outputRecord(const TBuiltOutputOptions& Built)
{
    TOutputOptions r;
    r.FileName = Built.FileName;
    r.Options = Built.Options;
    r.Presets = Built.Presets;
    r.Join = Built.Join;
    return r;
}

bool isAviFile(const String& FileName)
{
    return QFileInfo(FileName).suffix().toLower() == QStringLiteral("avi");
}

}  // namespace

String BuildOpenDialogFilter(const TSplStr& SplStr)
{
    const String video = QString::fromLatin1(VideoExtensions);
    const String audio = QString::fromLatin1(AudioExtensions);
    String filter = QStringLiteral("Video and Audio Files|") + video + audio + QString::fromLatin1(PictureExtensions) +
                    QStringLiteral("|Video Files|") + video + QStringLiteral("|Audio Files|") + audio + u'|';
    const auto entries = [&](const String& list, const String& separator) {
        TStringList pieces;
        SplStr.Split(QStringLiteral(";"), list, &pieces);
        for (int i = 0; i < pieces.Count(); ++i) {
            const String piece = pieces.Strings(i);
            const String name = SplStr.ReplaceAll(SplStr.ReplaceAll(piece, QStringLiteral("."), String(), false),
                                                  QStringLiteral("*"), String(), false);
            if (!name.isEmpty())
                filter += name + separator + piece + u'|';
        }
    };
    entries(video, QStringLiteral(" Files |"));
    entries(audio, QStringLiteral(" Files | "));
    return filter + QStringLiteral("All Files|*.*");
}

void TfrmMain::ResetFileSelection()
{
    FSelection->ResetFileSelection();
}

void TfrmMain::bAddClick(TObject*)
{
    if (lvFiles->CanFocus())
        lvFiles->SetFocus();
    if (!OpenDialog1->Execute())
        return;
    ResetFileSelection();
    FSelection->Files()->Assign(OpenDialog1->Files());
    AddFiles(FSelection.get(), 0);
}

void TfrmMain::FilesWndProc(TMessage& Message)
{
    if (Message.Msg != WM_DROPFILES) {
        FOldFilesWndProc(Message);
        return;
    }
    auto* drop = reinterpret_cast<HDROP>(Message.WParam);
    // The libraries are loaded again with no file of an earlier selection
    // still being read.
    FinishAdding();
    if (!FFEncoder->LoadAVLibs(libraryFolder())) {
        ReportFailure(FFEncoder->LastError());
        DragFinish(drop);
        return;
    }
    // Adding is refused while a run holds the list, as the button is.
    if (!bAdd->Enabled()) {
        DragFinish(drop);
        return;
    }
    const int count = DragQueryFileCount(drop);
    if (count == 1) {
        const String file = DragQueryFile(drop, 0);
        DragFinish(drop);
        if (!QFileInfo(file).isFile())
            return;
        if (isAviFile(file)) {
            ResetFileSelection();
            FSelection->Files()->Add(file);
            AddFiles(FSelection.get(), 0);
        } else {
            Application->DialogService()->MessageBox(LoadResString(MainConsts::SNotSupportedFile), Application->Title(),
                                                     MB_OK | MB_ICONINFORMATION);
        }
        return;
    }
    ResetFileSelection();
    for (int i = 0; i < count; ++i) {
        const String file = DragQueryFile(drop, i);
        if (!QFileInfo(file).isFile())
            continue;
        if (isAviFile(file))
            FSelection->Files()->Add(file);
        else
            AddLog(LoadResString(MainConsts::SNotSupportedFileLog) + QFileInfo(file).fileName());
    }
    DragFinish(drop);
    AddFiles(FSelection.get(), 0);
}

bool TfrmMain::LoadLibraries()
{
    // The engine's own filters are built into its filter chains; nothing
    // needs registering after the load.
    if (FFEncoder->LoadAVLibs(libraryFolder()))
        return true;
    ReportFailure(FFEncoder->LastError());
    return false;
}

void TfrmMain::logLoadError(const String& Error)
{
    AddLog(String());
    ReportFailure(LoadResString(MainConsts::SFileLoadError) + Error);
    AddLog(String());
}

bool TfrmMain::runOptionsDialog(bool EditMode, bool JoinMode, const TOutFileData* Job, TOptionValues& Chosen,
                                const std::function<void(TfrmOption&)>& OnOk)
{
    auto dialog = std::make_unique<TfrmOption>(this, FFEncoder->Decoder());
    frmOption = dialog.get();
    struct Clear {
        TfrmOption*& Ref;
        ~Clear() { Ref = nullptr; }
    } clear{frmOption};
    dialog->SetOutputFolder(edtOutPath->Text());
    if (Job != nullptr)
        dialog->LoadJobValues(Job->Values);
    else
        dialog->chkKeepAspect->SetChecked(KeepAspect);
    dialog->SetEditMode(EditMode);
    dialog->SetJoinMode(JoinMode);
    if (dialog->ShowModal() != mrOk)
        return false;
    Chosen = dialog->Values();
    InputOptions = inputRecord(dialog->InputOptions());
    OutputOptions = outputRecord(dialog->OutputOptions());
    FBuiltOutputOptions = dialog->OutputOptions();
    // The dialog falls back to the input's folder when ours does not exist.
    if (!dialog->OutputFolder().isEmpty() && dialog->OutputFolder() != edtOutPath->Text())
        edtOutPath->SetText(dialog->OutputFolder());
    if (OnOk)
        OnOk(*dialog);
    return true;
}

void TfrmMain::AddFiles(TPassData* ASelection, int Mode)
{
    FinishAdding();
    TStrings* files = ASelection->Files();
    if (files->Count() == 0)
        return;
    // A failure shown earlier has been seen: the log follows what this adds.
    followLogAgain();
    LoadLibraries();
    TFFDecoder* decoder = FFEncoder->Decoder();
    // The file is closed however the add ends (the dialog may raise).
    struct CloseFile {
        TFFDecoder* Decoder;
        ~CloseFile() { Decoder->CloseFile(); }
    } closeFile{decoder};
    if (files->Count() == 1 || Mode == 1) {
        if (!decoder->LoadFile(files->Strings(0))) {
            logLoadError(decoder->LastError());
            return;
        }
        TOptionValues chosen;
        if (runOptionsDialog(false, Mode == 1, nullptr, chosen, {}))
            AppendJob(chosen);
        return;
    }

    // One dialog for the whole selection, shown with the first file (or with
    // none when that one does not open); each file then gets the user's
    // choices with what depends on its own source recomputed. Every file
    // gets its row at once; the files are read off the main thread, several
    // at once, and their rows completed in their order as they come, so
    // that the window stays live through a long selection.
    if (!decoder->LoadFile(files->Strings(0)))
        logLoadError(decoder->LastError());
    TOptionValues chosen;
    runOptionsDialog(false, false, nullptr, chosen, [&](TfrmOption& dialog) {
        decoder->CloseFile();
        QStringList names;
        for (int i = 0; i < files->Count(); ++i)
            names << files->Strings(i);
        // One processor is left to the window's thread.
        const int cores = std::max(1, QThread::idealThreadCount());
        auto adding = std::make_unique<TAdding>();
        adding->Probe = std::make_unique<TFileProbe>(names, std::clamp(cores - 1, 1, 8));
        adding->Options = std::make_unique<TSelectionOptions>(chosen, dialog.ProfileRoot(), dialog.BuildEnvironment());
        adding->Files = names;
        FAdding = std::move(adding);
    });
    if (FAdding == nullptr)
        return;
    TvlCustomDataController* dc = lvFilesTableView1->DataController();
    FAdding->FirstRow = dc->GetRecordCount();
    FAdding->FocusBefore = dc->GetFocusedRowIndex();
    FAdding->SelectedBefore = SelectedRows();
    FAdding->RemoveWas = bRemove->Enabled();
    FAdding->ClearWas = mnuClear->Enabled();
    FAdding->StartWas = bStart->Enabled();
    // The window repaints where the dialog was before the rows come; the
    // rows then come one slice a turn of the loop.
    FAddTimer->SetInterval(ListingTurnMs);
    FAddTimer->SetEnabled(true);
}

bool TfrmMain::listSelectionRows(bool All, const QElapsedTimer& Slice)
{
    TAdding& adding = *FAdding;
    const int count = int(adding.Files.size());
    if (adding.Listed >= count)
        return false;
    TvlCustomDataController* dc = lvFilesTableView1->DataController();
    while (adding.Listed < count) {
        // What the job is made of is known once its file is read: until
        // then it holds the file's name alone.
        TInputOptions input = InputOptions;
        input.FileName = adding.Files.at(adding.Listed);
        FJobs.push_back(std::make_unique<TOutFileData>(OutputOptions, input));
        writeNewRow(dc->AppendRecord(), input.FileName);
        ++adding.Listed;
        if (!All && (adding.Listed & 15) == 0 && Slice.elapsed() >= ListingSliceMs)
            break;
    }
    bRemove->SetEnabled(true);
    mnuClear->SetEnabled(true);
    bRemoveAll->SetEnabled(mnuClear->Enabled());
    bStart->SetEnabled(true);
    return adding.Listed == count;
}

void TfrmMain::listReadFiles(bool All)
{
    if (FAdding == nullptr)
        return;
    QElapsedTimer slice;
    slice.start();
    if (FAdding->Listed < int(FAdding->Files.size())) {
        // One layout of the list for all the rows of the slice.
        bool listed = false;
        {
            const TvlGridViewUpdateLock update(lvFilesTableView1);
            listed = listSelectionRows(All, slice);
        }
        if (listed) {
            // The last new row becomes the chosen one unless the user chose
            // meanwhile, or acts now (Remove, Conversion Settings, Convert
            // finish the listing first): they act on the rows shown chosen.
            TvlCustomDataController* dc = lvFilesTableView1->DataController();
            if (!All && dc->GetFocusedRowIndex() == FAdding->FocusBefore && SelectedRows() == FAdding->SelectedBefore)
                focusNewRow(FAdding->FirstRow + FAdding->Listed - FAdding->Taken - 1);
            FAddTimer->SetInterval(ReadingTurnMs);
        }
    }
    {
        // A row is completed where it stands: a row out of sight costs no
        // drawing, and one in sight only its own.
        const String added = LoadResString(MainConsts::SFileAdded);
        while (FAdding != nullptr && FAdding->Read < FAdding->Listed) {
            if (!All && slice.elapsed() >= ListingSliceMs)
                break;
            std::optional<TProbedFile> file = FAdding->Probe->Next(All);
            if (!file)
                break;
            const int row = FAdding->FirstRow + FAdding->Read - FAdding->Taken;
            ++FAdding->Read;
            if (!file->Loaded) {
                logLoadError(file->LoadError);
                takeUnreadRow(row);
            } else {
                const TFileJobOptions options = FAdding->Options->For(file->Source);
                InputOptions = inputRecord(options.InputOptions);
                InputOptions.FileName = file->FileName;
                OutputOptions = outputRecord(options.OutputOptions);
                FBuiltOutputOptions = options.OutputOptions;
                FJobs[size_t(row)] = makeJob(options.Values);
                FJobs[size_t(row)]->Duration = std::max<int64_t>(file->Duration, 0);
                writeReadFacts(row, file->Duration, file->FileSize);
                AddLog(Format(added, {QFileInfo(file->FileName).fileName()}));
            }
        }
        if (FAdding != nullptr && FAdding->Probe->Done()) {
            FAddTimer->SetEnabled(false);
            FAdding.reset();
        }
    }
}

void TfrmMain::takeUnreadRow(int Row)
{
    TAdding& adding = *FAdding;
    TvlCustomDataController* dc = lvFilesTableView1->DataController();
    const int focused = dc->GetFocusedRowIndex();
    const std::vector<int> selected = SelectedRows();
    const int anchor = dc->GetSelectionAnchorRowIndex();
    FJobs.erase(FJobs.begin() + Row);
    dc->DeleteRecord(Row);
    ++adding.Taken;
    const int left = adding.Listed - adding.Taken;  // the selection's rows still listed
    const auto moved = [Row](int r) { return r > Row ? r - 1 : r; };
    if (left == 0 && adding.Listed == int(adding.Files.size())) {
        // None of the selection's files opened: the buttons are as they
        // were, and so are the focus and the selection if they were still
        // on the new rows.
        bRemove->SetEnabled(adding.RemoveWas);
        mnuClear->SetEnabled(adding.ClearWas);
        bRemoveAll->SetEnabled(mnuClear->Enabled());
        bStart->SetEnabled(adding.StartWas);
        if (focused == Row) {
            if (adding.FocusBefore >= 0)
                dc->SetFocusedRowIndex(adding.FocusBefore);
            dc->ClearSelection();
            for (int r : adding.SelectedBefore)
                dc->ChangeRowSelection(r, true);
            return;
        }
    } else if (focused == Row && left > 0 && Row == adding.FirstRow + left) {
        // The focus was on the new rows' last, where the listing puts it:
        // it goes to the last left.
        focusNewRow(adding.FirstRow + left - 1);
        return;
    }
    // A row the user moved the focus to hands it to the file after it,
    // which takes its place; the focus never jumps to the list's end.
    if (focused > Row)
        dc->SetFocusedRowIndex(focused - 1);
    else if (focused == Row && Row < dc->GetRecordCount())
        dc->SetFocusedRowIndex(Row);
    // The selection names rows by their places: the rows after the one
    // taken out moved up by one, and the selection moves with them.
    dc->ClearSelection();
    for (int r : selected)
        if (r != Row)
            dc->ChangeRowSelection(moved(r), true);
    if (anchor == Row)
        dc->ClearSelectionAnchor();
    else if (anchor >= 0)
        dc->SetSelectionAnchor(moved(anchor));
}

void TfrmMain::AddTimerTimer(TObject*)
{
    listReadFiles(false);
}

void TfrmMain::FinishAdding()
{
    listReadFiles(true);
}

void TfrmMain::writeNewRow(int Row, const String& Path)
{
    // The view repaints again also when a change in between raises.
    const TvlGridViewUpdateLock update(lvFilesTableView1);
    SetGridValue(Row, 0, Variant(QStringLiteral(" ") + QFileInfo(Path).fileName()));
    SetGridValue(Row, 4, Variant(QStringLiteral("00:00:00")));
    SetGridValue(Row, 5, Variant(String()));
    SetGridValue(Row, 6, Variant(String()));
    SetGridValue(Row, 7, Variant(0));
    SetGridValue(Row, 8, Variant(Path));
    SetGridValue(Row, 9, Variant(QStringLiteral("0")));
}

void TfrmMain::writeReadFacts(int Row, int64_t Duration, int64_t FileSize)
{
    SetGridValue(Row, 1, Variant(FormatSeconds(Duration > 0 ? Duration / 1000000 : 0)));
    SetGridValue(Row, 2, Variant(FormatFileSize(FileSize)));
}

void TfrmMain::AppendJob(const TOptionValues& DialogValues)
{
    TFFDecoder* decoder = FFEncoder->Decoder();
    TFileStreamInfo info;
    decoder->GetFileStreamInfo(info);
    focusNewRow(appendJobRow(DialogValues, info.Length, decoder->FileSize()));
}

std::unique_ptr<TOutFileData> TfrmMain::makeJob(const TOptionValues& DialogValues)
{
    auto job = std::make_unique<TOutFileData>(OutputOptions, InputOptions);
    job->State = 0;
    job->SetValues(DialogValues, false);
    job->Extension = FBuiltOutputOptions.Extension;
    job->SourceAspect = FBuiltOutputOptions.SourceAspect;
    job->TargetAspect = FBuiltOutputOptions.TargetAspect;
    if (OutputOptions.Join) {
        job->Join = true;
        if (job->InputFiles->Count() == 0)
            job->InputFiles->Assign(FSelection->Files());
    }
    return job;
}

int TfrmMain::appendJobRow(const TOptionValues& DialogValues, int64_t Duration, int64_t FileSize)
{
    std::unique_ptr<TOutFileData> job = makeJob(DialogValues);
    job->Duration = std::max<int64_t>(Duration, 0);
    TvlCustomDataController* dc = lvFilesTableView1->DataController();
    const int row = dc->AppendRecord();
    {
        const TvlGridViewUpdateLock update(lvFilesTableView1);
        writeNewRow(row, job->InputOptions.FileName);
        writeReadFacts(row, Duration, FileSize);
    }
    const String name = QFileInfo(job->InputOptions.FileName).fileName();
    FJobs.push_back(std::move(job));
    AddLog(Format(LoadResString(MainConsts::SFileAdded), {name}));
    bRemove->SetEnabled(true);
    mnuClear->SetEnabled(true);
    bRemoveAll->SetEnabled(mnuClear->Enabled());
    bStart->SetEnabled(true);
    return row;
}

void TfrmMain::focusNewRow(int Row)
{
    TvlCustomDataController* dc = lvFilesTableView1->DataController();
    dc->SetFocusedRowIndex(Row);
    // The new row is the one chosen, as a click on it would leave it.
    dc->ClearSelection();
    dc->ChangeRowSelection(Row, true);
}

void TfrmMain::UpdateJob(int Row, const TOptionValues& DialogValues)
{
    TOutFileData* job = Jobs(Row);
    job->OutputOptions = OutputOptions;
    job->InputOptions.Options = InputOptions.Options;
    job->SetValues(DialogValues, true);
    job->Extension = FBuiltOutputOptions.Extension;
    job->SourceAspect = FBuiltOutputOptions.SourceAspect;
    job->TargetAspect = FBuiltOutputOptions.TargetAspect;
    job->Join = OutputOptions.Join;
    bRemove->SetEnabled(true);
    mnuClear->SetEnabled(true);
    bRemoveAll->SetEnabled(true);
    bStart->SetEnabled(true);
}

void TfrmMain::EditJob(int Row)
{
    FinishAdding();
    if (Row < 0 || Row >= JobCount() || !LoadLibraries())
        return;
    TFFDecoder* decoder = FFEncoder->Decoder();
    // A job whose input has gone cannot be shown or rebuilt: say so and
    // keep the job as it is.
    if (!decoder->LoadFile(VarToStr(GridValue(Row, 8)))) {
        logLoadError(decoder->LastError());
        return;
    }
    struct CloseFile {
        TFFDecoder* Decoder;
        ~CloseFile() { Decoder->CloseFile(); }
    } closeFile{decoder};
    TOutFileData* job = Jobs(Row);
    TOptionValues chosen;
    if (runOptionsDialog(true, job->Join, job, chosen, {}))
        UpdateJob(Row, chosen);
}

int TfrmMain::FirstSelectedRow() const
{
    const TvlCustomDataController* dc = lvFilesTableView1->DataController();
    return dc->GetSelectedCount() > 0 ? dc->GetSelectedRowIndex(0) : -1;
}

std::vector<int> TfrmMain::SelectedRows() const
{
    const TvlCustomDataController* dc = lvFilesTableView1->DataController();
    std::vector<int> rows;
    for (int i = 0; i < dc->GetSelectedCount(); ++i)
        rows.push_back(dc->GetSelectedRowIndex(i));
    return rows;
}

bool TfrmMain::jobOutputExists(int Row) const
{
    if (Row < 0 || Row >= JobCount() || Jobs(Row)->OutputFileName.isEmpty() || !Jobs(Row)->WrittenOutput)
        return false;
    // The very file the job wrote (its size and times may change as the
    // user's player or tagger works on it).
    const std::optional<TOutputMark> now = TOutputMark::Of(Jobs(Row)->OutputFileName);
    return now && now->Device == Jobs(Row)->WrittenOutput->Device && now->Inode == Jobs(Row)->WrittenOutput->Inode;
}

void TfrmMain::mnuEdit1Click(TObject*)
{
    // The row is the one chosen once the selection being added is all read:
    // a file of it that does not open takes its row out, and the rows after
    // move up.
    FinishAdding();
    const int row = FirstSelectedRow();
    if (row < 0 || row >= JobCount())
        return;
    if (jobOutputExists(row) && Jobs(row)->State == 2) {
        OpenOutputFile(Jobs(row)->OutputFileName);
        return;
    }
    if (FConverting)
        return;
    EditJob(row);
}

void TfrmMain::lvFilesTableView1CellDblClick(TvlCustomGridTableView*, TvlCustomGridCellViewInfo*, TMouseButton,
                                             TShiftState, bool&)
{
    mnuEdit1Click(this);
}

void TfrmMain::RemoveJob(int Row)
{
    FJobs.erase(FJobs.begin() + Row);
    lvFilesTableView1->DataController()->DeleteRecord(Row);
}

void TfrmMain::bRemoveClick(TObject*)
{
    FinishAdding();
    std::vector<int> rows = SelectedRows();
    if (rows.empty()) {
        Application->DialogService()->MessageBox(LoadResString(MainConsts::SSelectTheVideo), Application->Title(), MB_OK);
        return;
    }
    // Every selected job goes, the last first, so the rows before keep
    // their positions. Tasks exist only from a run's start to its final
    // record, while removing is disabled: no job has a task to remove.
    std::sort(rows.begin(), rows.end(), std::greater<>());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    {
        // The view repaints again also when a removal in between raises.
        const TvlGridViewUpdateLock update(lvFilesTableView1);
        for (int row : rows)
            if (row >= 0 && row < JobCount())
                RemoveJob(row);
        // The list's selection names rows by position: left as it was, it
        // would now name the files that moved up into the removed rows'
        // places, rows the user never chose, and the next removal would
        // take them. Nothing stays chosen but what the user chooses next.
        TvlCustomDataController* dc = lvFilesTableView1->DataController();
        dc->ClearSelection();
        dc->ClearSelectionAnchor();
    }
    const bool any = JobCount() > 0;
    bRemove->SetEnabled(any);
    mnuClear->SetEnabled(any);
    bRemoveAll->SetEnabled(any);
    bStart->SetEnabled(any && bAdd->Enabled());
}

void TfrmMain::mnuClearClick(TObject*)
{
    FinishAdding();
    FFEncoder->ClearTasks();
    FreeJobs();
    TvlCustomDataController* dc = lvFilesTableView1->DataController();
    {
        // The view repaints again also when a change in between raises.
        const TvlGridViewUpdateLock update(lvFilesTableView1);
        for (int row = dc->GetRecordCount() - 1; row >= 0; --row)
            dc->DeleteRecord(row);
    }
    clearRun();
    bAdd->SetEnabled(true);
    bRemove->SetEnabled(false);
    mnuClear->SetEnabled(false);
    bRemoveAll->SetEnabled(false);
    bStart->SetEnabled(false);
    ProgressBar1->SetPosition(0);
}

void TfrmMain::PopupMenu1Popup(TObject*)
{
    mnuAdd->SetEnabled(bAdd->Enabled());
    mnuRemove->SetEnabled(bRemove->Enabled());
    mnuEdit1->SetEnabled(mnuRemove->Enabled());
    mnuOpenFolder->SetEnabled(JobCount() > 0);
    mnuPlay->SetEnabled(jobOutputExists(FirstSelectedRow()));
}
