// From "Convert" to the end of a run: output names, the jobs handed to the
// encoder as tasks, progress per row and in total, every terminate record,
// pause, resume and stop, preview, and opening an output or its folder.
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QStorageInfo>
#include <QUrl>
#include <QWidget>
#include <algorithm>
#include <cerrno>
#include <sys/stat.h>
#include <system_error>

#include "app/mainU.h"
#include "platform/os/Shell.h"
#include "platform/rtl/Format.h"
#include "ui/grid/vlGridTableViewController.h"

namespace {

// Why a folder cannot take the outputs: an optical disc's text, or a
// read-only file system's; empty when it can.
String readOnlyMediumText(const String& Folder)
{
    const QStorageInfo storage(Folder);
    if (!storage.isValid())
        return String();
    const QByteArray type = storage.fileSystemType().toLower();
    if (type == "iso9660" || type == "udf")
        return LoadResString(MainConsts::SOutputFolderReadOnly);
    if (storage.isReadOnly())
        return Format(LoadResString(MainConsts::SOutputFolderNotWritable), {Folder});
    return String();
}

// How long one turn of the event loop hands jobs to the encoder.
constexpr qint64 prepareSliceMs = 4;

// What kept a file from a name, in the words of what the placing does.
String placingFailure(int Error)
{
    const String system = String::fromStdString(std::generic_category().message(Error));
    return Error == EACCES || Error == EROFS || Error == EPERM
               ? Format(LoadResString(MainConsts::SFolderCannotBeWritten), {system})
               : system;
}

String withSeparator(const String& Folder)
{
    return Folder.isEmpty() || Folder.endsWith(u'/') ? Folder : Folder + u'/';
}

}  // namespace

void TfrmMain::btnOutPathClick(TObject*)
{
    String folder = QFileInfo(edtOutPath->Text()).isDir() ? edtOutPath->Text() : String();
    if (!Application->DialogService()->BrowseForFolder(LoadResString(MainConsts::SSelectOutputFolder), folder))
        return;
    if (const String why = readOnlyMediumText(folder); !why.isEmpty()) {
        Application->DialogService()->MessageBox(why, Application->Title(), MB_OK | MB_ICONINFORMATION);
        return;
    }
    edtOutPath->SetText(withSeparator(folder));
}

void TfrmMain::bStartClick(TObject*)
{
    FinishAdding();
    // A failure shown earlier has been seen: the log follows the run.
    followLogAgain();
    if (lvFiles->CanFocus())
        lvFiles->SetFocus();
    FFEncoder->SetPreview(false);
    // Without the libraries, or without the output folder, no job could
    // start: say so once and keep the list as it is.
    if (!LoadLibraries())
        return;
    const String folder = edtOutPath->Text().trimmed();
    if (!folder.isEmpty() && !QDir().mkpath(folder)) {
        ReportFailure(Format(LoadResString(MainConsts::SCannotMakeOutputFolder), {folder}));
        return;
    }
    ProgressBar1->SetRange(0, 0);
    ProgressBar1->SetPosition(0);
    if (JobCount() > 0)
        StartConversion();
}

void TfrmMain::StartConversion()
{
    bAdd->SetEnabled(false);
    bRemove->SetEnabled(false);
    mnuClear->SetEnabled(false);
    bRemoveAll->SetEnabled(false);
    bStart->SetEnabled(false);
    bStop->SetEnabled(chkThreadMode->Checked());
    bPause->SetEnabled(chkThreadMode->Checked());

    // Every input of the run, so that no output can overwrite one.
    QStringList inputs;
    for (const auto& job : FJobs) {
        inputs << job->InputOptions.FileName;
        for (int i = 0; i < job->InputFiles->Count(); ++i)
            inputs << job->InputFiles->Strings(i);
    }
    removeUnfinishedOutputs();
    FPreparation =
        std::make_unique<TRunPreparation>(TRunPreparation{TOutputNamer(OverwriteFiles), std::move(inputs), 0, 0, {}, {}});
    FConverting = true;
    FStopped = false;
    FAllRemoved = false;
    FShownFolders.clear();
    prepareTasks();
}

