// The main window's components, the deferred start-up that restores the
// stored settings and chooses the output folder, the help menu and closing.
#include "app/mainU.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>

#include "app/Artwork.h"
#include "app/OptionsU.h"
#include "app/ProgramAddresses.h"
#include "app/aboutU.h"
#include "app/settingsU.h"
#include "platform/os/Registry.h"
#include "platform/os/Shell.h"
#include "platform/rtl/Format.h"
#include "skin/SknData.h"
#include "support/SxStrings.h"
#include "ui/controls/vlProgressBar.h"
#include "ui/grid/vlGridTableViewController.h"
#include "ui/grid/vlGridTableViewInfo.h"

namespace {

// Builds one named component. The form owns it through Owner; Parent only decides where a control
// is shown. Timers, menus and image lists pass nullptr, and the compile-time test drops the parent
// step for types that are not controls, so one helper serves both kinds.
template <class T>
T* make(TComponent* Owner, TWinControl* Parent, const char* Name)
{
    auto* c = new T(Owner);  // owned by the form
    c->SetName(QString::fromLatin1(Name));
    if constexpr (std::is_base_of_v<TControl, T>)
        if (Parent != nullptr)
            c->SetParent(Parent);
    return c;
}

// The item goes to the end of the menu, so the order of the calls is the order on screen. Click
// handlers and pictures are left to createMenus.
TMenuItem* menuItem(TComponent* Owner, TMenu* Menu, const char* Name, const char* Caption)
{
    auto* item = make<TMenuItem>(Owner, nullptr, Name);
    item->SetCaption(QString::fromLatin1(Caption));
    Menu->Items()->Add(item);
    return item;
}

// A caption of a single dash is what makes a menu item a dividing line. It gets no name because
// nothing refers to it again, and it takes no part in the picture numbering.
void separator(TComponent* Owner, TMenu* Menu)
{
    auto* item = new TMenuItem(Owner);
    item->SetCaption(QStringLiteral("-"));
    Menu->Items()->Add(item);
}

}  // namespace

// The set-up is bracketed by Loading and Loaded, as for a form read from a resource. The form's
// own event handlers are assigned before createComponents, because the form storage made inside it
// chains itself in front of the show and close handlers it finds.
TfrmMain::TfrmMain(TComponent* AOwner) : TForm(AOwner)
{
    Loading();
    SetName(QStringLiteral("frmMain"));
    SetCaption(LoadResString(MainConsts::SMainCaption));
    SetClientWidth(812);
    SetClientHeight(575);
    // The 400 is only a starting minimum height: keepListVisible raises it when the bands around
    // the job list need more.
    SetConstraints(TSizeConstraints{820, 400, 0, 0});
    SetPosition(poScreenCenter);
    // With key preview on, FormKeyDown sees a key before the focused control does.
    SetKeyPreview(true);
    OnCreate = TNotifyEvent(this, &TfrmMain::FormCreate);
    OnShow = TNotifyEvent(this, &TfrmMain::FormShow);
    OnResize = TNotifyEvent(this, &TfrmMain::FormResize);
    OnCloseQuery = TCloseQueryEvent(this, &TfrmMain::FormCloseQuery);
    OnKeyDown = TKeyEvent(this, &TfrmMain::FormKeyDown);
    createComponents();
    Loaded();
}

// Taking the window apart runs from the outside in: the encoder loses its handlers before it is
// stopped, so stopping cannot call back into a window half gone, and the jobs are freed last, when
// no task should need them. After a normal close FormCloseQuery has already done the encoder part,
// and it is simply repeated.
TfrmMain::~TfrmMain()
{
    // A window freed without closing still must not leave a task running
    // into handlers that are gone.
    FFEncoder->OnProgress = {};
    FFEncoder->OnTerminate = {};
    FFEncoder->Stop(true);
    // The files still being read are not listed any more.
    FAdding.reset();
    FFLogger1->OnLog = {};
    // The application's handler is cleared only if it is still this window's own; one that
    // somebody else has set since stays in place.
    if (Application != nullptr && Application->OnException == TExceptionEvent(this, &TfrmMain::AppException))
        Application->OnException = {};
    // The grid outlives this part of the window: give it back its own procedure.
    if (FFilesWndProcInstalled)
        lvFiles->WindowProc = FOldFilesWndProc;
    FreeJobs();
}

