// The skin data component's published side: properties, the form
// property "SkinStream", the skin file, and handing over to the manager.
#include <algorithm>

#include <QFile>
#include <QFileInfo>
#include <QTimer>
#include <QtEndian>

#include "platform/controls/Forms.h"
#include "platform/controls/Messages.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/DeviceContext.h"
#include "platform/graphics/Graphics.h"
#include "platform/graphics/ImgList.h"
#include "platform/graphics/SysMetrics.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/TypInfo.h"
#include "skin/SknData.h"
#include "skin/SknForm.h"
#include "skin/SknManage.h"
#include "skin/SknReader.h"

namespace {

// The names stand in the order of the enumerators in SknData.h, and nothing here ties the two
// together: sfMainform is 0 and sfDLL is 3. A new or moved enumerator needs its name at the same
// position here, and the same holds for the two arrays below.
constexpr const char* formTypeNames[] = {"sfMainform", "sfOnlyThisForm", "sfDialog", "sfDLL"};
constexpr const char* controlTypeNames[] = {
    "xcMainMenu", "xcPopupMenu", "xcMenuItem", "xcToolbar", "xcControlbar", "xcCombo", "xcCheckBox",
    "xcRadioButton", "xcProgress", "xcScrollbar", "xcEdit", "xcButton", "xcBitBtn", "xcSpeedButton", "xcSpin",
    "xcPanel", "xcGroupBox", "xcStatusBar", "xcTab", "xcTrackBar", "xcSystemMenu", "xcFastReport"};
constexpr const char* optionNames[] = {
    "xoMDIScrollbar", "xoMenuMerge", "xoTransparent", "xoPreview", "xoParentBackGround", "xoNoFocusRect",
    "xoToolbarBK", "xoToolbarButton", "xoMDIChildBorder", "xoMenuBG", "xoCaptionButtonHint", "xoFormScrollbar"};

// Further control classes and the skinner kind each gets; the first line
// of a class wins.
constexpr const char* defaultSkin3rd[] = {
    "TCategoryButtons=scrollbar", "TPngSpeedbutton=pngspeedbutton", "TPngBitBtn=pngbitbtn",
    "TVirtualStringTree=scrollbar", "TVirtualDrawTree=scrollbar", "TTBXDockablePanel=Panel",
    "TAdvPanelGroup=scrollbar", "TComboboxex=combobox", "TRxSpeedButton=speedbutton", "THTMLViewer=scrollbar",
    "TDBCtrlGrid=scrollbar", "TfrSpeedButton=speedbutton", "TfrTBButton=speedbutton", "TControlBar=Panel",
    "TTBDock=Panel", "TTBToolbar=Panel", "TImageEnMView=scrollbar", "TImageEnView=scrollbar",
    "TAdvMemo=scrollbar", "TDBAdvMemo=scrollbar", "TvlDBLookupComboBox=combobox", "TvlDBComboBox=combobox",
    "TvlDBDateEdit=combobox", "TvlDBImageComboBox=combobox", "TvlDBCalcEdit=combobox", "TvlDBBlobEdit=combobox",
    "TvlDBPopupEdit=combobox", "TvlDBFontNameComboBox=combobox", "TvlDBShellComboBox=combobox",
    "TRxLookupEdit=combobox", "TRxDBLookupCombo=combobox", "TBxGroup=panel", "TBxButton=button",
    "TBxBitbtn=bitbtn", "TBxMenuButton=menubtn", "TBxCheckGroup=CheckGroup", "TBxRadioGroup=Radiogroup",
    "TBxButtonEdit=Edit", "TBxDBRadioGroup=Radiogroup", "TBxDBRadioButton=Radiobutton",
    "TBxDateTimeEdit=combobox", "TBxColorEdit=combobox", "TBxDateTimePicker=combobox",
    "TBxDBDateTimeEdit=combobox", "TBxDbColorEdit=combobox", "TBxDBDateTimePicker=combobox",
    "TLMDButton=bitbtn", "TLMDGroupBox=Groupbox", "TDBCheckboxEh=Checkbox", "TDBCheckboxEh=Checkbox",
    "TLMDCHECKBOX=Checkbox", "TLMDDBCHECKBOX=Checkbox", "TLMDRadiobutton=Radiobutton", "TLMDCalculator=panel",
    "TLMDGROUPBOX=Panel", "TLMDSIMPLEPANEL=Panel", "TLMDDBCalendar=Panel", "TLMDButtonPanel=Panel",
    "TLMDLMDCalculator=Panel", "TLMDHeaderPanel=Panel", "TLMDTechnicalLine=Panel", "TLMDLMDClock=Panel",
    "TLMDTrackbar=panel", "TLMDListCombobox=combobox", "TLMDCheckListCombobox=combobox",
    "TLMDHeaderListCombobox=combobox", "TLMDImageCombobox=combobox", "TLMDColorCombobox=combobox",
    "TLMDFontCombobox=combobox", "TLMDFontSizeCombobox=combobox", "TLMDFontSizeCombobox=combobox",
    "TLMDPrinterCombobox=combobox", "TLMDDriveCombobox=combobox", "TLMDCalculatorComboBox=combobox",
    "TLMDTrackBarComboBox=combobox", "TLMDCalendarComboBox=combobox", "TLMDTreeComboBox=combobox",
    "TLMDRADIOGROUP=radiogroup", "TLMDCheckGroup=CheckGroup", "TLMDDBRADIOGROUP=radiogroup",
    "TLMDDBCheckGroup=CheckGroup", "TLMDCalculatorEdit=edit", "TLMDEDIT=Edit", "TLMDMASKEDIT=Edit",
    "TLMDBROWSEEDIT=Edit", "TLMDEXTSPINEDIT=Edit", "TLMDCALENDAREDIT=Edit", "TLMDFILEOPENEDIT=Edit",
    "TLMDFILESAVEEDIT=Edit", "TLMDCOLOREDIT=Edit", "TLMDDBEDIT=Edit", "TLMDDBMASKEDIT=Edit",
    "TLMDDBEXTSPINEDIT=Edit", "TLMDDBSPINEDIT=Edit", "TLMDDBEDITDBLookup=Edit", "TLMDEDITDBLookup=Edit",
    "TDBLookupCombobox=Combobox", "TWWDBCombobox=Combobox", "TWWDBLookupCombo=Combobox",
    "TWWDBCombobox=Combobox", "TWWKeyCombo=Combobox", "TWWTempKeyCombo=combobox",
    "TWWDBDateTimePicker=Combobox", "TWWRADIOGROUP=radiogroup", "TWWDBEDIT=Edit", "TvlButton=bitbtn",
    "TvlDBRadioGroup=radiogroup", "TvlRadioGroup=radiogroup", "TvlGroupbox=groupbox", "TOVCPICTUREFIELD=Edit",
    "TOVCDBPICTUREFIELD=Edit", "TOVCSLIDEREDIT=Edit", "TOVCDBSLIDEREDIT=Edit", "TOVCSIMPLEFIELD=Edit",
    "TOVCDBSIMPLEFIELD=Edit", "TO32DBFLEXEDIT=Edit", "TOVCNUMERICFIELD=Edit", "TOVCDBNUMERICFIELD=Edit"};
// The count includes classes that are listed twice, such as TDBCheckboxEh and TWWDBCombobox.
// Adding or removing a line without changing this number stops the build.
static_assert(std::size(defaultSkin3rd) == 118);

}  // namespace