void TfrmMain::removeUnfinishedOutputs()
{
    // A run killed before its end leaves its outputs' hidden partial files
    // behind; the next run into the folder removes them, and only them.
    const String chosen = edtOutPath->Text().trimmed();
    QStringList folders;
    for (const auto& job : FJobs) {
        const String folder =
            QDir(chosen.isEmpty() ? QFileInfo(job->InputOptions.FileName).absolutePath() : chosen).absolutePath();
        if (!folders.contains(folder))
            folders << folder;
    }
    for (const String& folder : std::as_const(folders)) {
        const TLeftOutputs left = RemoveUnfinishedOutputs(folder);
        const std::pair<const QStringList&, const TResStringRec&> told[] = {{left.Removed, MainConsts::SPartialsRemoved},
                                                                    {left.Unmarked, MainConsts::SUnmarkedPartials},
                                                                    {left.Unprovable, MainConsts::SUnprovablePartials},
                                                                    {left.Replaced, MainConsts::SReplacedLeft}};
        for (const auto& [names, text] : told)
            if (!names.isEmpty())
                AddLog(Format(LoadResString(text), {folder, names.join(QStringLiteral(", "))}));
        for (const TLeftOutputs::TPlacedWhole& whole : left.Placed)
            AddLog(Format(LoadResString(MainConsts::SWholeOutputPlaced), {whole.Hidden, folder, whole.Placed}));
        for (const TLeftOutputs::TKeptWhole& whole : left.Kept)
            AddLog(Format(LoadResString(MainConsts::SWholeOutputKept), {whole.Hidden, folder, placingFailure(whole.Error)}));
        for (const TLeftOutputs::TEmptyAtName& empty : left.Empty)
            AddLog(Format(LoadResString(MainConsts::SEmptyAtOutputName), {empty.Name, empty.Whole}));
        // A job of this window stopped on its way is on the list, which says so.
        QStringList stopped;
        for (const String& name : std::as_const(left.Stopped))
            if (std::none_of(FJobs.begin(), FJobs.end(), [&](const auto& job) {
                    return job->StoppedOutput && QFileInfo(job->OutputFileName) == QFileInfo(folder + u'/' + name);
                }))
                stopped << name;
        if (!stopped.isEmpty())
            AddLog(Format(LoadResString(MainConsts::SStoppedOutputsLeft), {folder, stopped.join(QStringLiteral(", "))}));
    }
}

String TfrmMain::outputMovedText(const TOutFileData& Job, const TOutputMove& Move) const
{
    switch (Move.Kind) {
    case TOutputMoveKind::FolderMoved:
        return Format(LoadResString(MainConsts::SOutputFolderMoved), {Move.Asked, Move.Written});
    case TOutputMoveKind::Unfinished:
        return Format(LoadResString(MainConsts::SUnfinishedOutputBeside), {Move.Asked, Move.Written});
    case TOutputMoveKind::OtherWindows:
        return Format(LoadResString(MainConsts::SOtherWindowsOutput),
                      {Move.Asked, String::number(Move.OtherProcess), Move.Written});
    case TOutputMoveKind::CannotReplace:
        return Format(LoadResString(MainConsts::SOutputNotReplaceable), {Move.Asked, Move.Written});
    case TOutputMoveKind::NameTaken:
        break;
    }
    // What stood at the name when the job was named, still there: no file
    // put there during the conversion.
    const QFileInfo there(Move.Asked);
    if (!Job.LinkBeforeRun.isEmpty() && there.isSymLink() && there.symLinkTarget() == Job.LinkBeforeRun)
        return Format(LoadResString(MainConsts::SOutputNameLinked), {Move.Asked, Job.LinkBeforeRun, Move.Written});
    return Format(LoadResString(MainConsts::SOutputNameTaken), {Move.Asked, Move.Written});
}

void TfrmMain::WMPrepareTasks(TMessage&)
{
    if (FPreparation)
        prepareTasks();
}

