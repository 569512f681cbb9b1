/*
 * Runs the output options dialog and turns its choices into the input and output records of a
 * conversion job. FValues is the central record: a handler reads the controls into it, lets a free
 * profile function change it and writes it back, while FWriting keeps handlers set off by that
 * writing from reading half-written controls. Drawing the preview depends on the same record, so a
 * write ends in a redraw. The free functions and TSelectionOptions build the same kind of records
 * for lists of files without touching the dialog. The controls must exist before FormCreate runs,
 * and the profiles must be loaded before its first frame is drawn.
 */
#include "app/OptionsU.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <bit>

#include "app/filters_u.h"
#include "platform/graphics/SysMetrics.h"

namespace {

// The group and profile the dialog falls back to outside edit mode. Both are lookup keys into the
// profile document, so a change here must match the entries there.
const String MpegGroup = QStringLiteral("mpeg_v");
const String DefaultProfile = QStringLiteral("MPEG-I Movie (*.mpg)");
// The window height under the classic dialog frame: the client height it
// leaves is kept whatever frame the dialog wears here.
constexpr int CollapsedHeight = 318;
// Unfolded, the dialog ends this far below the advanced group.
constexpr int AdvancedMargin = 8;

// What the classic dialog frame (caption and two fixed borders, from the
// classic metrics table) takes of a window's height.
int classicDialogFrameHeight()
{
    // The border counts twice, once above and once below the client area.
    return GetSystemMetrics(SM_CYCAPTION) + 2 * GetSystemMetrics(SM_CYFIXEDFRAME);
}

// Creates a control, names it and places it in its parent. The unique_ptr holds it during the
// set-up, so a throwing setter does not leak it; after release() the owner passed to the
// constructor is responsible for it.
template <class T>
T* make(TComponent* owner, TWinControl* parent, const char* name, int l, int t, int w, int h)
{
    auto c = std::make_unique<T>(owner);
    c->SetName(String::fromLatin1(name));
    c->SetParent(parent);
    c->SetBounds(l, t, w, h);
    return c.release();  // owned by the form as its component
}

TLabel* makeLabel(TComponent* owner, TWinControl* parent, const char* name, int l, int t, const char* caption)
{
    TLabel* label = make<TLabel>(owner, parent, name, l, t, 120, 13);
    label->SetCaption(String::fromLatin1(caption));
    return label;
}

TGroupBox* makeGroup(TComponent* owner, TWinControl* parent, const char* name, int l, int t, int w, int h,
                     const char* caption)
{
    TGroupBox* group = make<TGroupBox>(owner, parent, name, l, t, w, h);
    group->SetCaption(String::fromLatin1(caption));
    return group;
}

// The text is selected as an item when it is one; otherwise the box shows
// it as its text with no item selected ("N/A", or a rate a preset names).
void setComboText(TComboBox* box, const String& text)
{
    // The comparison is exact, and the first of several equal items wins.
    for (int i = 0; i < box->Items()->Count(); ++i)
        if (box->Items()->Strings(i) == text) {
            box->SetItemIndex(i);
            return;
        }
    box->SetItemIndex(-1);
    box->SetText(text);
}

// Replaces the list only when it differs from the wanted one. An unchanged list is neither cleared
// nor refilled, so the box does not lose its selection for nothing.
void setItems(TStrings* strings, const QStringList& items)
{
    QStringList current;
    for (int i = 0; i < strings->Count(); ++i)
        current << strings->Strings(i);
    if (current == items)
        return;
    strings->BeginUpdate();
    strings->Clear();
    for (const String& item : items)
        strings->Add(item);
    strings->EndUpdate();
}

void writeCombo(TComboBox* box, const TComboBoxValues& values)
{
    // The items go first because setComboText looks the text up among them; against the old list
    // it could select the wrong row or none.
    setItems(box->Items(), values.Items);
    setComboText(box, values.Text);
    box->SetEnabled(values.Enabled);
    box->SetVisible(values.Visible);
}

void writeTrackBar(TTrackBar* bar, const TTrackBarValues& values)
{
    // The range is set before the position, so that the position is judged by the new limits and
    // not by those of the profile shown before.
    bar->SetMin(values.Min);
    bar->SetMax(values.Max);
    bar->SetPosition(values.Position);
    bar->SetEnabled(values.Enabled);
    bar->SetVisible(values.Visible);
}

void writeRadioGroup(TRadioGroup* group, const TRadioGroupValues& values)
{
    // The index refers to the new entries, so they have to be in place before it is set.
    setItems(group->Items(), values.Items);
    group->SetItemIndex(values.ItemIndex);
    group->SetEnabled(values.Enabled);
    group->SetVisible(values.Visible);
}

// A radio group as tall as its entries, at the row pitch its design height
// gives a full set of them: with fewer (a disc's aspect has no "Auto") the
// entries stay together instead of spreading over the empty rows.
class TFittingRadioGroup : public TRadioGroup {
public:
    using TRadioGroup::TRadioGroup;
    // Call it after the entries have changed, since the height follows their count. An empty group
    // still gets one row, and more entries than DesignRows get the design height.
    void FitRows(int DesignHeight, int DesignRows)
    {
        TRect inner = Rect(0, 0, Width(), DesignHeight);
        // Shrinks the rectangle in place to the area inside the frame and caption; what is left is
        // shared out among the rows.
        AdjustClientRect(inner);
        const int rows = std::clamp(Items()->Count(), 1, DesignRows);
        const int pitch = inner.Height() / DesignRows;
        // The frame and caption keep their height and only the rows change. With a design height
        // of 80, an inner height of 60 and 3 design rows the pitch is 20, so two entries give 80 -
        // 60 + 40 = 60. A full set takes the design height directly, because the rounded-down
        // pitch could lose a pixel or two.
        SetHeight(rows == DesignRows ? DesignHeight : DesignHeight - inner.Height() + rows * pitch);
    }
};

// Also the height createControls gives the group. Placed at 140 it ends at 220, above the buttons
// at 250.
constexpr int AspectGroupHeight = 80;  // "Auto", "4:3" and "16:9"
constexpr int AspectGroupRows = 3;

}  // namespace