const TEnumInfo SkinFormTypeInfo{"TSkinFormType", formTypeNames};
const TEnumInfo SkinControlTypeInfo{"TSkinControlType", controlTypeNames};
const TEnumInfo SkinOptionInfo{"TSkinOption", optionNames};

// The table is built on the first call and shared by every instance. Version and SkinStore are
// listed with setters that do nothing, so values stored in a form are accepted and dropped. Active
// may be read before SkinStream, because SetActive only keeps the flag while the form loads and
// Loaded acts on it afterwards.
const TClassInfo& TSkinData::StaticClassInfo()
{
    // Every property is stored: none has a stored default.
    static const TClassInfo info =
        TClassInfoBuilder<TSkinData>("TSkinData", &TComponent::StaticClassInfo())
            .Bool("Active", &TSkinData::Active, &TSkinData::SetActive)
            .Int("DisableTag", &TSkinData::DisableTag, &TSkinData::SetDisableTag)
            .Set("SkinControls", SkinControlTypeInfo, &TSkinData::SkinControls, &TSkinData::SetSkinControls)
            .Set("Options", SkinOptionInfo, &TSkinData::Options, &TSkinData::SetOptions)
            .Object("Skin3rd", &TSkinData::Skin3rd,
                    [](TSkinData& d, TStrings* v) { d.SetSkin3rd(v); })
            .Str("SkinFile", &TSkinData::SkinFile, &TSkinData::SetSkinFile)
            .Str("SkinStore", &TSkinData::SkinStore, &TSkinData::SetSkinStore)
            .Enum("SkinFormtype", SkinFormTypeInfo, &TSkinData::SkinFormtype, &TSkinData::SetSkinFormtype)
            .Str("Version", &TSkinData::Version, &TSkinData::SetVersion)
            .Bool("MenuUpdate", &TSkinData::MenuUpdate, &TSkinData::SetMenuUpdate)
            .Bool("MenuMerge", &TSkinData::MenuMerge, &TSkinData::SetMenuMerge)
            .Binary("SkinStream", &TSkinData::SkinStream, &TSkinData::SetSkinStream)
            .Stored(true)
            .Build();
    return info;
}