void TfrmMain::prepareTasks()
{
    // Each job's task opens its input: a long list is handed over in slices,
    // so the window keeps answering while it is. A slice leaves room within
    // a frame for the paint and the input that wait behind it; on a busy
    // machine the main thread gets a share of a core, and a slice of its
    // work takes several times as long on the clock.
    QElapsedTimer slice;
    slice.start();
    TRunPreparation& p = *FPreparation;
    // No output may take an input's name: the namer knows them all first.
    while (p.NextInput < p.Inputs.size() && !FStopped) {
        if (slice.elapsed() >= prepareSliceMs) {
            PostMessage(Handle(), WM_PREPARE_TASKS, 0, 0);
            return;
        }
        p.Namer.AddInput(p.Inputs[p.NextInput++]);
    }
    // Tasks are numbered as they are added; a job that cannot become a task
    // leaves the list with its reason, so later jobs keep their own tasks.
    while (p.NextRow < JobCount() && !FStopped) {
        if (slice.elapsed() >= prepareSliceMs) {
            PostMessage(Handle(), WM_PREPARE_TASKS, 0, 0);
            return;
        }
        const int row = p.NextRow++;
        TOutFileData* job = Jobs(row);
        // A list converted again after a stop converts what the stop left.
        if (job->State == 2)
            continue;
        const String& input = job->InputOptions.FileName;
        const String chosen = edtOutPath->Text().trimmed();
        const String folder = withSeparator(chosen.isEmpty() ? QFileInfo(input).absolutePath() : chosen);
        // A job stopped on its way wrote part of its output. Converted again
        // under the same name, it replaces that part rather than leaving it
        // beside a numbered whole one; given another profile, TV system or
        // folder since, it gets the name that choice gives, and the part goes.
        // Only a file still as the stopped conversion left it is the job's.
        const String own = job->StoppedOutput && TOutputMark::Of(job->OutputFileName) == job->StoppedOutput
                               ? job->OutputFileName
                               : String();
        // A file that stands where the stop left the job's part, but is no
        // longer that part (the user's own, put there since), is the user's
        // and is kept, with Overwrite Files on as with it off: that setting
        // lets a job write over what stood at its name before it converted
        // there, and this file came after, in place of the job's own. The
        // job is numbered beside it, and the log says why.
        if (job->StoppedOutput && own.isEmpty()) {
            if (QFileInfo::exists(job->OutputFileName))
                job->KeptOutput = job->OutputFileName;
            job->StoppedOutput.reset();
        }
        bool keptInTheWay = false;
        const String output = p.Namer.MakeOutputFileName(folder, input, job->CommandOutput(), job->TvTypeIndex(),
                                                         job->Extension, own, job->KeptOutput, &keptInTheWay);
        if (keptInTheWay)
            AddLog(Format(LoadResString(MainConsts::SStoppedPartReplaced), {job->KeptOutput, output}));
        // The namer gives the kept name only once no file stands there (the
        // user moved theirs away): what the job writes there now is its own.
        if (output == job->KeptOutput)
            job->KeptOutput.clear();
        // A link standing at the name now, so that the end of the run tells
        // it from a file put there meanwhile.
        job->LinkBeforeRun = QFileInfo(output).isSymLink() ? QFileInfo(output).symLinkTarget() : String();
        job->OutputOptions.FileName = output;
        job->OutputFileName = output;
        // Without Overwrite Files no file at the name is ever replaced, not
        // even one put there while the run goes on (the user's, saved at the
        // job's name meanwhile): the job then writes the next free numbered
        // name. Only the part a stopped conversion of the job left there,
        // still as it left it, is replaced. With it, a finished conversion
        // replaces the file at its name, but a stopped one keeps to that
        // rule: an unfinished output never takes the place of a whole file.
        job->OutputOptions.Placement = TOutputPlacement{};
        job->OutputOptions.Placement.Overwrite = OverwriteFiles;
        job->OutputOptions.Placement.NumberedName = [folder, input, command = job->CommandOutput(),
                                                     tv = job->TvTypeIndex(), extension = job->Extension](int n) {
            return TOutputNamer::NumberedOutputFileName(folder, input, command, tv, extension, n);
        };
        if (!own.isEmpty() && QFileInfo(own).canonicalFilePath() == QFileInfo(output).canonicalFilePath())
            job->OutputOptions.Placement.Replaceable = job->StoppedOutput;
        const int task = FFEncoder->AddTask(input, &job->InputOptions);
        if (task < 0) {
            ReportFailure(Format(LoadResString(MainConsts::STaskError), {FFEncoder->LastError(), VarToStr(GridValue(row, 0))}));
            p.Namer.Release(output);
            p.Refused.push_back(job);
            continue;
        }
        if (job->Join) {
            job->OutputOptions.Join = true;
            for (int i = 1; i < job->InputFiles->Count(); ++i)
                if (FFEncoder->AddInput(task, job->InputFiles->Strings(i), &job->InputOptions) < 0)
                    ReportFailure(FFEncoder->LastError());
        }
        if (FFEncoder->SetOutput(task, output, &job->OutputOptions) < 0) {
            ReportFailure(Format(LoadResString(MainConsts::STaskError), {FFEncoder->LastError(), VarToStr(GridValue(row, 0))}));
            FFEncoder->RemoveTask(task);
            p.Namer.Release(output);
            p.Refused.push_back(job);
            continue;
        }
        if (!own.isEmpty() && QFileInfo(own).canonicalFilePath() != QFileInfo(output).canonicalFilePath() &&
            !p.Namer.Reserved(own)) {
            if (QFile::remove(own))
                AddLog(Format(LoadResString(MainConsts::SStoppedPartRemoved), {own, output}));
            job->StoppedOutput.reset();
        }
        p.TaskJobs.push_back(job);
    }
    const std::unique_ptr<TRunPreparation> done = std::move(FPreparation);
    if (FStopped) {
        // Stopped before it began: no task ran, and every row keeps its state.
        FFEncoderTerminate(FFEncoder, TTerminateInfo{});
        return;
    }
    for (TOutFileData* job : done->Refused) {
        const auto at = std::find_if(FJobs.begin(), FJobs.end(), [&](const auto& j) { return j.get() == job; });
        RemoveJob(int(at - FJobs.begin()));
    }
    FTaskRows.clear();
    FTaskRows.reserve(done->TaskJobs.size());
    // The jobs keep their order: one pass finds every task's row.
    size_t next = 0;
    for (int row = 0; row < JobCount() && next < done->TaskJobs.size(); ++row)
        if (Jobs(row) == done->TaskJobs[next]) {
            FTaskRows.push_back(row);
            ++next;
        }
    FFailedRows.clear();

    ComputeTotalDuration();
    if (FFEncoder->TaskCount() == 0) {
        // Nothing could start: end the run as its final record would.
        FFEncoderTerminate(FFEncoder, TTerminateInfo{});
        return;
    }
    FFEncoder->StartTask(chkThreadMode->Checked() ? ThreadCount : 0);
    // Paused while the tasks were being made: the run starts held.
    if (bResume->Visible() && FConverting)
        FFEncoder->Pause();
}