// The order of the create calls matters. The menus attach themselves to bHelp from the tool bar,
// the job list takes PopupMenu1 from the menus, the taskbar progress needs ProgressBar1 from the
// bottom part, and the form storage names controls that must exist by then.
void TfrmMain::createComponents()
{
    Panel1 = make<TPanel>(this, this, "Panel1");
    Panel1->SetAlign(alTop);
    Panel1->SetHeight(57);
    Panel1->SetBevelOuter(bvNone);
    Panel1->SetColor(TColor(0x5A3A1E));
    Panel1->OnMouseDown = TMouseEvent(this, &TfrmMain::Panel1MouseDown);
    // The three pictures are 57, 698 and 57 pixels wide, together the 812 of the client width set
    // in the constructor. Panel1Resize fits them again when the header changes its width.
    Image1 = make<TImage>(this, Panel1, "Image1");
    Image1->SetBounds(0, 0, 57, 57);
    Image2 = make<TImage>(this, Panel1, "Image2");
    Image2->SetBounds(57, 0, 698, 57);
    Image2->SetStretch(true);
    Image3 = make<TImage>(this, Panel1, "Image3");
    Image3->SetBounds(755, 0, 57, 57);
    Panel1->OnResize = TNotifyEvent(this, &TfrmMain::Panel1Resize);
    // The pictures cover the whole header: a press on them drags the window too.
    for (TImage* picture : {Image1, Image2, Image3})
        picture->OnMouseDown = TMouseEvent(this, &TfrmMain::Panel1MouseDown);
    LoadArtwork(Image1, "header_left", Panel1->Color());
    loadHeaderBand();
    LoadArtwork(Image3, "header_right", Panel1->Color());

    createToolBar();
    createMenus();
    createBottom();
    createJobList();
    // Tab reaches the tool bar, then the job list, then the output folder.
    ToolBar1->SetTabStop(true);
    lvFiles->SetTabOrder(ToolBar1->TabOrder() + 1);

    FFEncoder = make<TFFEncoder>(this, nullptr, "FFEncoder");
    // Each task opens its files in its own thread as it starts: handing a
    // list of thousands over opens none of them in the window's thread.
    FFEncoder->SetOpenAtStart(true);
    FFEncoder->OnProgress = TCustomEncoder::TProgressEvent(this, &TfrmMain::FFEncoderProgress);
    FFEncoder->OnTerminate = TCustomEncoder::TTerminateEvent(this, &TfrmMain::FFEncoderTerminate);
    FFLogger1 = make<TFFLogger>(this, nullptr, "FFLogger1");
    FFLogger1->OnLog = TLogEvent(this, &TfrmMain::FFLogger1Log);
    FFDecoder1 = make<TFFDecoder>(this, nullptr, "FFDecoder1");
    KitComputerInfoEx1 = make<TKitComputerInfoEx>(this, nullptr, "KitComputerInfoEx1");
    TaskbarListProgress1 = make<TTaskbarListProgress>(this, nullptr, "TaskbarListProgress1");
    TaskbarListProgress1->SetProgressBar(ProgressBar1);
    TaskbarListProgress1->SetMax(100);
    SplStr1 = make<TSplStr>(this, nullptr, "SplStr1");
    OpenDialog1 = make<TOpenDialog>(this, nullptr, "OpenDialog1");
    OpenDialog1->SetTitle(LoadResString(MainConsts::SOpenDialogTitle));
    Timer1 = make<TTimer>(this, nullptr, "Timer1");
    Timer1->SetEnabled(false);
    // The timer is made stopped, so nothing ticks until other code enables it; from then on it
    // fires about every 15 milliseconds.
    FAddTimer = make<TTimer>(this, nullptr, "AddTimer");
    FAddTimer->SetEnabled(false);
    FAddTimer->SetInterval(15);
    FAddTimer->OnTimer = TNotifyEvent(this, &TfrmMain::AddTimerTimer);
    FLogTimer = make<TTimer>(this, nullptr, "LogTimer");
    FLogTimer->SetEnabled(false);
    FLogTimer->OnTimer = TNotifyEvent(this, &TfrmMain::LogTimerTimer);
    // Comes after the controls, because the stored properties refer to edtOutPath and ShowLog1 by
    // name.
    createStorage();
    createSkin();
}

void TfrmMain::createSkin()
{
    // The program's own skin: every window gets its frame, caption and
    // caption buttons from it.
    SkinData1 = new TSkinData(this);
    SkinData1->Loading();
    SkinData1->SetName(QStringLiteral("SkinData1"));
    SkinData1->SetActive(true);
    SkinData1->SetDisableTag(KeepPlainTag);
    SkinData1->SetSkinFormtype(sfMainform);
    QFile stream(QStringLiteral(":/SkinStream"));
    // If the embedded skin cannot be opened, the stream is left unset and Loaded still completes
    // the component, so a missing resource does not stop the window from being made.
    if (stream.open(QIODevice::ReadOnly))
        SkinData1->SetSkinStream(stream.readAll());
    SkinData1->Loaded();
}

void TfrmMain::createToolBar()
{
    // The height below comes to 140: two rows of 68-pixel buttons with 2 pixels above and 2 below.
    // keepListVisible counts this band when it works out the smallest window.
    ToolBar1 = make<TToolBar>(this, this, "ToolBar1");
    ToolBar1->SetAlign(alTop);
    // Two rows of buttons.
    ToolBar1->SetHeight(2 + 2 * 68 + 2);
    ToolBar1->SetButtonWidth(80);
    // A 48-pixel picture over a caption, with the buttons' margins.
    ToolBar1->SetButtonHeight(68);
    ToolBar1->SetShowCaptions(true);
    ImageList1 = make<TImageList>(this, nullptr, "ImageList1");
    ImageList1->SetWidth(48);
    ImageList1->SetHeight(48);
    // One picture per button, in the buttons' order.
    AddArtwork(ImageList1, {"add", "remove", "clear", "convert", "stop", "pause", "resume", "preview", "help", "exit"},
               ToolBar1->Color());
    ToolBar1->SetImages(ImageList1);
    // Each call of the helper takes the next picture, so bAdd gets 0, bResume 6 and bExit 9. A
    // button put in between needs its picture at the same place in the list above, or every later
    // button shows the wrong one.
    int imageIndex = 0;
    const auto button = [&](const char* name, const char* caption, TNotifyEvent click, bool enabled) {
        auto* b = make<TToolButton>(this, ToolBar1, name);
        b->SetCaption(QString::fromLatin1(caption));
        b->SetEnabled(enabled);
        b->SetImageIndex(imageIndex++);
        b->OnClick = std::move(click);
        return b;
    };
    bAdd = button("bAdd", "Add Video", TNotifyEvent(this, &TfrmMain::bAddClick), true);
    // Remove, Clear All, Convert, Stop and Pause start disabled, since the new list holds no job
    // to act on.
    bRemove = button("bRemove", "Remove Video", TNotifyEvent(this, &TfrmMain::bRemoveClick), false);
    bRemoveAll = button("bRemoveAll", "Clear All", TNotifyEvent(this, &TfrmMain::mnuClearClick), false);
    bStart = button("bStart", "Convert", TNotifyEvent(this, &TfrmMain::bStartClick), false);
    bStop = button("bStop", "Stop", TNotifyEvent(this, &TfrmMain::bStopClick), false);
    bPause = button("bPause", "Pause", TNotifyEvent(this, &TfrmMain::bPauseClick), false);
    bResume = button("bResume", "Resume", TNotifyEvent(this, &TfrmMain::bResumeClick), true);
    // Resume is created enabled but hidden, so making it visible is enough to make it usable.
    bResume->SetVisible(false);
    // Pause or Resume ends the first row; Preview, Help and Exit make the second.
    bPause->SetWrap(true);
    bResume->SetWrap(true);
    bPreview = button("bPreview", "Preview", TNotifyEvent(this, &TfrmMain::bPreviewClick), true);
    // The doubled ampersand shows as one; a single one would mark an access key. The button has no
    // click handler of its own: createMenus gives it PopupMenu2 to drop down.
    bHelp = button("bHelp", "Help && Settings", {}, true);
    bHelp->SetStyle(tbsDropDown);
    bExit = button("bExit", "Exit", TNotifyEvent(this, &TfrmMain::bExitClick), true);
}