// Copies what the job builders need to know of the decoder's file. With nothing loaded the result
// is a default record; a file without video fills in just the name and the forced format, leaving
// the size and rates at their defaults.
TSourceStreamInfo SourceStreamInfoOf(TFFDecoder& Decoder)
{
    TSourceStreamInfo source;
    if (!Decoder.Loaded())
        return source;
    source.FileName = Decoder.GetFileName();
    source.ForcedFormat = Decoder.ForcedFormat();
    if (Decoder.VideoStreamCount() > 0) {
        TVideoStreamInfo video;
        Decoder.GetVideoStreamInfo(video);
        source.FirstVideoStream = Decoder.FirstVideoStream();
        source.Width = video.Width;
        source.Height = video.Height;
        source.FrameRateNum = video.FrameRateNum;
        source.FrameRateDen = video.FrameRateDen;
        source.NominalRateNum = video.NominalRateNum;
        source.NominalRateDen = video.NominalRateDen;
        source.DisplayAspect = video.DisplayAspectRatio;
    }
    return source;
}

// Builds the complete job for one source from the user's choices. Chosen itself is not changed, so
// the same choices can be applied to the next file.
TFileJobOptions JobOptionsForSource(const TOptionValues& Chosen, const TXMLRootType& ProfileRoot,
                                    const TSourceStreamInfo& Source, const TBuildEnvironment& Environment)
{
    TFileJobOptions job;
    job.FileName = Source.FileName;
    job.Loaded = true;
    job.Values = Chosen;
    // The source's own size and shape replace those in the choices, which may come from another
    // file. This must come before BuildOutputOptions, which is given these values.
    job.Values.SourceWidth = Source.Width;
    job.Values.SourceHeight = Source.Height;
    job.Values.SourceDisplayAspect = Source.DisplayAspect;
    // Rebuilding the input record also switches the filters off; the
    // batch keeps the user's, so that happens on a copy.
    TOptionValues scratch = Chosen;
    job.InputOptions = ResetInputOptions(scratch, Source);
    job.OutputOptions = BuildOutputOptions(job.Values, ProfileRoot, Source, Environment);
    // The target size is a result of the build, so it is copied back to keep the job's values in
    // step with its output options.
    job.Values.TargetWidth = job.OutputOptions.TargetWidth;
    job.Values.TargetHeight = job.OutputOptions.TargetHeight;
    return job;
}

TSelectionOptions::TSelectionOptions(const TOptionValues& Chosen, const TXMLRootType& ProfileRoot,
                                     const TBuildEnvironment& Environment)
    : FChosen(Chosen), FProfileRoot(ProfileRoot), FEnvironment(Environment)
{
}

// The key under which builds are shared. The file name is left out on purpose, as For puts it in
// afterwards; a source property that comes to influence the build must be added here, or files
// that differ in it would share a wrong result.
TSelectionOptions::TKind TSelectionOptions::kindOf(const TSourceStreamInfo& Source)
{
    // The shape by its bits: equal shapes share a build, and an unknown
    // one (not a number) is still one kind.
    return {Source.ForcedFormat,    Source.FirstVideoStream, Source.Width,
            Source.Height,          Source.FrameRateNum,     Source.FrameRateDen,
            Source.NominalRateNum,  Source.NominalRateDen,   std::bit_cast<uint64_t>(Source.DisplayAspect)};
}