void TfrmMain::ComputeTotalDuration()
{
    const int tasks = FFEncoder->TaskCount();
    FTaskDurations.assign(size_t(tasks), 0);
    FTaskProgress.assign(size_t(tasks), 0);
    FTaskReports.assign(size_t(tasks), TProgressCopy{});
    FTaskPending.assign(size_t(tasks), false);
    FPendingTasks.clear();
    FTaskDone.assign(size_t(tasks), false);
    FTotalSeconds = 0;
    FProgressSeconds = 0;
    for (int t = 0; t < tasks; ++t) {
        // The length the conversion runs, as the row's Total Time shows it
        // (read as the file was added: the task opens its files only as it
        // starts): a clock that starts late or restarts midway does not count.
        const int row = size_t(t) < FTaskRows.size() ? FTaskRows[size_t(t)] : -1;
        const int64_t duration = row >= 0 ? std::max<int64_t>(Jobs(row)->Duration, 0) : 0;
        FTaskDurations[size_t(t)] = duration;
        FTotalSeconds += int(duration / 1000000);
    }
    ProgressBar1->SetRange(0, FTotalSeconds);
    ProgressBar1->SetPosition(0);
}

void TfrmMain::clearRun()
{
    FTaskRows.clear();
    FTaskDurations.clear();
    FTaskProgress.clear();
    FTaskReports.clear();
    FTaskPending.clear();
    FPendingTasks.clear();
    FTaskDone.clear();
    FFailedRows.clear();
    FProgressSeconds = 0;
}

// The total bar's sum follows each task's change, so that a report or a
// task's end costs the same in a list of ten jobs as in one of ten thousand.
void TfrmMain::setTaskProgress(size_t Task, int64_t Reached)
{
    const auto seconds = [this, Task](int64_t At) {
        return std::clamp<int64_t>(At, 0, FTaskDurations[Task]) / 1000000;
    };
    FProgressSeconds += seconds(Reached) - seconds(FTaskProgress[Task]);
    FTaskProgress[Task] = Reached;
}

void TfrmMain::updateTotalBar()
{
    ProgressBar1->SetPosition(int(std::clamp<int64_t>(FProgressSeconds, 0, FTotalSeconds)));
}

void TfrmMain::FFEncoderProgress(TObject*, PProgressInfo AProgressInfo)
{
    const TProgressInfo& p = *AProgressInfo;
    FProgressCopy = TProgressCopy{p.TaskIndex,        p.FrameNumber, p.FPS,          p.CurrentDuration,
                                  p.CurrentSize,      p.Quality,     p.BitRate,      p.TotalDuration};
    // Each task keeps its own newest report, so two tasks reporting before
    // the grid is painted do not hide each other.
    if (p.TaskIndex >= 0 && p.TaskIndex < int(FTaskReports.size())) {
        FTaskReports[size_t(p.TaskIndex)] = FProgressCopy;
        if (!FTaskPending[size_t(p.TaskIndex)])
            FPendingTasks.push_back(p.TaskIndex);
        FTaskPending[size_t(p.TaskIndex)] = true;
    }
    if (!FProgressPosted) {
        FProgressPosted = true;
        PostMessage(Handle(), WM_CONVERT_PROGRESS, 0, 0);
    }
}