void TfrmMain::createMenus()
{
    // Both menus share this list. Its first six pictures belong to PopupMenu1 and the last six to
    // PopupMenu2.
    ImageList2 = make<TImageList>(this, nullptr, "ImageList2");
    ImageList2->SetWidth(16);
    ImageList2->SetHeight(16);
    AddArtwork(ImageList2, {"add", "edit", "play", "remove", "clear", "folder", "help", "home", "update", "settings", "log", "about"},
               clMenu);
    PopupMenu1 = make<TPopupMenu>(this, nullptr, "PopupMenu1");
    // The handler runs just before the menu appears, so the items' states can be brought up to
    // date then and need not follow every change.
    PopupMenu1->OnPopup = TNotifyEvent(this, &TfrmMain::PopupMenu1Popup);
    mnuAdd = menuItem(this, PopupMenu1, "mnuAdd", "Add Video");
    mnuAdd->OnClick = TNotifyEvent(this, &TfrmMain::bAddClick);
    mnuAdd->SetDefault(true);
    mnuEdit1 = menuItem(this, PopupMenu1, "mnuEdit1", "Conversion Settings");
    mnuEdit1->OnClick = TNotifyEvent(this, &TfrmMain::mnuEdit1Click);
    separator(this, PopupMenu1);
    mnuPlay = menuItem(this, PopupMenu1, "mnuPlay", "Play Output Video");
    mnuPlay->OnClick = TNotifyEvent(this, &TfrmMain::mnuPlayClick);
    separator(this, PopupMenu1);
    mnuRemove = menuItem(this, PopupMenu1, "mnuRemove", "Remove Selected File");
    mnuRemove->OnClick = TNotifyEvent(this, &TfrmMain::bRemoveClick);
    mnuClear = menuItem(this, PopupMenu1, "mnuClear", "Clear All");
    mnuClear->OnClick = TNotifyEvent(this, &TfrmMain::mnuClearClick);
    mnuClear->SetEnabled(false);
    separator(this, PopupMenu1);
    mnuOpenFolder = menuItem(this, PopupMenu1, "mnuOpenFolder", "Open Output Folder");
    mnuOpenFolder->OnClick = TNotifyEvent(this, &TfrmMain::mnuOpenFolderClick);
    PopupMenu1->SetImages(ImageList2);
    // Counts on through both menus: mnuAdd to mnuOpenFolder get 0 to 5, and the second loop
    // continues with Help1 at 6 and ends with About1 at 11. The item lists must keep the order of
    // the pictures; separators are left out of them.
    int picture = 0;
    for (TMenuItem* item : {mnuAdd, mnuEdit1, mnuPlay, mnuRemove, mnuClear, mnuOpenFolder})
        item->SetImageIndex(picture++);

    PopupMenu2 = make<TPopupMenu>(this, nullptr, "PopupMenu2");
    PopupMenu2->OnPopup = TNotifyEvent(this, &TfrmMain::PopupMenu2Popup);
    Help1 = menuItem(this, PopupMenu2, "Help1", "&Online Help");
    Help1->OnClick = TNotifyEvent(this, &TfrmMain::Help1Click);
    HomePage1 = menuItem(this, PopupMenu2, "HomePage1", "&Home Page of Vorlane");
    HomePage1->OnClick = TNotifyEvent(this, &TfrmMain::HomePage1Click);
    Update1 = menuItem(this, PopupMenu2, "Update1", "&Update");
    Update1->OnClick = TNotifyEvent(this, &TfrmMain::Update1Click);
    separator(this, PopupMenu2);
    Settings1 = menuItem(this, PopupMenu2, "Settings1", "Settings");
    Settings1->OnClick = TNotifyEvent(this, &TfrmMain::Settings1Click);
    ShowLog1 = menuItem(this, PopupMenu2, "ShowLog1", "Show Log");
    ShowLog1->OnClick = TNotifyEvent(this, &TfrmMain::ShowLog1Click);
    separator(this, PopupMenu2);
    About1 = menuItem(this, PopupMenu2, "About1", "&About");
    About1->OnClick = TNotifyEvent(this, &TfrmMain::About1Click);
    PopupMenu2->SetImages(ImageList2);
    for (TMenuItem* item : {Help1, HomePage1, Update1, Settings1, ShowLog1, About1})
        item->SetImageIndex(picture++);
    bHelp->SetDropdownMenu(PopupMenu2);
}