// Returns the job for a source, building it on the first request for its kind and copying it after
// that. Ten clips of one size, shape, rate, stream and forced format cost one build.
TFileJobOptions TSelectionOptions::For(const TSourceStreamInfo& Source)
{
    const TKind kind = kindOf(Source);
    auto at = FBuilt.find(kind);
    if (at == FBuilt.end())
        at = FBuilt.emplace(kind, JobOptionsForSource(FChosen, FProfileRoot, Source, FEnvironment)).first;
    // A copy, so that the names set below do not end up in the stored build. The name occurs twice
    // in a job, and both places must be replaced or the job would read the file that was built
    // first.
    TFileJobOptions job = at->second;
    job.FileName = Source.FileName;
    job.InputOptions.FileName = Source.FileName;
    return job;
}

// Loads the files one after another into the given decoder and returns one job per entry, in the
// list's order, duplicates included. A file that fails to load still gets its job, carrying the
// error text, so the results line up with Files.
std::vector<TFileJobOptions> BatchJobOptions(const TOptionValues& Chosen, const TXMLRootType& ProfileRoot,
                                             TFFDecoder& Decoder, const QStringList& Files,
                                             const TBuildEnvironment& Environment)
{
    std::vector<TFileJobOptions> jobs;
    for (const String& file : Files) {
        if (!Decoder.LoadFile(file)) {
            TFileJobOptions failed;
            failed.FileName = file;
            // Read at once, before the next LoadFile can replace the message.
            failed.LoadError = Decoder.LastError();
            jobs.push_back(std::move(failed));
            continue;
        }
        jobs.push_back(JobOptionsForSource(Chosen, ProfileRoot, SourceStreamInfoOf(Decoder), Environment));
        // The job holds its own copy of the stream data by now, so the decoder can let go of the
        // file before the next one.
        Decoder.CloseFile();
    }
    return jobs;
}

// ADecoder may be null: the source record is then empty and the preview stays disabled. The order
// matters, as FormCreate fills and draws on controls that the two create functions make.
TfrmOption::TfrmOption(TComponent* AOwner, TFFDecoder* ADecoder) : TForm(AOwner), FDecoder(ADecoder)
{
    FEnvironment = SystemBuildEnvironment();
    createControls();
    createPreviewControls();
    OnShow = TNotifyEvent(this, &TfrmOption::FormShow);
    OnHide = TNotifyEvent(this, &TfrmOption::FormHide);
    OnClose = TCloseEvent(this, &TfrmOption::FormClose);
    FormCreate();
}

TfrmOption::~TfrmOption()
{
    // The handlers must not run while the controls go away.
    OnShow = nullptr;
    OnHide = nullptr;
    OnClose = nullptr;
    trcPreview->OnChange = nullptr;
}