void TfrmMain::showReport(int Task)
{
    const size_t t = size_t(Task);
    FTaskPending[t] = false;
    const TProgressCopy& r = FTaskReports[t];
    const int row = RowOfTask(Task);
    if (row < 0 || r.TotalDuration == 0)
        return;
    // A join's row shows the length of its first input: the whole join's
    // is known once its task has opened every input, and its reports bring it.
    if (Jobs(row)->Join && r.TotalDuration > FTaskDurations[t]) {
        FTotalSeconds += int(r.TotalDuration / 1000000) - int(FTaskDurations[t] / 1000000);
        FTaskDurations[t] = r.TotalDuration;
        ProgressBar1->SetRange(0, FTotalSeconds);
    }
    setTaskProgress(t, r.CurrentDuration);
    // An unknown total shows no percentage rather than a negative one.
    const int64_t percent =
        r.TotalDuration > 0 ? std::clamp<int64_t>(r.CurrentDuration * 100 / r.TotalDuration, 0, 100) : 0;
    SetGridValue(row, 7, Variant(int(percent)));
    // A held run converts nothing: a report sent before the pause shows no speed.
    if (r.FPS > 0 && !bResume->Visible())
        SetGridValue(row, 6, Variant(String::number(r.FPS)));
    SetGridValue(row, 4, Variant(FormatSeconds(r.CurrentDuration / 1000000)));
    SetGridValue(row, 5, Variant(FormatFileSize(r.CurrentSize)));
    SetGridValue(row, 9, Variant(QStringLiteral("1")));
    if (Jobs(row)->State == 0)
        Jobs(row)->State = 1;
}

void TfrmMain::WMConvertProgress(TMessage&)
{
    FProgressPosted = false;
    // A report posted before the final record must not undo what it showed.
    if (!FConverting)
        return;
    // Only the tasks that reported since: the others show what they did.
    std::vector<int> pending;
    pending.swap(FPendingTasks);
    for (const int t : pending)
        if (size_t(t) < FTaskPending.size() && FTaskPending[size_t(t)] && !FTaskDone[size_t(t)]) {
            // One update a row, not one for all of them: the list takes the
            // changes of one row as that row's, drawn again only where it is
            // in sight, but those of several rows at once as a change of
            // anything, laid out and drawn whole (a run of short files
            // redrew the whole list a dozen times a second for rows out of
            // sight). The view repaints again also when a change raises.
            const TvlGridViewUpdateLock update(lvFilesTableView1);
            showReport(t);
        }
    updateTotalBar();
}

void TfrmMain::FFEncoderTerminate(TObject*, const TTerminateInfo& ATerminateInfo)
{
    FTerminateIndex = ATerminateInfo.TaskIndex;
    FTerminateFinished = ATerminateInfo.Finished && !ATerminateInfo.Failed;
    FTerminateInputEndedAt = ATerminateInfo.InputEndedAt;
    FTerminateInputStatedLength = ATerminateInfo.InputStatedLength;
    FTerminatePlaced = ATerminateInfo.PlacedOutput;
    const int task = ATerminateInfo.TaskIndex;
    if (task >= 0) {
        const int row = RowOfTask(task);
        // A file that took the job's name during the run was kept: the job
        // is known by the name it wrote from now on.
        for (const TOutputMove& move : ATerminateInfo.OutputsMoved)
            if (row >= 0 && move.Asked == Jobs(row)->OutputFileName) {
                Jobs(row)->OutputFileName = move.Written;
                AddLog(outputMovedText(*Jobs(row), move));
            }
        if (ATerminateInfo.Failed) {
            ReportFailure(Format(LoadResString(MainConsts::STaskError),
                          {ATerminateInfo.ErrorMessage, row >= 0 ? VarToStr(GridValue(row, 0)) : String()}));
            if (row >= 0)
                FFailedRows.push_back(row);
            if (task < int(FTaskDone.size())) {
                FTaskDone[size_t(task)] = true;
                // The job leaves the list: the total counts what the others convert.
                setTaskProgress(size_t(task), 0);
                FTotalSeconds -= int(FTaskDurations[size_t(task)] / 1000000);
                FTaskDurations[size_t(task)] = 0;
                ProgressBar1->SetRange(0, FTotalSeconds);
                updateTotalBar();
            }
        } else {
            TMessage m{WM_TASK_FINISHED, 0, 0, 0};
            WMTaskFinished(m);
            // Only what the job wrote, as Play Output Video opens it: a job
            // the stop caught before it began wrote nothing, and the file at
            // its name is not its own.
            if (row >= 0 && jobOutputExists(row)) {
                const String output = Jobs(row)->OutputFileName;
                if (PlayVideoAfter)
                    OpenOutputFile(output);
                // A run into one folder shows it once, not once per job.
                const String folder = QFileInfo(output).absolutePath();
                if (OpenOutputFolder && QFileInfo(output).isFile() && !FShownFolders.contains(folder)) {
                    FShownFolders.insert(folder);
                    SelectInExplorer(folder, output);
                }
            } else if (row >= 0 && (PlayVideoAfter || OpenOutputFolder) && Jobs(row)->WrittenOutput) {
                // What the job wrote cannot be looked at where it is: the log
                // says why nothing opens.
                struct stat st {};
                const String output = Jobs(row)->OutputFileName;
                const int error = ::lstat(Utf8FileName(output).constData(), &st) != 0 ? errno : 0;
                if (error != 0 && error != ENOENT)
                    AddLog(Format(LoadResString(MainConsts::SCannotOpen),
                                  {output, Format(LoadResString(MainConsts::SFolderCannotBeSearched),
                                                  {String::fromStdString(std::generic_category().message(error))})}));
            }
        }
        return;
    }

    // The final record: the failed jobs leave the list now that no record
    // refers to a row any more.
    FFEncoder->ClearTasks();
    std::sort(FFailedRows.begin(), FFailedRows.end(), std::greater<>());
    FFailedRows.erase(std::unique(FFailedRows.begin(), FFailedRows.end()), FFailedRows.end());
    for (int row : FFailedRows)
        RemoveJob(row);
    // After a stop the total shows what was converted.
    if (!FStopped)
        ProgressBar1->SetPosition(ProgressBar1->Max());
    clearRun();
    FAllRemoved = JobCount() == 0;
    bAdd->SetEnabled(false);
    bRemove->SetEnabled(false);
    mnuClear->SetEnabled(true);
    bRemoveAll->SetEnabled(true);
    // The jobs a stop left unconverted can still be converted: Convert
    // converts them, and only them.
    bStart->SetEnabled(std::any_of(FJobs.begin(), FJobs.end(), [](const auto& job) { return job->State != 2; }));
    bStop->SetEnabled(false);
    bPause->SetEnabled(false);
    bPause->SetVisible(true);
    bResume->SetVisible(false);
    FConverting = false;
    if (FAllRemoved && FFEncoder->TaskCount() == 0)
        mnuClearClick(this);
}