void TfrmMain::createBottom()
{
    // Bottom-aligned controls stack upwards in the order they are made.
    StatusBar1 = make<TStatusBar>(this, this, "StatusBar1");
    StatusBar1->SetAlign(alBottom);
    StatusBar1->SetHeight(19);

    panBottom = make<TPanel>(this, this, "panBottom");
    panBottom->SetAlign(alBottom);
    panBottom->SetHeight(36);
    panBottom->SetBevelOuter(bvNone);
    panBottom->SetCaption(String());
    lblOutPath = make<TLabel>(this, panBottom, "lblOutPath");
    lblOutPath->SetCaption(QStringLiteral("Output Folder"));
    lblOutPath->SetBounds(8, 11, 80, 13);
    edtOutPath = make<TEdit>(this, panBottom, "edtOutPath");
    // The box ends at 96 + 660 = 756 and the button starts at 762. Anchored left and right, the
    // box takes up a change of width while the button keeps to the right edge, so the gap of 6
    // stays.
    edtOutPath->SetBounds(96, 7, 660, 21);
    // Read-only stops typing, not code: the text still changes through the form storage and
    // ChooseOutputFolder.
    edtOutPath->SetReadOnly(true);
    edtOutPath->SetAnchors({akLeft, akTop, akRight});
    btnOutPath = make<TButton>(this, panBottom, "btnOutPath");
    btnOutPath->SetCaption(QStringLiteral("  ..."));
    btnOutPath->SetBounds(762, 6, 40, 23);
    btnOutPath->SetAnchors({akTop, akRight});
    btnOutPath->OnClick = TNotifyEvent(this, &TfrmMain::btnOutPathClick);

    ProgressBar1 = make<TProgressBar>(this, this, "ProgressBar1");
    ProgressBar1->SetAlign(alBottom);
    ProgressBar1->SetHeight(17);

    KitCaptionPanel1 = make<TKitCaptionPanel>(this, this, "KitCaptionPanel1");
    KitCaptionPanel1->SetAlign(alBottom);
    KitCaptionPanel1->SetHeight(150);
    KitCaptionPanel1->SetCaption(QStringLiteral("Log"));
    KitCaptionPanel1->SetCaptionPosition(dpTop);
    KitCaptionPanel1->SetCaptionColor(clSilver);
    KitCaptionPanel1->CaptionFont()->SetName(QStringLiteral("Tahoma"));
    KitCaptionPanel1->CaptionFont()->SetSize(10);
    KitCaptionPanel1->CaptionFont()->SetColor(clGray);
    KitCaptionPanel1->CaptionFont()->SetStyle({fsBold});
    KitCaptionPanel1->SetButtons({capClose});
    KitCaptionPanel1->SetFlatButtons(true);
    KitCaptionPanel1->SetBorderStyle(bsNoBorder);
    KitCaptionPanel1->SetVisible(false);
    KitCaptionPanel1->OnButtonClick = TKitCapBtnEvent(this, &TfrmMain::KitCaptionPanel1ButtonClick);
    Bevel1 = make<TBevel>(this, KitCaptionPanel1, "Bevel1");
    Bevel1->SetAlign(alTop);
    Bevel1->SetHeight(2);
    Bevel1->SetShape(bsTopLine);
    mmoLog = make<TMemo>(this, KitCaptionPanel1, "mmoLog");
    mmoLog->SetAlign(alClient);
    mmoLog->SetReadOnly(true);

    // The panel is hidden, so its controls act as switches with the starting values given here
    // unless code changes them.
    panRight = make<TPanel>(this, this, "panRight");
    panRight->SetAlign(alRight);
    panRight->SetWidth(120);
    panRight->SetVisible(false);
    chkThreadMode = make<TCheckBox>(this, panRight, "chkThreadMode");
    chkThreadMode->SetCaption(QStringLiteral("Thread Mode"));
    chkThreadMode->SetBounds(8, 24, 100, 17);
    chkThreadMode->SetChecked(true);
    chkVerNum = make<TCheckBox>(this, panRight, "chkVerNum");
    chkVerNum->SetCaption(QStringLiteral("Load VerNum DLL"));
    chkVerNum->SetBounds(8, 44, 100, 17);
    chkVerNum->SetChecked(true);
    // The handler is attached after the check mark is set, so that setting it cannot run the
    // handler. chkVerNumClick uses FFEncoder, which createComponents makes only after this part.
    chkVerNum->OnClick = TNotifyEvent(this, &TfrmMain::chkVerNumClick);
    edtThreadCount = make<TEdit>(this, panRight, "edtThreadCount");
    edtThreadCount->SetText(QStringLiteral("1"));
    edtThreadCount->SetBounds(8, 64, 40, 21);
    chkPreview = make<TCheckBox>(this, panRight, "chkPreview");
    chkPreview->SetCaption(QStringLiteral("Realtime Preview"));
    chkPreview->SetBounds(8, 90, 100, 17);
    chkPreview->OnClick = TNotifyEvent(this, &TfrmMain::chkPreviewClick);
}