// Builds the fixed part of the dialog in the classic pixel layout. The handlers are connected at
// the end, so setting the starting values here does not run them while other controls are still
// missing.
void TfrmOption::createControls()
{
    SetName(QStringLiteral("frmOption"));
    SetCaption(QStringLiteral("Output Options"));
    SetBorderStyle(bsDialog);
    SetClientWidth(730);
    SetClientHeight(517);
    SetPosition(poMainFormCenter);
    Font()->SetName(QStringLiteral("Tahoma"));
    Font()->SetSize(8);

    lblFormats = makeLabel(this, this, "lblFormats", 8, 8, "Output Format");
    cmbFormats = make<TComboBox>(this, this, "cmbFormats", 8, 24, 465, 21);
    lblQuality = makeLabel(this, this, "lblQuality", 8, 52, "Output Quality");
    cmbQuality = make<TComboBox>(this, this, "cmbQuality", 8, 68, 465, 21);
    lblFrameSize = makeLabel(this, this, "lblFrameSize", 8, 96, "Video Size");
    cmbFrameSize = make<TComboBox>(this, this, "cmbFrameSize", 8, 112, 150, 21);
    lblFrameRate = makeLabel(this, this, "lblFrameRate", 165, 96, "Frame Rate");
    cmbFrameRate = make<TComboBox>(this, this, "cmbFrameRate", 165, 112, 150, 21);
    lblVideoCodec = makeLabel(this, this, "lblVideoCodec", 322, 96, "Video Codec");
    cmbVideoCodec = make<TComboBox>(this, this, "cmbVideoCodec", 322, 112, 151, 21);
    lblAudioCodec = makeLabel(this, this, "lblAudioCodec", 8, 140, "Audio Codec");
    cmbAudioCodec = make<TComboBox>(this, this, "cmbAudioCodec", 8, 156, 150, 21);
    // Must remain a TFittingRadioGroup, because writeControls casts it to that type without a
    // check.
    grpAspectRatio = make<TFittingRadioGroup>(this, this, "grpAspectRatio", 165, 140, 150, AspectGroupHeight);
    grpAspectRatio->SetCaption(QStringLiteral("Aspect Ratio"));
    grpNorm = make<TRadioGroup>(this, this, "grpNorm", 322, 140, 151, 45);
    grpNorm->SetCaption(QStringLiteral("TV Type"));
    grpNorm->SetColumns(3);
    grpNorm->Items()->Add(QStringLiteral("PAL"));
    grpNorm->Items()->Add(QStringLiteral("NTSC"));
    grpNorm->SetItemIndex(0);
    grpNorm->SetVisible(false);

    btnAdv = make<TButton>(this, this, "btnAdv", 8, 250, 90, 25);
    btnAdv->SetCaption(QStringLiteral("Advanced..."));
    btnOk = make<TButton>(this, this, "btnOk", 318, 250, 75, 25);
    btnOk->SetCaption(QStringLiteral("OK"));
    btnOk->SetModalResult(mrOk);
    btnOk->SetDefault(true);
    btnCancel = make<TButton>(this, this, "btnCancel", 398, 250, 75, 25);
    btnCancel->SetCaption(QStringLiteral("Cancel"));
    btnCancel->SetModalResult(mrCancel);
    btnCancel->SetCancel(true);

    ToolBar1 = make<TToolBar>(this, this, "ToolBar1", 0, 0, 730, 29);
    ToolBar1->SetVisible(false);
    bMpeg = make<TToolButton>(this, ToolBar1, "bMpeg", 0, 2, 23, 22);
    bMpeg->SetStyle(tbsCheck);
    // ButtonChoice recognises the MPEG button by this tag.
    bMpeg->SetTag(0);

    // As tall as its groups need: nothing but the dialog's margin under them.
    GroupBox2 = makeGroup(this, this, "GroupBox2", 8, 290, 715, 174, " Advanced Options ");
    grpVolume = makeGroup(this, GroupBox2, "grpVolume", 8, 18, 170, 95, "Audio Volume");
    chkAudioVolume = make<TCheckBox>(this, grpVolume, "chkAudioVolume", 8, 18, 150, 17);
    chkAudioVolume->SetCaption(QStringLiteral("Adjust Volume"));
    trcVolume = make<TTrackBar>(this, grpVolume, "trcVolume", 4, 38, 162, 30);
    // The middle, 256, is the unchanged volume; trcVolumeChange shows the distance from it.
    trcVolume->SetMax(512);
    trcVolume->SetPosition(256);
    trcVolume->SetFrequency(16);
    trcVolume->SetLineSize(2);
    trcVolume->SetEnabled(false);
    labVolume = makeLabel(this, grpVolume, "labVolume", 8, 72, "Volume: 0 - Normal");
    edtAudioVolume = make<TEdit>(this, grpVolume, "edtAudioVolume", 120, 70, 40, 21);
    edtAudioVolume->SetVisible(false);
    edtAudioVolume->SetEnabled(false);

    grpBitRate = makeGroup(this, GroupBox2, "grpBitRate", 185, 18, 340, 95, "Bit Rate (Kbps)");
    lblVideoBitrate = makeLabel(this, grpBitRate, "lblVideoBitrate", 8, 22, "Video Bitrate");
    trcBitRate = make<TTrackBar>(this, grpBitRate, "trcBitRate", 90, 16, 180, 30);
    // Starting limits: writeTrackBar replaces them with those held in FValues.
    trcBitRate->SetMin(16);
    trcBitRate->SetMax(5000);
    trcBitRate->SetPosition(200);
    trcBitRate->SetFrequency(250);
    labVideBit = makeLabel(this, grpBitRate, "labVideBit", 275, 22, "200 kbps");
    edtVideoBitRate = make<TEdit>(this, grpBitRate, "edtVideoBitRate", 275, 40, 50, 21);
    edtVideoBitRate->SetVisible(false);
    lblAudioBitrate = makeLabel(this, grpBitRate, "lblAudioBitrate", 8, 60, "Audio Bitrate");
    trcAudioBitrate = make<TTrackBar>(this, grpBitRate, "trcAudioBitrate", 90, 54, 180, 30);
    trcAudioBitrate->SetMin(16);
    trcAudioBitrate->SetMax(448);
    trcAudioBitrate->SetPosition(64);
    trcAudioBitrate->SetFrequency(24);
    labAudioBit = makeLabel(this, grpBitRate, "labAudioBit", 275, 60, "64 kbps");
    edtAudioBitRate = make<TEdit>(this, grpBitRate, "edtAudioBitRate", 275, 70, 50, 21);
    edtAudioBitRate->SetVisible(false);

    grpSampleRate = makeGroup(this, GroupBox2, "grpSampleRate", 532, 18, 175, 46, "Audio Sample Rate (Hz)");
    cmbAudioSampleRate = make<TComboBox>(this, grpSampleRate, "cmbAudioSampleRate", 8, 18, 159, 21);
    cmbAudioSampleRate->SetText(QStringLiteral("44100"));
    grpChannels = makeGroup(this, GroupBox2, "grpChannels", 532, 67, 175, 46, "Audio Channel");
    cmbAudioChannels = make<TComboBox>(this, grpChannels, "cmbAudioChannels", 8, 18, 159, 21);
    grpLetterbox = makeGroup(this, GroupBox2, "grpLetterbox", 8, 120, 170, 46, "Letterbox ");
    chkKeepAspect = make<TCheckBox>(this, grpLetterbox, "chkKeepAspect", 8, 20, 150, 17);
    chkKeepAspect->SetCaption(QStringLiteral("Keep Aspect Ratio"));
    grpFilters = makeGroup(this, GroupBox2, "grpFilters", 185, 120, 120, 46, " Filters ");
    btnFilters = make<TButton>(this, grpFilters, "btnFilters", 8, 16, 40, 23);
    btnFilters->SetCaption(QStringLiteral("..."));

    // The boxes take no typed text: every value comes from a list.
    for (TComboBox* box : {cmbFormats, cmbQuality, cmbFrameSize, cmbFrameRate, cmbVideoCodec, cmbAudioCodec,
                           cmbAudioSampleRate, cmbAudioChannels})
        box->SetStyle(csDropDownList);
    // These six boxes also swallow typed characters, through ComboKeyPress; the sample rate and
    // channel boxes do not.
    for (TComboBox* box : {cmbFormats, cmbQuality, cmbFrameSize, cmbFrameRate, cmbVideoCodec, cmbAudioCodec})
        box->OnKeyPress = TKeyPressEvent(this, &TfrmOption::ComboKeyPress);

    cmbFormats->OnChange = TNotifyEvent(this, &TfrmOption::cmbFormatsChange);
    cmbQuality->OnChange = TNotifyEvent(this, &TfrmOption::cmbQualityChange);
    grpNorm->OnClick = TNotifyEvent(this, &TfrmOption::grpNormClick);
    // The preview shows the picture at the shape these give the output.
    grpAspectRatio->OnClick = TNotifyEvent(this, &TfrmOption::RedrawPreview);
    cmbFrameSize->OnChange = TNotifyEvent(this, &TfrmOption::RedrawPreview);
    chkKeepAspect->OnClick = TNotifyEvent(this, &TfrmOption::RedrawPreview);
    bMpeg->OnClick = TNotifyEvent(this, &TfrmOption::ButtonChoice);
    trcVolume->OnChange = TNotifyEvent(this, &TfrmOption::trcVolumeChange);
    trcBitRate->OnChange = TNotifyEvent(this, &TfrmOption::trcBitRateChange);
    trcAudioBitrate->OnChange = TNotifyEvent(this, &TfrmOption::trcAudioBitrateChange);
    chkAudioVolume->OnClick = TNotifyEvent(this, &TfrmOption::chkAudioVolumeClick);
    btnAdv->OnClick = TNotifyEvent(this, &TfrmOption::btnAdvClick);
    btnFilters->OnClick = TNotifyEvent(this, &TfrmOption::btnFiltersClick);
    btnOk->OnClick = TNotifyEvent(this, &TfrmOption::btnOkClick);
}