void TfrmMain::WMTaskFinished(TMessage&)
{
    const int task = int(FTerminateIndex);
    const int row = RowOfTask(task);
    if (row < 0)
        return;
    const size_t t = size_t(task);
    String shortInput, stopped;
    {
        // The view repaints again also when a change in between raises.
        const TvlGridViewUpdateLock update(lvFilesTableView1);
        // The task's last report may still wait for its message: show it first.
        if (t < FTaskPending.size() && FTaskPending[t])
            showReport(task);
        if (t < FTaskDone.size()) {
            FTaskDone[t] = true;
            // A task that ran to its end counts its whole duration, once.
            if (FTerminateFinished)
                setTaskProgress(t, FTaskDurations[t]);
        }
        // A task that ended before a stop reached it is converted all the same.
        // One that did not keeps the percentage it reached and its status:
        // started, or waiting when it never started; it shows no speed.
        if (FTerminateFinished) {
            // An input the engine found cut (its reading broke off, or less
            // was there than its header states) converts to its end: the
            // row keeps the time converted and its share of what the header
            // states, not a full bar, however little is missing.
            const TProgressCopy& last = t < FTaskReports.size() ? FTaskReports[t] : TProgressCopy{};
            const int64_t endedAt = FTerminateInputEndedAt, stated = FTerminateInputStatedLength;
            const bool cut = endedAt >= 0;
            const int64_t reached = cut && stated > 0 ? std::clamp<int64_t>(endedAt * 100 / stated, 0, 99) : 100;
            SetGridValue(row, 7, Variant(int(reached)));
            if (last.TotalDuration > 0)
                SetGridValue(row, 4, Variant(FormatSeconds(last.CurrentDuration / 1000000)));
            // Such an output is all there was to convert, but not what the
            // file promised: the row says so, and the log says why.
            SetGridValue(row, 9, cut ? Variant(3) : Variant(2));
            Jobs(row)->State = 2;
            Jobs(row)->StoppedOutput.reset();
            Jobs(row)->WrittenOutput = FTerminatePlaced;
            const String name = VarToStr(GridValue(row, 0)).trimmed();
            if (cut && stated > 0)
                shortInput = Format(LoadResString(MainConsts::SInputEndedEarly),
                                    {name, FormatSeconds(endedAt / 1000000), FormatSeconds(stated / 1000000)});
            else if (cut)
                shortInput = Format(LoadResString(MainConsts::SInputCutShort), {name, FormatSeconds(endedAt / 1000000)});
        } else {
            SetGridValue(row, 6, Variant(String()));
            TOutFileData* job = Jobs(row);
            // What the stop left is known by its mark, so that the next run
            // replaces or removes that file and no other. Only what this
            // job's own conversion wrote is its part: the engine took its
            // mark as it put it in place, so a file saved at the name an
            // instant later is not taken for it, and a job the stop caught
            // before its conversion began placed nothing (the file at its
            // name is not the job's however it changed during the run). A
            // part an earlier stop left stays the job's while it is as it
            // was left.
            const std::optional<TOutputMark> now = TOutputMark::Of(job->OutputFileName);
            if (FTerminatePlaced)
                job->StoppedOutput = FTerminatePlaced;
            else if (job->StoppedOutput != now)
                job->StoppedOutput.reset();
            job->WrittenOutput = job->StoppedOutput;
            // A job stopped on its way neither converts nor waits, nor is it
            // done: its row and the log say it was stopped, and where.
            if (job->State == 1) {
                SetGridValue(row, 9, Variant(StatusStopped));
                stopped = Format(LoadResString(MainConsts::SJobStopped),
                                 {QFileInfo(job->InputOptions.FileName).fileName(), VarToStr(GridValue(row, 7))});
            }
        }
    }
    if (!shortInput.isEmpty())
        ReportFailure(shortInput);
    if (!stopped.isEmpty())
        AddLog(stopped);
    updateTotalBar();
}