const TClassInfo* TSkinData::ClassInfo() const
{
    return &StaticClassInfo();
}

void TSkinData::initComponent()
{
    // xcSystemMenu is 20, so the shift gives 1 << 21 and the subtraction sets bits 0 to 20: every
    // kind up to the system menu. xcFastReport, bit 21, stays out. The expression depends on the
    // enumerator order, so a kind inserted before xcSystemMenu joins the default set.
    FSkinControls = TSkinControlTypes::fromBits((uint64_t{1} << (xcSystemMenu + 1)) - 1);
    FSkinControls.Exclude(xcMenuItem);
    FOptions = TSkinOptions{xoPreview, xoToolbarBK, xoCaptionButtonHint};
    // Must run before any property is set: SetSkin3rd uses this list without a null check.
    FSkin3rd = std::make_unique<TStringList>();
    for (const char* line : defaultSkin3rd)
        FSkin3rd->Add(String::fromLatin1(line));
}

TStrings* TSkinData::Skin3rd() const
{
    return FSkin3rd.get();
}

void TSkinData::SetSkin3rd(const TStrings* Value)
{
    // Replaces the whole list, built-in lines included. A form that stores its own Skin3rd keeps
    // the defaults only if its lines repeat them.
    FSkin3rd->Assign(Value);
}

String TSkinData::SkinStore() const
{
    const bool designing = ComponentState().Contains(csDesigning);
    return String::fromLatin1(designing && !FSkinBytes.isEmpty() ? "(Good)" : "(none)");
}

QByteArray TSkinData::SkinStream() const
{
    // Four bytes are reserved first and then overwritten with the count in little-endian order,
    // whatever the machine. A skin of 3 bytes gives 03 00 00 00 and the 3 bytes, 7 in all; no skin
    // gives four zero bytes, which SetSkinStream takes as "no skin" without an error.
    QByteArray value(4, '\0');
    qToLittleEndian<int32_t>(int32_t(FSkinBytes.size()), value.data());
    return value + FSkinBytes;
}

void TSkinData::SetSkinStream(const QByteArray& Value)
{
    // A count that is negative, or larger than what follows, is a damaged
    // property: the skin is skipped and the form goes on loading.
    if (Value.size() < 4) {
        FSkinBytes.clear();
        return;
    }
    const int32_t count = qFromLittleEndian<int32_t>(Value.constData());
    // With a value of 10 bytes, a count of 6 passes and 7 is refused; bytes beyond the count are
    // ignored. A count of 0 comes through here too, but as a form saved without a skin, so it sets
    // no error text.
    if (count <= 0 || count > Value.size() - 4) {
        FSkinBytes.clear();
        if (count != 0)
            FLastError = String::fromLatin1("The stored skin is damaged");
        return;
    }
    // At design time only the bytes are kept, for SkinStore to show and SkinStream to write back;
    // nothing is parsed.
    FSkinBytes = Value.mid(4, count);
    if (ComponentState().Contains(csDesigning))
        return;
    // The result is not tested here: Loaded later looks at FSkinLoaded and reports FLastError.
    // While the form is still being read, the SkinChanged below returns at once, and the manager
    // test keeps it from calling Loaded early to create one.
    LoadSkin(FSkinBytes);
    // Set at run time on a component that skins windows: they follow.
    if (SkinManager() != nullptr)
        SkinChanged();
}