void TfrmOption::createPreviewControls()
{
    grpCutClip = makeGroup(this, this, "grpCutClip", 484, 8, 239, 236, " Preview ");
    Panel1 = make<TPanel>(this, grpCutClip, "Panel1", 3, 16, 233, 168);
    Panel1->SetColor(clBlack);
    Panel1->SetBevelOuter(bvNone);
    // The size must agree with PreviewWidth and PreviewHeight, from which PreviewPicture works out
    // the bitmap's pixels.
    imgPreview = make<TImage>(this, Panel1, "imgPreview", 2, 5, 228, 159);
    // Its picture has the screen's pixels, more than the box's own at 150 %.
    imgPreview->SetStretch(true);
    imgPreview->OnClick = TNotifyEvent(this, &TfrmOption::imgPreviewClick);
    // A white frame for the time: the panel below lies one pixel inside it on each side, 100 x 17
    // within 102 x 19.
    shpPTS = make<TShape>(this, grpCutClip, "shpPTS", 134, 186, 102, 19);
    shpPTS->Pen()->SetColor(clWhite);
    shpPTS->Brush()->SetColor(clBlack);
    lblPTS = make<TPanel>(this, grpCutClip, "lblPTS", 135, 187, 100, 17);
    lblPTS->SetBevelOuter(bvNone);
    lblPTS->SetColor(clBlack);
    lblPTS->SetAlignment(taRightJustify);
    lblPTS->Font()->SetColor(clWhite);
    // White on black: the skin's light panel face would hide the white time.
    lblPTS->SetTag(KeepPlainTag);
    // Shown until FormCreate calls ClearPreview, which writes the time in the FormatPTS form.
    lblPTS->SetCaption(QStringLiteral("0.000 sec "));
    trcPreview = make<TTrackBar>(this, grpCutClip, "trcPreview", 3, 206, 233, 28);
    trcPreview->SetTickMarks(tmTopLeft);
    trcPreview->OnChange = TNotifyEvent(this, &TfrmOption::trcPreviewChange);
}