void TfrmMain::bPauseClick(TObject*)
{
    if (!bStop->Enabled())
        return;
    bPause->SetVisible(false);
    bResume->SetVisible(true);
    FFEncoder->Pause();
    // A held task converts nothing: its row shows no speed until it goes on.
    const TvlGridViewUpdateLock update(lvFilesTableView1);
    for (size_t t = 0; t < FTaskDone.size(); ++t)
        if (const int row = RowOfTask(int(t)); row >= 0 && !FTaskDone[t])
            SetGridValue(row, 6, Variant(String()));
}

void TfrmMain::bResumeClick(TObject*)
{
    bPause->SetVisible(true);
    bResume->SetVisible(false);
    FFEncoder->Resume();
}

void TfrmMain::bStopClick(TObject*)
{
    FStopped = true;
    bStop->SetEnabled(false);
    bResume->SetVisible(false);
    bPause->SetVisible(true);
    bPause->SetEnabled(false);
    FFEncoder->Stop(true);
}

void TfrmMain::chkPreviewClick(TObject*)
{
    FFEncoder->SetPreview(chkPreview->Checked());
}

std::vector<TKeepClear> TfrmMain::PreviewKeepClear() const
{
    if (!Showing())
        return {};
    const auto onScreen = [](const TControl* Control) {
        if (Control == nullptr || !Control->Visible())
            return TRect();
        const TPoint at = Control->ClientToScreen(TPoint{0, 0});
        return Bounds(at.X, at.Y, Control->Width(), Control->Height());
    };
    const auto unite = [](std::initializer_list<TRect> Parts) {
        TRect all;
        for (const TRect& r : Parts)
            UnionRect(all, all, r);
        return all;
    };
    // The window with the window manager's frame around it.
    const QRect f = const_cast<TfrmMain*>(this)->Widget()->frameGeometry();
    const TRect window = Rect(f.left(), f.top(), f.right() + 1, f.bottom() + 1);
    // What a run is watched by: the list with its progress and the total
    // bar (and the log, when shown).
    const TRect list = unite({onScreen(lvFiles), onScreen(ProgressBar1), onScreen(KitCaptionPanel1)});
    const TRect tools = onScreen(ToolBar1);
    const TRect upper = unite({Rect(window.Left, window.Top, window.Right, window.Top + 1), list, tools});
    // Every control a run leaves the user, each where it stands: the list,
    // the tool bar's buttons that stay enabled (Stop, Pause or Resume,
    // Preview, Help & Settings, Exit) and the output folder with its "..."
    // (chosen during a run for the next one). A preview over one of them
    // takes the user's click: on its close button, it closes instead.
    std::vector<TRect> controls{list, onScreen(edtOutPath), onScreen(btnOutPath)};
    for (int i = 0; i < ToolBar1->ControlCount(); ++i)
        if (const TControl* button = ToolBar1->Controls(i); button->Enabled())
            controls.push_back(onScreen(button));
    // The caption with the window's own buttons, above the client area.
    const TRect caption = Rect(window.Left, window.Top, window.Right, ClientToScreen(TPoint{0, 0}).Y);
    // The caption's buttons: a preview over them would take the user's
    // minimise, maximise and close away. Where the skin draws the caption
    // it names their places; under a window manager's own caption, its
    // whole band is kept.
    std::vector<TRect> buttons;
    if (const_cast<TfrmMain*>(this)->Perform(CM_CAPTIONBUTTONS, 0, LPARAM(&buttons)) != 0) {
        const QPoint origin = const_cast<TfrmMain*>(this)->Widget()->mapToGlobal(QPoint(0, 0));
        for (TRect& b : buttons)
            OffsetRect(b, origin.x(), origin.y());
    } else {
        const QRect g = const_cast<TfrmMain*>(this)->Widget()->geometry();
        if (g.top() > f.top())
            buttons.push_back(Rect(window.Left, window.Top, window.Right, g.top()));
    }
    const auto with = [](std::vector<TRect> Set, const std::vector<TRect>& More) {
        Set.insert(Set.end(), More.begin(), More.end());
        return Set;
    };
    // Beside the window; below its list, over the status bar; then over the
    // header and the tool bar's free part and disabled buttons, the caption
    // kept, then its text and the header given up too; then, with no room
    // for a useful size, smaller. Only a screen with no room for even that
    // gives up all but the list, Stop and Pause (or Resume) and the
    // caption's buttons.
    return {{{window}},
            {{Rect(window.Left, window.Top, window.Right, upper.Bottom), onScreen(edtOutPath), onScreen(btnOutPath)}},
            {with(controls, {caption})},
            {with(controls, buttons)},
            {with(controls, buttons), true},
            {with({onScreen(lvFiles), onScreen(bStop), onScreen(bPause), onScreen(bResume)}, buttons)}};
}