void TfrmMain::createJobList()
{
    // A picture's place in the list is its index: waiting 0, converting 1, done 2, short 3,
    // stopped 4. The status column is set up with this list further down, so new states belong at
    // the end.
    ImgListStatus = make<TImageList>(this, nullptr, "ImgListStatus");
    ImgListStatus->SetWidth(16);
    ImgListStatus->SetHeight(16);
    // Waiting, converting, converted, converted only up to where its input
    // ended (short of the length it gave), and stopped on its way.
    AddArtwork(ImgListStatus, {"status_waiting", "status_converting", "status_done", "status_short", "status_stopped"},
               clWindow);

    vlStyleRepository1 = make<TvlStyleRepository>(this, nullptr, "vlStyleRepository1");
    vlStyleRepository1->ReadPixelsPerInch(96);
    vlStyle1 = static_cast<TvlStyle*>(vlStyleRepository1->CreateStyle());
    vlStyle1->SetColor(TColor(0xDDDDDD));
    vlStyle2 = static_cast<TvlStyle*>(vlStyleRepository1->CreateStyle());
    vlStyle2->SetColor(TColor(0xEBEBEB));
    vlStyle2->SetTextColor(clBlack);
    {
        TFont f;
        f.SetName(QStringLiteral("Sans Serif"));
        f.SetSize(8);
        f.SetColor(clBlack);
        vlStyle2->SetFont(&f);
    }
    vlStyle3 = static_cast<TvlStyle*>(vlStyleRepository1->CreateStyle());
    vlStyle3->SetColor(TColor(0xF3F3F3));
    {
        // The header's tiled picture: a soft vertical shade.
        TBitmap tile;
        tile.SetSize(8, 24);
        for (int y = 0; y < 24; ++y) {
            // Each line is 2 darker than the one above: 248 at the top, 248 - 46 = 202 at y = 23.
            // The tile's 24 lines equal the header height set below, so the shade runs exactly
            // once from top to bottom.
            const int v = 0xF8 - y * 2;
            tile.Canvas()->Pen()->SetColor(RGB(v, v, v));
            tile.Canvas()->MoveTo(0, y);
            tile.Canvas()->LineTo(8, y);
        }
        vlStyle3->SetBitmap(&tile);
    }

    // The grid is built in three linked parts: the grid, a level added under its root, and the
    // table view that the level shows. Columns, options and data all hang on the view.
    lvFiles = TvlCustomGrid::Create<TvlGrid>(this);
    lvFiles->SetName(QStringLiteral("lvFiles"));
    lvFiles->SetParent(this);
    lvFiles->SetAlign(alClient);
    lvFiles->LookAndFeel()->SetKind(lfStandard);
    lvFiles->LookAndFeel()->SetSkinName(String());
    lvFilesLevel1 = TvlGridLevel::Create<TvlGridLevel>(this);
    lvFilesLevel1->SetName(QStringLiteral("lvFilesLevel1"));
    lvFiles->RootLevel()->AddChild(lvFilesLevel1);
    lvFilesTableView1 = TvlCustomGridView::Create<TvlGridTableView>(this, lvFiles);
    lvFilesTableView1->SetName(QStringLiteral("lvFilesTableView1"));
    lvFilesLevel1->SetGridView(lvFilesTableView1);

    // One line of the table describes one column. Field is the address of the member that receives
    // the finished column, so the loop both creates the columns and fills the members. The table's
    // order is the order of creation.
    struct ColumnDesign {
        TvlGridColumn** Field;
        const char* Name;
        const char* Caption;
        const char* Properties;
        int Width;
        bool Visible;
        TAlignment Header;
    };
    const ColumnDesign columns[10] = {
        {&ColFile, "ColFile", " File", "TvlTextEditProperties", 252, true, taLeftJustify},
        {&ColTotalTime, "ColTotalTime", "Total Time", "TvlTextEditProperties", 77, true, taCenter},
        {&ColFileSize, "ColFileSize", "File Size", "TvlTextEditProperties", 78, true, taCenter},
        {&ColOutput, "ColOutput", "Output File", "TvlTextEditProperties", 64, false, taLeftJustify},
        {&ColTime, "ColTime", "Current Time", "TvlTextEditProperties", 77, true, taCenter},
        {&ColSize, "ColSize", "File Size", "TvlTextEditProperties", 79, true, taCenter},
        {&ColFPS, "ColFPS", "FPS", "TvlTextEditProperties", 45, true, taCenter},
        {&ColProgress, "ColProgress", " Progress", "TvlProgressBarProperties", 187, true, taLeftJustify},
        {&colFulPath, "colFulPath", "", "", 64, false, taLeftJustify},
        {&colStatus, "colStatus", " Status", "TvlImageComboBoxProperties", 50, true, taCenter},
    };
    for (const ColumnDesign& d : columns) {
        TvlGridColumn* column = lvFilesTableView1->CreateColumn();
        column->SetName(QString::fromLatin1(d.Name));
        column->SetCaption(QString::fromLatin1(d.Caption));
        // The properties class is chosen here because the code after the loop reaches through
        // Properties() to set alignment, bar colours and the status pictures.
        column->SetPropertiesClassName(QString::fromLatin1(d.Properties));
        column->SetWidth(d.Width);
        column->SetVisible(d.Visible);
        column->SetHeaderAlignmentHorz(d.Header);
        column->Options()->SetEditing(false);
        *d.Field = column;
    }
    // Every text column sits in the middle of its row, the hidden one too.
    for (TvlGridColumn* c : {ColFile, ColOutput})
        c->Properties()->Alignment()->SetVert(taVCenter);
    for (TvlGridColumn* c : {ColTotalTime, ColFileSize, ColTime, ColSize, ColFPS}) {
        c->Properties()->Alignment()->SetHorz(taCenter);
        c->Properties()->Alignment()->SetVert(taVCenter);
    }
    // Without the progress bar unit's registration the column has no bar.
    if (auto* bar = dynamic_cast<TvlProgressBarProperties*>(ColProgress->Properties())) {
        bar->SetBarBevelOuter(vlbvRaised);
        // Begin and end colour are the same, so the bar is filled in one flat colour with no blend
        // from left to right.
        bar->SetBeginColor(TColor(0xF9A577));
        bar->SetEndColor(TColor(0xF9A577));
        bar->SetPeakColor(TColor(0x804000));
        bar->SetSolidTextColor(true);
    }
    colStatus->SetMinWidth(50);
    colStatus->Options()->SetHorzSizing(false);
    colStatus->Options()->SetMoving(false);
    configureStatusColumn(colStatus->Properties(), ImgListStatus);

    {
        // The view repaints again also when a change in between raises.
        const TvlGridViewUpdateLock update(lvFilesTableView1);
        TvlGridTableOptionsData* data = lvFilesTableView1->OptionsData();
        data->SetEditing(false);
        data->SetInserting(false);
        data->SetDeleting(false);
        data->SetDeletingConfirmation(false);
        data->SetCancelOnExit(false);
        TvlGridTableOptionsCustomize* customize = lvFilesTableView1->OptionsCustomize();
        customize->SetColumnMoving(false);
        customize->SetColumnSorting(false);
        customize->SetColumnGrouping(false);
        customize->SetColumnFiltering(false);
        TvlGridTableOptionsSelection* selection = lvFilesTableView1->OptionsSelection();
        // With cell selection off, a click picks the whole row, which is the unit that jobs are
        // handled in.
        selection->SetCellSelect(false);
        // Several jobs are chosen with Ctrl and Shift clicks and removed together.
        selection->SetMultiSelect(true);
        selection->SetHideSelection(true);
        selection->SetInvertSelect(false);
        TvlGridTableOptionsView* view = lvFilesTableView1->OptionsView();
        view->SetCellEndEllipsis(true);
        // The visible columns' widths add up to 845, more than the 812 pixels the window opens
        // with; auto width fits them to the view.
        view->SetColumnAutoWidth(true);
        // The row height and the header height of 24 are repeated as plain numbers in
        // keepListVisible. Change them together, or the smallest window no longer shows two full
        // rows.
        view->SetDataRowHeight(24);
        view->SetHeaderHeight(24);
        view->SetGridLineColor(clSilver);
        view->SetGroupByBox(false);
        view->SetNoDataToDisplayInfoText(QStringLiteral(" "));
        lvFilesTableView1->Styles()->SetBackground(vlStyle1);
        lvFilesTableView1->Styles()->SetSelection(vlStyle2);
        lvFilesTableView1->Styles()->SetHeader(vlStyle3);
        lvFilesTableView1->SetPopupMenu(PopupMenu1);
        lvFilesTableView1->SetOnCellDblClick(TvlGridCellClickEvent(this, &TfrmMain::lvFilesTableView1CellDblClick));
    }
}