// Takes up the decoder's current file, loads the profiles and shows the first frame. It runs once,
// at the end of the constructor.
void TfrmOption::FormCreate()
{
    // ClearPreview resizes this bitmap, so it has to exist before that call.
    FPreviewFrame = std::make_unique<TBitmap>();
    FSource = FDecoder != nullptr ? SourceStreamInfoOf(*FDecoder) : TSourceStreamInfo();
    FInputOptions = ResetInputOptions(FValues, FSource);
    // Zeroes the duration and frame count and disables the track bar, so it must come before the
    // lines below that set them.
    ClearPreview();
    imgPreview->SetHint(String());
    SetShowHint(true);
    FProfileDocument = LoadProfilesFromResource(QStringLiteral("video"));
    // Needed before ShowNextFrame: drawing a frame asks PreviewAspect for its shape, which may
    // build output options from the profiles.
    FProfileRoot = Getroot(FProfileDocument);

    const bool loaded = FDecoder != nullptr && FDecoder->Loaded();
    const bool hasVideo = loaded && FDecoder->VideoStreamCount() > 0;
    // A single picture has nothing to move through; the media libraries now
    // name its format after the picture's codec ("png_pipe") as well as "image2".
    const String format = loaded ? FDecoder->GetFormatName() : String();
    const bool still = format == QLatin1String("image2") || format == QLatin1String("image2pipe") ||
                       format.endsWith(QLatin1String("_pipe"));
    trcPreview->SetEnabled(hasVideo && !still);
    TFileStreamInfo file;
    if (loaded)
        FDecoder->GetFileStreamInfo(file);
    // In microseconds, like the frame times it is compared with.
    FFileDuration = file.Duration;
    if (hasVideo) {
        TVideoStreamInfo video;
        FDecoder->GetVideoStreamInfo(video);
        if (video.FrameRateDen > 0) {
            // The stream's own length is preferred; the file's stands in when the stream gives
            // none.
            const int64_t d = video.Duration > 0 ? video.Duration : FFileDuration;
            // Length times rate, rounded to whole frames: 10,000,000 microseconds at 30000/1001
            // give 299.7, so 300. A negative length counts as no frames.
            FFrameCount = std::max(0, int(std::nearbyint(double(d) / 1000000.0 * video.FrameRateNum /
                                                           video.FrameRateDen)));
        }
        // A still picture is drawn here too, although its track bar is disabled.
        ShowNextFrame();
    }
    // Comes last, since it takes the frame count as the bar's new maximum and records the position
    // from which trcPreviewChange tells a single step from a jump.
    UpdatePreviewTrackBar();
}

// Reads the controls first, so the caller also gets changes that no handler has stored. The
// reference is to the dialog's own record, which later calls change.
const TOptionValues& TfrmOption::Values()
{
    readControls();
    return FValues;
}

// Takes over just what the user can change in the controls. Lists, ranges and visibility stay as
// FValues has them, because they come from the profile functions and flow the other way.
void TfrmOption::readControls()
{
    // While writeControls is running, some controls still show old values; reading them would
    // overwrite the new ones not yet written.
    if (FWriting)
        return;
    TOptionValues& v = FValues;
    const std::pair<TComboBoxValues*, TComboBox*> combos[] = {
        {&v.cmbFormats, cmbFormats},       {&v.cmbQuality, cmbQuality},
        {&v.cmbFrameSize, cmbFrameSize},   {&v.cmbFrameRate, cmbFrameRate},
        {&v.cmbVideoCodec, cmbVideoCodec}, {&v.cmbAudioCodec, cmbAudioCodec},
        {&v.cmbAudioSampleRate, cmbAudioSampleRate}, {&v.cmbAudioChannels, cmbAudioChannels}};
    for (const auto& [values, box] : combos)
        values->Text = box->Text();
    v.grpAspectRatio.ItemIndex = grpAspectRatio->ItemIndex();
    v.grpNorm.ItemIndex = grpNorm->ItemIndex();
    v.trcBitRate.Position = trcBitRate->Position();
    v.trcAudioBitrate.Position = trcAudioBitrate->Position();
    v.trcVolume.Position = trcVolume->Position();
    v.trcVolume.Enabled = trcVolume->Enabled();
    v.chkAudioVolume = chkAudioVolume->Checked();
    v.chkKeepAspect = chkKeepAspect->Checked();
}