void TfrmMain::bPreviewClick(TObject*)
{
    chkPreview->SetChecked(!chkPreview->Checked());
    chkPreviewClick(chkPreview);
    FFEncoder->SetPreview(true);
}

String CannotOpenText(const String& Target, TShellOpenResult Result, int ExitStatus)
{
    String why;
    switch (Result) {
    case sorOpened: return String();
    case sorNothingThere: why = LoadResString(MainConsts::SNothingThere); break;
    case sorNoOpener: why = LoadResString(MainConsts::SNoOpener); break;
    case sorOpenerFailed: why = Format(LoadResString(MainConsts::SOpenerFailed), {ExitStatus}); break;
    }
    return Format(LoadResString(MainConsts::SCannotOpen), {Target, why});
}

bool TfrmMain::OpenOnDesktop(const String& Target, bool ShowInFolder)
{
    const auto report = [this, Target](TShellOpenResult Result, int ExitStatus) {
        const String text = CannotOpenText(Target, Result, ExitStatus);
        ReportFailure(text);
        if (!ErrorMessagesHidden())
            Application->DialogService()->MessageBox(text, Application->Title(), MB_OK | MB_ICONWARNING);
    };
    // An address names its scheme ("https:", "mailto:"); anything else is a
    // file or folder here.
    const QUrl url(Target);
    const bool address = url.isValid() && url.scheme().size() > 1;
    if (!address && !QFileInfo::exists(Target)) {
        report(sorNothingThere, 0);
        return false;
    }
    // The outcome is known at once (no opener program) or when the opener
    // ends; the report comes then, while this window lives.
    struct TOutcome {
        bool Returned = false;
        bool FailedAtOnce = false;
    };
    const auto outcome = std::make_shared<TOutcome>();
    const TShellOpenDone done = [report, outcome](TShellOpenResult Result, int ExitStatus) {
        if (Result == sorOpened)
            return;
        outcome->FailedAtOnce = !outcome->Returned;
        report(Result, ExitStatus);
    };
    if (ShowInFolder)
        ShellShowInFolderAsync(Target, FOpenerContext.get(), done);
    else
        ShellOpenAsync(Target, FOpenerContext.get(), done);
    outcome->Returned = true;
    return !outcome->FailedAtOnce;
}

void TfrmMain::OpenOutputFile(const String& FileName)
{
    if (QFileInfo(FileName).isFile())
        OpenOnDesktop(FileName);
}

void TfrmMain::SelectInExplorer(const String& Folder, const String& FileName)
{
    if (QFileInfo(FileName).isFile() && QFileInfo(Folder).isDir())
        OpenOnDesktop(FileName, true);
}

void TfrmMain::mnuPlayClick(TObject*)
{
    const int row = FirstSelectedRow();
    if (jobOutputExists(row))
        OpenOutputFile(Jobs(row)->OutputFileName);
}

void TfrmMain::mnuOpenFolderClick(TObject*)
{
    const int row = FirstSelectedRow();
    if (row < 0 || row >= JobCount()) {
        Application->DialogService()->MessageBox(LoadResString(MainConsts::SSelectTheVideo), Application->Title(), MB_OK);
        return;
    }
    const String folder = QFileInfo(Jobs(row)->OutputFileName).absolutePath();
    if (!Jobs(row)->OutputFileName.isEmpty() && QFileInfo(folder).isDir())
        OpenOnDesktop(folder);
}