void TfrmMain::createStorage()
{
    KitAppRegistryStorage1 = make<TKitAppRegistryStorage>(this, nullptr, "KitAppRegistryStorage1");
    KitAppRegistryStorage1->SetRoot(QStringLiteral("Software"));
    // The form storage chains itself before the form's own show and close
    // handlers, so those must be set before it is loaded.
    KitFormStorage1 = new TKitFormStorage(this);
    // The storage's properties are set between Loading and Loaded, so Loaded finds the options,
    // the path and the list of stored properties complete.
    KitFormStorage1->Loading();
    KitFormStorage1->SetName(QStringLiteral("KitFormStorage1"));
    KitFormStorage1->SetAppStorage(KitAppRegistryStorage1);
    KitFormStorage1->SetAppStoragePath(QStringLiteral("Vorlane\\"));
    // The size too: a window the user made larger comes back as large.
    KitFormStorage1->SetOptions({fpState, fpSize, fpLocation});
    KitFormStorage1->SetStoredPropsPath(QStringLiteral("Options"));
    TStringList props;
    // Each entry is a component's name and one of its properties. Renaming edtOutPath or ShowLog1
    // without changing the entry would cut the link to the stored value.
    props.Add(QStringLiteral("edtOutPath.Text"));
    props.Add(QStringLiteral("ShowLog1.Checked"));
    KitFormStorage1->StoredProps()->Assign(&props);
    KitFormStorage1->Loaded();

    // The dialog shares the window's registry storage, so it can be made only once that exists.
    // WMStartup asks it for its stored values later.
    frmSettings = new TfrmSettings(this, KitAppRegistryStorage1);
}

void TfrmMain::FormCreate(TObject*)
{
    OpenDialog1->SetOptions({ofHideReadOnly, ofAllowMultiSelect, ofFileMustExist, ofEnableSizing});
    OpenDialog1->SetFilter(BuildOpenDialogFilter(*SplStr1));
    if (Application != nullptr)
        Application->OnException = TExceptionEvent(this, &TfrmMain::AppException);
    // The map starts with each of the ten columns at its own place, 0 to 9. The count matches the
    // column table in createJobList, so a change in the number of columns concerns both.
    for (int i = 0; i < 10; ++i)
        FColumnIndex[size_t(i)] = i;
    FSelection = std::make_unique<TPassData>();
}

void TfrmMain::FormShow(TObject*)
{
    if (!FFilesWndProcInstalled) {  // not again when shown after a hide
        // The old procedure is kept so the destructor can put it back. A second pass would save
        // FilesWndProc as the old one, and the grid's own procedure would be lost.
        FOldFilesWndProc = lvFiles->WindowProc;
        lvFiles->WindowProc = TWndMethod(this, &TfrmMain::FilesWndProc);
        FFilesWndProcInstalled = true;
    }
    lvFiles->SetAcceptFiles(true);
    ShowLogPanel();
    // The output folder is chosen once, after the stored settings are back.
    PostMessage(Handle(), WM_STARTUP, 0, 0);
}

// Takes the window's private messages out of the stream and passes everything else to TForm. They
// arrive through the message queue or a direct send, so a new one needs a case here or it ends in
// the default branch without effect.
void TfrmMain::Dispatch(TMessage& Message)
{
    switch (Message.Msg) {
    case WM_CONVERT_PROGRESS:
        WMConvertProgress(Message);
        return;
    case WM_TASK_FINISHED:
        WMTaskFinished(Message);
        return;
    case WM_STARTUP:
        WMStartup(Message);
        return;
    case WM_PREPARE_TASKS:
        WMPrepareTasks(Message);
        return;
    case WM_SHOW_LOG_LINES:
        WMShowLogLines(Message);
        return;
    default:
        TForm::Dispatch(Message);
    }
}