void TSkinData::SetSkinFile(const String& Value)
{
    // Cleared before any check, so an empty name or a missing file also leaves the component
    // unloaded. Until a later load succeeds, SetActive(true) then queues nothing.
    FSkinLoaded = false;
    FSkinFile = Value;
    if (ComponentState().Contains(csDesigning)) {
        // At design time a new file name discards the stored skin, while clearing the name keeps
        // it.
        if (!Value.isEmpty())
            FSkinBytes.clear();
        return;
    }
    if (Value.isEmpty())
        return;
    const QFileInfo info(Value);
    if (!info.exists())
        return;  // a missing file is ignored
    // Refused as the reader refuses a damaged skin: the objects of the last
    // good skin stay, the component is not loaded.
    const auto refuse = [this](const String& message) {
        // The stored bytes go as well, so SkinStream no longer hands out the earlier skin.
        // SkinChanged still runs, as after a successful load, so the form skinners drop their
        // caption buttons.
        FSkinBytes.clear();
        FLastError = message;
        SkinChanged();
    };
    // A device or a pipe has no size to check: opening a pipe without a
    // writer blocks, and a device may never end.
    if (!info.isFile())
        return refuse(LoadResString(SknReaderConsts::SNotAFile));
    QFile file(Value);
    if (!file.open(QIODevice::ReadOnly))
        return;
    if (file.size() > TSkinReader::MaxFileSize)
        return refuse(LoadResString(SknReaderConsts::SFileTooLarge));
    // The file may grow after its size was read: never take more than one
    // byte past the largest skin.
    QByteArray bytes;
    char chunk[64 * 1024];
    while (bytes.size() <= TSkinReader::MaxFileSize) {
        // The request shrinks near the limit: with 10 bytes still free it asks for at most 11. The
        // buffer can therefore reach MaxFileSize + 1 and no more, and that one extra byte is what
        // the test after the loop recognises.
        const qint64 got = file.read(chunk, std::min<qint64>(sizeof chunk, TSkinReader::MaxFileSize + 1 - bytes.size()));
        if (got <= 0)
            break;
        bytes.append(chunk, got);
    }
    if (bytes.size() > TSkinReader::MaxFileSize)
        return refuse(LoadResString(SknReaderConsts::SFileTooLarge));
    FSkinBytes = std::move(bytes);
    // SkinChanged follows whether or not the container was accepted; the outcome is in FSkinLoaded
    // and FLastError.
    LoadSkin(FSkinBytes);
    SkinChanged();
}

void TSkinData::SetActive(bool Value)
{
    if (Value == FActive)
        return;
    FActive = Value;
    const TComponentState state = ComponentState();
    // During loading only the flag is stored. Loaded registers the component and starts the
    // skinning once all properties are in.
    if (state.Contains(csDesigning) || state.Contains(csLoading) || state.Contains(csReading))
        return;
    // A component that never passed Loaded (made at run time) still finds a manager.
    TSkinManage& manager = SkinManager() != nullptr ? *SkinManager() : CreateSkinManager();
    // This runs at every change of Active, and Loaded registers as well, so the manager is handed
    // the same component repeatedly.
    manager.RegisterSkinData(this);
    switch (FSkinFormtype) {
    case sfOnlyThisForm:
        // Here the component becomes the current skin data even when it has no skin yet; the
        // sfMainform case below checks for a loaded skin first. In both, action 1 is queued for
        // switching on and 2 for switching off, while SkinChanged uses 3.
        manager.SetCurrentSkinData(this);
        if (Value && !FSkinLoaded)
            return;
        manager.QueueAction(Value ? 1 : 2, 250);
        return;
    // For these two kinds a change of Active after loading only stores the flag and registers the
    // component; no action is queued.
    case sfDialog:
    case sfDLL: return;
    case sfMainform:
        if (Value) {
            if (!FSkinLoaded)
                return;
            manager.SetCurrentSkinData(this);
            manager.QueueAction(1, 250);
            manager.AddStart();
        } else {
            manager.SetCurrentSkinData(this);
            manager.QueueAction(2, 250);
        }
        return;
    }
}