// Shows FValues in the controls. The flag is cleared on an exception as well; if it stayed set,
// readControls would ignore the user's input from then on.
void TfrmOption::writeControls()
{
    FWriting = true;
    try {
        const TOptionValues& v = FValues;
        writeCombo(cmbFormats, v.cmbFormats);
        writeCombo(cmbQuality, v.cmbQuality);
        writeCombo(cmbFrameSize, v.cmbFrameSize);
        writeCombo(cmbFrameRate, v.cmbFrameRate);
        writeCombo(cmbVideoCodec, v.cmbVideoCodec);
        writeCombo(cmbAudioCodec, v.cmbAudioCodec);
        writeCombo(cmbAudioSampleRate, v.cmbAudioSampleRate);
        writeCombo(cmbAudioChannels, v.cmbAudioChannels);
        writeRadioGroup(grpAspectRatio, v.grpAspectRatio);
        // After the entries are written, because the height depends on how many there are.
        static_cast<TFittingRadioGroup*>(grpAspectRatio)->FitRows(AspectGroupHeight, AspectGroupRows);
        writeRadioGroup(grpNorm, v.grpNorm);
        writeTrackBar(trcBitRate, v.trcBitRate);
        writeTrackBar(trcAudioBitrate, v.trcAudioBitrate);
        writeTrackBar(trcVolume, v.trcVolume);
        edtAudioVolume->SetEnabled(v.trcVolume.Enabled);
        chkAudioVolume->SetChecked(v.chkAudioVolume);
        chkKeepAspect->SetChecked(v.chkKeepAspect);
    } catch (...) {
        FWriting = false;
        throw;
    }
    FWriting = false;
    // Has to wait until the flag is cleared, as RedrawPreview does nothing while it is set.
    RedrawPreview();
}

// Opens a stored job for editing. Edit mode also keeps FormShow from selecting the default profile
// over the job's values.
void TfrmOption::LoadJobValues(const TOptionValues& Job)
{
    SetEditMode(true);
    // Selecting the profile renews the source and input records and the MPEG button, but also
    // resets values such as the filters. The job's record is therefore assigned afterwards.
    SelectProfile(Job.ProfileGroup, Job.ProfileDesc);
    FValues = Job;
    // The assignment above took over the job's own flag, which need not be set.
    FValues.EditMode = true;
    writeControls();
}

// Makes a profile current for the decoder's present file. The source is read again because the
// decoder may hold another file than at the last call.
void TfrmOption::SelectProfile(const String& Group, const String& Desc)
{
    readControls();
    FSource = FDecoder != nullptr ? SourceStreamInfoOf(*FDecoder) : TSourceStreamInfo();
    FInputOptions = ResetInputOptions(FValues, FSource);
    ::SelectProfile(FValues, FProfileRoot, Group, Desc, FSource.Width, FSource.Height, FSource.DisplayAspect);
    bMpeg->SetDown(Group == MpegGroup);
    writeControls();
}

// Like the two methods after it, a round trip: controls to record, change the record, record to
// controls. The leading :: picks the free function; without it the name would find the method
// itself.
void TfrmOption::FillFormatList(const String& Group)
{
    readControls();
    ::FillFormatList(FValues, FProfileRoot, Group);
    writeControls();
}

void TfrmOption::LoadProfile(const String& Desc)
{
    readControls();
    ::LoadProfile(FValues, FProfileRoot, Desc);
    writeControls();
}

void TfrmOption::ApplyQualityPreset()
{
    readControls();
    ::ApplyQualityPreset(FValues, FProfileRoot);
    writeControls();
}

// Folded, the advanced group is hidden as well as cut off: nothing of it
// shows under the short dialog's edge, and Tab does not reach into it.
void TfrmOption::foldAdvanced(bool Unfolded)
{
    FAdvDown = Unfolded;
    GroupBox2->SetVisible(Unfolded);
    // Unfolded, this is 290 + 174 + 8 = 472 with the design layout. The folded height must still
    // hold the buttons, which end at 275, and it replaces the client height set in createControls.
    SetClientHeight(Unfolded ? GroupBox2->Top() + GroupBox2->Height() + AdvancedMargin
                             : CollapsedHeight - classicDialogFrameHeight());
}

// Each showing starts folded. Outside edit mode it also starts from the default profile, so
// choices from an earlier showing are not carried over.
void TfrmOption::FormShow(TObject*)
{
    foldAdvanced(false);
    if (!EditMode())
        SelectProfile(MpegGroup, DefaultProfile);
}

void TfrmOption::FormHide(TObject*)
{
    trcPreview->SetMax(0);
}

void TfrmOption::FormClose(TObject*, TCloseAction&)
{
    foldAdvanced(false);
}

void TfrmOption::cmbFormatsChange(TObject*)
{
    // A profile chosen shows what its quality box says: the state its
    // default quality gives, as choosing that quality again gives it.
    readControls();
    ::LoadProfile(FValues, FProfileRoot, cmbFormats->Text());
    ::ApplyQualityPreset(FValues, FProfileRoot);
    // One write for both steps. Going through the methods LoadProfile and ApplyQualityPreset would
    // write and redraw twice, the first time with a state the quality box does not describe.
    writeControls();
}

void TfrmOption::cmbQualityChange(TObject*)
{
    ApplyQualityPreset();
}

void TfrmOption::grpNormClick(TObject*)
{
    // Setting the index from writeControls can lead here. Going on would start a second
    // writeControls inside the first, which would clear FWriting while the outer one still has
    // controls to write.
    if (FWriting)
        return;
    readControls();
    ::ApplyTvType(FValues);
    writeControls();
}