// Runs from the message that FormShow posts. Every show posts one, and FStarted lets only the
// first do the work. The order counts: ApplySettings reads what RestoreSettings brought back,
// ChooseOutputFolder tests the folder that RestorePlacement put into the box, and ShowLogPanel
// follows the report that may switch the log on.
void TfrmMain::WMStartup(TMessage&)
{
    if (FStarted)
        return;
    FStarted = true;
    // The settings dialog's stored values, then the window's own (its form
    // storage restored them when it was shown too, before the window was
    // mapped, at the size it has now).
    frmSettings->RestoreSettings();
    KitFormStorage1->RestorePlacement();
    ApplySettings();
    ChooseOutputFolder();
    reportSetAsideSettings();
    ShowLogPanel();
    keepHeaderCaptionsWhole();
}

// Writes one log line for each settings file that could not be used. A file without a second name
// gets the message for unreadable settings; otherwise the line gives both the file and the name it
// was set aside under. With nothing to report, the user's choice about the log stays as it was.
void TfrmMain::reportSetAsideSettings()
{
    const std::vector<TRegistrySetAside> files = TakeRegistrySetAside();
    if (files.empty())
        return;
    for (const TRegistrySetAside& f : files)
        AddLog(f.Aside.isEmpty() ? Format(LoadResString(MainConsts::SSettingsUnreadable), {f.File})
                                 : Format(LoadResString(MainConsts::SSettingsSetAside), {f.File, f.Aside}));
    // The defaults hid the log: show it so the user reads why.
    ShowLog1->SetChecked(true);
}

// Keeps the stored folder if it still exists, with spaces at its ends removed. Otherwise it falls
// back to a folder of the program's own under the user's documents, or under the home folder when
// no documents folder is known.
void TfrmMain::ChooseOutputFolder()
{
    const String stored = edtOutPath->Text().trimmed();
    if (!stored.isEmpty() && QFileInfo(stored).isDir()) {
        edtOutPath->SetText(stored);
        return;
    }
    String documents = KitComputerInfoEx1->Folders()->Personal();
    if (documents.isEmpty())
        documents = QDir::homePath();
    const String folder = QDir(documents).filePath(LoadResString(MainConsts::SOutputFolderName)) + u'/';
    // The folder is created if needed, and one that already exists counts as success. With
    // documents in /home/user/Documents and a folder name of Videos the box reads
    // /home/user/Documents/Videos/. If it cannot be created, the box is left empty.
    edtOutPath->SetText(QDir().mkpath(folder) ? folder : String());
}

// Raises the window's minimum height so that the list keeps its header and two rows between the
// fixed bands. The log panel counts only while it is visible, so the minimum changes as the log is
// opened and closed.
void TfrmMain::keepListVisible()
{
    int bands = Panel1->Height() + ToolBar1->Height() + ProgressBar1->Height() + panBottom->Height()
                + StatusBar1->Height();
    if (KitCaptionPanel1->Visible())
        bands += KitCaptionPanel1->Height();
    const int list = 2 + 24 + 2 * 24 + 2;  // borders, header, two rows
    TSizeConstraints c = Constraints();
    // Height less ClientHeight is the frame. With the heights set at creation the bands take 57 +
    // 140 + 17 + 36 + 19 = 269 and the list 76; with a frame of 30 that is 375, so 400 holds. An
    // open log of 150 makes it 525.
    const int minimum = std::max(400, bands + list + Height() - ClientHeight());
    // New constraints can resize the window, and FormResize calls this method again. Leaving when
    // nothing changed ends that circle.
    if (c.MinHeight == minimum)
        return;
    c.MinHeight = minimum;
    SetConstraints(c);
}

// Gives each column a minimum width at which its header caption fits. It needs a finished header
// layout and does nothing without one, which is why WMStartup calls it last.
void TfrmMain::keepHeaderCaptionsWhole()
{
    // The captions are measured as the header lays them out: once it has.
    auto* info = dynamic_cast<TvlGridTableViewInfo*>(lvFilesTableView1->ViewInfo());
    if (info == nullptr || !info->IsCalculated() || info->HeaderLayout() == nullptr)
        return;
    // Measured first: a new minimum lays the header out again.
    std::vector<std::pair<TvlGridColumn*, int>> widths;
    TvlGridHeaderViewInfo* header = info->HeaderLayout();
    for (int i = 0; i < header->Count(); ++i) {
        TvlGridColumnHeaderViewInfo* item = header->Items(i);
        // Minimum widths are only ever raised: a column with a minimum of 50 and a caption that
        // needs 58 gets 58, while one that already has 60 is left alone.
        if (item->Column()->MinWidth() < item->GetBestFitWidth())
            widths.emplace_back(item->Column(), item->GetBestFitWidth());
    }
    const TvlGridViewUpdateLock update(lvFilesTableView1);
    for (const auto& [column, width] : widths)
        column->SetMinWidth(width);
}

// A frame of the skin's changes the room around the client.
void TfrmMain::FormResize(TObject*)
{
    // A resize can arrive while the constructor is still making controls. The list is made after
    // all the bands that keepListVisible measures, so once it is there, they are too.
    if (lvFiles != nullptr)
        keepListVisible();
}

// Carries the dialog's applied values over to where they act: the priority goes to the encoder,
// the log level to the logger, and the rest into the window's own members. It runs at start-up and
// each time the dialog is accepted.
void TfrmMain::ApplySettings()
{
    const TSettingsValues& s = frmSettings->Applied();
    ThreadPriorityIndex = s.ThreadPriority;
    LogLevelIndex = s.LogLevel;
    // The stored index is cast straight to the enumeration, here and for the log level, so the
    // order of the choices must follow the order of the enumerators.
    FFEncoder->SetThreadPriority(TThreadPriority(ThreadPriorityIndex));
    FFLogger1->SetLogLevel(TLogLevel(LogLevelIndex));
    OpenOutputFolder = s.OpenOutputFolder;
    OverwriteFiles = s.OverwriteFiles;
    PlayVideoAfter = s.PlayVideoAfter;
    KeepAspect = s.KeepAspect;
    JoinFiles = s.JoinFiles;
    // Within 1 to 4: a text without digits must not make a run unthreaded.
    ThreadCount = s.ThreadCount();
}