void TSkinData::Loaded()
{
    // Also called by SkinChanged for a component made at run time, when no manager exists yet. It
    // must therefore create the manager on every path but the design-time one, which SkinChanged
    // has already ruled out.
    TComponent::Loaded();
    if (ComponentState().Contains(csDesigning))
        return;
    TSkinManage& manager = CreateSkinManager();
    manager.RegisterSkinData(this);
    const TNonClientFont caption = GetNonClientMetrics().lfCaptionFont;
    FCaptionFont = std::make_unique<TFont>();
    FCaptionFont->SetName(String::fromLatin1(caption.Name));
    FCaptionFont->SetHeight(caption.Height);
    FCaptionFont->SetStyle(caption.Bold ? TFontStyles{fsBold} : TFontStyles{});
    if (FSkinFormtype != sfMainform) {
        // No hook: this component skins its owner form, now, and the
        // actions it queues later run without waiting for an activation.
        manager.SetOn(true);
        manager.AddStart();
        // An owner that is not a form, or an inactive component, skins nothing at this point.
        if (auto* form = dynamic_cast<TCustomForm*>(Owner()); form != nullptr && FActive)
            manager.SkinWindow(form);
        // The hook, the menu adjustment and the icon bitmap below are reached only by sfMainform.
        return;
    }
    manager.InstallHook();
    if (FActive) {
        if (!FSkinLoaded) {
            // Reset so that a later SetActive(true), after a good skin was loaded, counts as a
            // change; with the flag left set, the equality test there would return at once.
            FActive = false;
            reportUnreadableSkin();
        } else {
            manager.SetCurrentSkinData(this);
            manager.QueueAction(1, 250);
        }
    }
    // Keeps the menu kinds consistent: with the main menu skinned, single menu items are not
    // handled separately; without it, the system menu is left alone too. This overrides what the
    // form stored in SkinControls.
    if (FSkinControls.Contains(xcMainMenu))
        FSkinControls.Exclude(xcMenuItem);
    else
        FSkinControls.Exclude(xcSystemMenu);
    buildAppIconBitmap();
}

void TSkinData::buildAppIconBitmap()
{
    const TIcon* icon = Application != nullptr ? Application->Icon() : nullptr;
    if (icon == nullptr || icon->Empty()) {
        // Empties the bitmap but keeps the object, so AppIconBitmap still returns a usable
        // pointer.
        FAppIconBitmap->Assign(nullptr);
        return;
    }
    const int w = GetSystemMetrics(SM_CXSMICON), h = GetSystemMetrics(SM_CYSMICON);
    FAppIconBitmap->SetPixelFormat(pf24bit);
    FAppIconBitmap->SetSize(w, h);
    TCanvas* canvas = FAppIconBitmap->Canvas();
    canvas->Brush()->SetColor(TColor(0xFF00FF));
    // The fill has to come before the icon: pixels the icon leaves uncovered keep the key colour
    // and turn transparent. The colour has equal red and blue parts, so it reads the same in
    // either byte order.
    canvas->FillRect(Rect(0, 0, w, h));
    // The small picture, or the large one brought to the small size; its
    // edges are not blended with the magenta that is keyed out.
    DrawIconOnKey(icon, canvas, Rect(0, 0, w, h));
    FAppIconBitmap->SetTransparentColor(TColor(0xFF00FF));
    FAppIconBitmap->SetTransparent(true);
}

TImageList* TSkinData::MenuImages()
{
    // Built on the first call only. If the resource is missing, the empty list is kept and the
    // load is not tried again.
    if (!FMenuImages) {
        FMenuImages = std::make_unique<TImageList>(nullptr);
        FMenuImages->SetWidth(16);
        FMenuImages->SetHeight(16);
        TBitmap glyphs;
        // The strip is cut by the 16-pixel width set above, so a strip of 64 x 16 gives the images
        // 0 to 3.
        if (LoadResourceBitmap(String::fromLatin1("TARNOVEMENU"), &glyphs))
            FMenuImages->AddMasked(&glyphs, clWhite);
    }
    return FMenuImages.get();
}