// For the button tagged 0 the format list is filled before the profile in it is loaded. A sender
// that is no component skips both and just has the quality preset applied again.
void TfrmOption::ButtonChoice(TObject* Sender)
{
    const auto* button = dynamic_cast<TComponent*>(Sender);
    if (button != nullptr && button->Tag() == 0) {
        FillFormatList(MpegGroup);
        LoadProfile(DefaultProfile);
    }
    ApplyQualityPreset();
}

void TfrmOption::ComboKeyPress(TObject*, QChar& Key)
{
    // A zero key marks the character as handled, so the box does not act on it.
    Key = QChar(0);
}

// The label shows the offset from 256: 300 reads +44 and 200 reads -56. The plus is added by hand,
// since a number brings just its minus. The edit box gets the raw position.
void TfrmOption::trcVolumeChange(TObject*)
{
    const int p = trcVolume->Position();
    edtAudioVolume->SetText(String::number(p));
    if (p == 256)
        labVolume->SetCaption(QStringLiteral("Volume: 0 - Normal"));
    else
        labVolume->SetCaption(QStringLiteral("Volume: ") + (p > 256 ? QStringLiteral("+") : String()) +
                              String::number(p - 256));
}

void TfrmOption::trcBitRateChange(TObject*)
{
    edtVideoBitRate->SetText(String::number(trcBitRate->Position()));
    labVideBit->SetCaption(String::number(trcBitRate->Position()) + QStringLiteral(" kbps"));
}

void TfrmOption::trcAudioBitrateChange(TObject*)
{
    edtAudioBitRate->SetText(String::number(trcAudioBitrate->Position()));
    labAudioBit->SetCaption(String::number(trcAudioBitrate->Position()) + QStringLiteral(" kbps"));
}

void TfrmOption::chkAudioVolumeClick(TObject*)
{
    trcVolume->SetEnabled(chkAudioVolume->Checked());
    edtAudioVolume->SetEnabled(chkAudioVolume->Checked());
    // During writeControls the record is the source of the state and must not be changed from the
    // control.
    if (!FWriting)
        FValues.trcVolume.Enabled = chkAudioVolume->Checked();
}

void TfrmOption::btnAdvClick(TObject*)
{
    foldAdvanced(!FAdvDown);
}

// Edits the filter settings in a modal dialog. This form has no controls for them, so they are
// passed straight from and to FValues, where readControls leaves them alone. Anything but OK
// leaves the record as it was.
void TfrmOption::btnFiltersClick(TObject*)
{
    auto filters = std::make_unique<TfrmFilters>(this);
    TOptionValues& v = FValues;
    filters->chkBrightness->SetChecked(v.BrightnessOn);
    filters->chkContrast->SetChecked(v.ContrastOn);
    filters->chkSaturation->SetChecked(v.SaturationOn);
    filters->trbBrightness->SetPosition(v.Brightness);
    filters->trbContrast->SetPosition(v.Contrast);
    filters->trbSaturation->SetPosition(v.Saturation);
    TfrmFilters::SetChoice(filters->cboFlip, v.FlipText);
    TfrmFilters::SetChoice(filters->cboRotate, v.RotateText);
    if (filters->ShowModal() == mrOk) {
        v.BrightnessOn = filters->chkBrightness->Checked();
        v.ContrastOn = filters->chkContrast->Checked();
        v.SaturationOn = filters->chkSaturation->Checked();
        v.Brightness = filters->trbBrightness->Position();
        v.Contrast = filters->trbContrast->Position();
        v.Saturation = filters->trbSaturation->Position();
        v.FlipText = filters->cboFlip->Text();
        v.RotateText = filters->cboRotate->Text();
        // A quarter turn changes the shape PreviewAspect returns, so the frame has to be drawn
        // again.
        RedrawPreview();
    }
}

// Fixes the dialog's result: the values, the output folder and the output options built from them.
void TfrmOption::btnOkClick(TObject*)
{
    readControls();
    // A folder that still exists is kept. Otherwise the source's own folder is used, with one
    // slash at its end: "/clips/a.avi" gives "/clips/", while the root "/" already ends in one.
    // Without a source the folder is empty.
    if (FOutputFolder.isEmpty() || !QFileInfo(FOutputFolder).isDir()) {
        const String folder = QFileInfo(FSource.FileName).absolutePath();
        FOutputFolder = FSource.FileName.isEmpty() ? String() : folder + (folder.endsWith(u'/') ? "" : "/");
    }
    FOutputOptions = BuildOutputOptions(FValues, FProfileRoot, FSource, FEnvironment);
    // Copied back as in JobOptionsForSource, so that the values name the size the build arrived
    // at.
    FValues.TargetWidth = FOutputOptions.TargetWidth;
    FValues.TargetHeight = FOutputOptions.TargetHeight;
}