// Reads the dialog's applied value at every call, unlike the settings that ApplySettings copies
// into members.
bool TfrmMain::ErrorMessagesHidden() const
{
    return frmSettings->Applied().ErrorMessages;
}

// Lets the header serve as a title bar: a left press is turned into the system's move command, and
// the window system then carries out the drag. Other buttons do nothing.
void TfrmMain::Panel1MouseDown(TObject* Sender, TMouseButton Button, TShiftState, int X, int Y)
{
    if (Button != mbLeft)
        return;
    // The press has given the mouse to the clicked control; it must be released before the move
    // can follow the mouse.
    SetCaptureControl(nullptr);
    // The command carries the press's place on the screen, as one chosen
    // with the mouse does.
    const auto* control = dynamic_cast<const TControl*>(Sender);
    // X and Y are relative to the control that was pressed: 10 inside Image2, which starts at 57,
    // is 67 on the panel. The sender itself therefore has to convert them to the screen. Without a
    // control the command carries 0.
    const TPoint at = control != nullptr ? control->ClientToScreen(TPoint{X, Y}) : TPoint{0, 0};
    Perform(WM_SYSCOMMAND, WPARAM(SC_MOVE) + WPARAM(HTCAPTION), control != nullptr ? MakeLParam(at.X, at.Y) : 0);
}

// The band stretches between the two end pictures; the right one keeps to the edge.
void TfrmMain::Panel1Resize(TObject*)
{
    if (Image3 == nullptr)
        return;
    Image3->SetLeft(Panel1->Width() - Image3->Width());
    // At a header width of 1000 the right picture moves to 943 and the band gets 943 - 57 = 886.
    // On a very narrow header the difference would turn negative, so it stops at 0.
    const int band = std::max(0, Image3->Left() - Image2->Left());
    // The band is drawn again only when its width has changed, and the new width is set first
    // because the drawing goes by it.
    if (band != Image2->Width()) {
        Image2->SetWidth(band);
        loadHeaderBand();
    }
}

// The band is drawn at its width: its lettering keeps its shape on a wide
// window, and only the plain middle of the band grows.
void TfrmMain::loadHeaderBand()
{
    LoadBandArtwork(Image2, "header_band", Panel1->Color(), 400, 290);
}

// Leaves through Close, so FormCloseQuery ends adding, preparation and encoding before the window
// goes.
void TfrmMain::bExitClick(TObject*)
{
    Close();
}

void TfrmMain::chkVerNumClick(TObject*)
{
    // Adding is finished first, so the libraries are not unloaded while files are still being
    // taken in.
    FinishAdding();
    FFEncoder->UnloadAVLibs();
}

void TfrmMain::Help1Click(TObject*)
{
    OpenOnDesktop(UserGuideFile());
}

void TfrmMain::HomePage1Click(TObject*)
{
    OpenOnDesktop(HomePageAddress());
}

void TfrmMain::Update1Click(TObject*)
{
    OpenOnDesktop(UpdateAddress());
}

void TfrmMain::Settings1Click(TObject*)
{
    // Any other answer than OK leaves the encoder, the logger and the copied settings as they
    // were.
    if (frmSettings->Execute() == mrOk)
        ApplySettings();
}

void TfrmMain::About1Click(TObject*)
{
    // The box is made on first use and kept in AboutBox, so later calls go straight to showing it.
    if (AboutBox == nullptr) {
        AboutBox = new TfrmAbout(this);
        // As a form made by the application: its OnCreate reads the version.
        AboutBox->AfterConstruction();
        AboutBox->SetReference(&AboutBox);
    }
    AboutBox->ShowModal();
}

// Sets both items each time the menu opens, from the state at that moment. With Settings disabled
// during a conversion, its handler cannot change priority, log level or thread count in the middle
// of a run.
void TfrmMain::PopupMenu2Popup(TObject*)
{
    Settings1->SetEnabled(!FConverting);
    About1->SetEnabled(!FConverting);
}

// Closing is never refused: whatever is under way is ended instead. Adding and preparation go
// first so that neither can hand over new work, and the handlers come off before the stop so the
// encoder does not report to a window that is closing.
void TfrmMain::FormCloseQuery(TObject*, bool& CanClose)
{
    FinishAdding();
    // A run still being prepared never starts.
    FPreparation.reset();
    FFEncoder->OnProgress = {};
    FFEncoder->OnTerminate = {};
    FFEncoder->Stop(true);
    CanClose = true;
}

void TfrmMain::FreeJobs()
{
    FJobs.clear();
}

// Translates a task's number in the current run into its row in the list. With FTaskRows holding
// 0, 2, 3, task 1 gives row 2, while task 3 or a negative number gives -1. Callers have to test
// for -1 before using the row. The size is cast to int so that the comparison with TaskIndex stays
// signed.
int TfrmMain::RowOfTask(int TaskIndex) const
{
    return TaskIndex >= 0 && TaskIndex < int(FTaskRows.size()) ? FTaskRows[size_t(TaskIndex)] : -1;
}

// Writes into the view's data, not into a drawn cell. Column is the window's own column number,
// which Col turns into the grid's; the row is passed on unchecked, so it must be a valid one.
void TfrmMain::SetGridValue(int Row, int Column, const Variant& Value)
{
    lvFilesTableView1->DataController()->SetValue(Row, Col(Column), Value);
}

// Goes through the same column translation as SetGridValue, so what was written under a row and
// column is read back with the same pair.
Variant TfrmMain::GridValue(int Row, int Column) const
{
    return lvFilesTableView1->DataController()->GetValue(Row, Col(Column));
}