void TSkinData::ShowCaptionHint(const TRect& R, const String& Text)
{
    // While a hint is shown a second call changes neither its text nor its place; call
    // HideCaptionHint first to show another.
    if (!FOptions.Contains(xoCaptionButtonHint) || FHintShown)
        return;
    TRect bounds = FHintWindow->CalcHintRect(500, Text, nullptr);
    // The measured rectangle starts at the origin and is moved as a whole: 0, 0, 80, 18 with R at
    // 300, 40 becomes 300, 40, 380, 58.
    OffsetRect(bounds, R.Left, R.Top);
    FHintWindow->ActivateHint(bounds, Text);
    FHintShown = true;
}

void TSkinData::HideCaptionHint()
{
    if (!FHintShown)
        return;
    // Only the window goes away; the hint object stays for the next ShowCaptionHint.
    FHintWindow->ReleaseHandle();
    FHintShown = false;
}

void TSkinData::reportUnreadableSkin()
{
    // Reported once, through the application's exception path, after the
    // form exists: never a modal box from inside the reader.
    if (FLastError.isEmpty() || Application == nullptr)
        return;
    // The text is copied and the member cleared, so the same failure is not reported again. The
    // lambda captures the copy and not the component, which may be destroyed before the timer
    // fires.
    const String message = FLastError;
    FLastError.clear();
    QTimer::singleShot(0, [message] {
        try {
            // HandleException is given no message, so the exception is thrown and caught here to
            // be the current one during the call. Application is tested again because the program
            // may be closing by the time this runs.
            throw Exception(message);
        } catch (const Exception&) {
            if (Application != nullptr)
                Application->HandleException(nullptr);
        }
    });
}

void TSkinData::SkinChanged()
{
    // Nothing is announced while the form loads; Loaded queues the first action itself.
    const TComponentState state = ComponentState();
    if (state.Contains(csDesigning) || state.Contains(csReading) || state.Contains(csLoading))
        return;
    if (SkinManager() == nullptr)
        Loaded();
    TSkinManage& manager = *SkinManager();
    // Done at once and before the On test, so the skinners let go of their buttons even when no
    // action is queued, and not only when the queued one runs.
    dropCaptionButtons();
    if (manager.On()) {
        manager.SetCurrentSkinData(this);
        manager.QueueAction(3, 250);
    }
}

void TSkinData::dropCaptionButtons()
{
    if (TSkinManage* manager = SkinManager())
        for (TSknForm* skinner : manager->Skinners())
            if (skinner->SkinData() == this)
                skinner->DropCaptionButtons();
}

void TSkinData::DoFormSkin(intptr_t Handle, const String& ClassName, bool& DoSkin)
{
    (void)Handle;
    // An assigned handler replaces the built-in exclusions below completely. It has to refuse the
    // month calendar itself if that should stay unskinned.
    if (OnFormSkin) {
        OnFormSkin(this, ClassName, DoSkin);
        return;
    }
    // DoSkin is only ever turned off here; otherwise the caller's value stands. Having
    // xcFastReport in the set excludes classes whose name starts with "Tfr" (case matters), and
    // the default set lacks it, so by default they pass.
    if (ClassName == QLatin1String("SysMonthCal32"))
        DoSkin = false;
    else if (FSkinControls.Contains(xcFastReport) && ClassName.startsWith(QLatin1String("Tfr")))
        DoSkin = false;
}

void TSkinData::DoSkinChanged()
{
    if (OnSkinChanged)
        OnSkinChanged(this);
}

String AnsiToWide(const QByteArray& Text)
{
    return QString::fromLocal8Bit(Text);
}

String WideCopy(const String& Text, int Count)
{
    // The test for negative counts is needed because QString::left returns the whole text for
    // them: "abc" with -1 would give "abc" instead of nothing. Characters are UTF-16 units, so a
    // cut can fall inside a surrogate pair.
    return Count <= 0 ? String() : Text.left(Count);
}

int SkinDrawText(HDC DC, const String& Text, TRect& R, uint32_t Flags)
{
    // Without a DC the result is 0 and R stays as the caller passed it.
    return DC != nullptr ? DrawText(DC, Text, R, Flags) : 0;
}

TWinControl* FindControlByHandle(HWND Handle)
{
    // The cast also turns a receiver that is not a TWinControl into nullptr, so callers need only
    // the one null test.
    return dynamic_cast<TWinControl*>(FindReceiver(Handle));
}
