// vlImage.h - the image editor: a picture kept in a blob edit value as the
// graphic's own file bytes, shown fitted, centred or scrolled, and replaced
// through the clipboard, a file dialog or its context menu.
#pragma once
#include <functional>
#include <memory>
#include <vector>

#include "platform/controls/Menus.h"
#include "platform/graphics/Graphics.h"
#include "platform/graphics/ImgList.h"
#include "ui/editors/vlEdit.h"
#include "ui/editors/vlFilterControlUtils.h"

class TStartupList;
class TvlCustomImage;

// ---- graphic classes and picture values --------------------------------------------

// A graphic class as a value: its name, how to make one, and what its files
// are called.
struct TGraphicClassInfo {
    String Name;
    std::function<std::unique_ptr<TGraphic>()> Create;
    String DefaultExtension;
    String Filter;  // "description (*.ext)|*.ext"
};
using TGraphicClass = const TGraphicClassInfo*;

// TBitmap, TIcon, the PNG class, TJPEGImage: the order lookups go in.
const std::vector<TGraphicClass>& RegisteredGraphicClasses();
// The first class of that name, case ignored; nullptr when none.
TGraphicClass FindGraphicClass(const String& AName);
// The registered class of a graphic (by its class name); nullptr when none.
TGraphicClass GraphicClassOf(const TGraphic* AGraphic);

// No graphic, or one that reports itself empty.
bool IsPictureEmpty(const TPicture* APicture);
// Reads a blob value (with or without its 8-byte header) into the picture
// through a new graphic of AGraphicClass (a bitmap without one). A non-blob
// value, a value shorter than the header or bytes no reader accepts leave
// the picture empty: this never raises.
void LoadPictureFromValue(TPicture* APicture, TGraphicClass AGraphicClass, const Variant& AValue);
// The graphic's own stream form; empty for an empty picture.
AnsiString SavePictureToValue(const TPicture* APicture);

// The class a picture editor reads and pastes with: AClass when set; else
// TBitmap when pasting (nullptr otherwise), which AChoose may change.
TGraphicClass ChooseGraphicClass(TGraphicClass AClass, bool APastingFromClipboard,
                                 const std::function<void(TGraphicClass&)>& AChoose);

// ---- settings ---------------------------------------------------------------------------

enum TvlImageTransparency { gtDefault, gtOpaque, gtTransparent };
enum TvlPopupMenuItem { pmiCut, pmiCopy, pmiPaste, pmiDelete, pmiLoad, pmiSave, pmiCustom };
using TvlPopupMenuItems = TSet<TvlPopupMenuItem>;

class TvlPopupMenuLayout : public TPersistent {
public:
    explicit TvlPopupMenuLayout(TvlCustomImage* AImage);
    ~TvlPopupMenuLayout() override;
    String ClassName() const override { return String::fromLatin1("TvlPopupMenuLayout"); }
    const TClassInfo* ClassInfo() const override;
    static const TClassInfo& StaticClassInfo();
    void Assign(const TPersistent* Source) override;

    TvlPopupMenuItems MenuItems() const { return FMenuItems; }
    void SetMenuItems(TvlPopupMenuItems Value) { FMenuItems = Value; }
    const String& CustomMenuItemCaption() const { return FCustomMenuItemCaption; }
    void SetCustomMenuItemCaption(const String& Value) { FCustomMenuItemCaption = Value; }
    // An empty bitmap is made on the first read.
    TBitmap* CustomMenuItemGlyph();
    // nullptr frees the glyph; a bitmap is copied.
    void SetCustomMenuItemGlyph(const TBitmap* Value);
    TvlCustomImage* Image() const { return FImage; }

private:
    TvlCustomImage* FImage;
    TvlPopupMenuItems FMenuItems{pmiCut, pmiCopy, pmiPaste, pmiDelete, pmiLoad, pmiSave};
    String FCustomMenuItemCaption;
    std::unique_ptr<TBitmap> FCustomMenuItemGlyph;
};

using TvlImageAssignPictureEvent = TDelegate<void(TObject* Sender, const TPicture* Picture)>;
using TvlImageGraphicClassEvent =
    TDelegate<void(TObject* AItem, int ARecordIndex, bool APastingFromClipboard, TGraphicClass& AGraphicClass)>;
using TvlImageEditGraphicClassEvent =
    TDelegate<void(TObject* Sender, bool APastingFromClipboard, TGraphicClass& AGraphicClass)>;

class TvlCustomImageProperties : public TvlCustomEditProperties {
public:
    explicit TvlCustomImageProperties(TPersistent* AOwner);
    ~TvlCustomImageProperties() override;
    String ClassName() const override { return String::fromLatin1("TvlCustomImageProperties"); }
    const TClassInfo* ClassInfo() const override;
    static const TClassInfo& StaticClassInfo();
    void Assign(const TPersistent* Source) override;

    const String& Caption() const { return FCaption; }
    void SetCaption(const String& Value);
    bool Center() const { return FCenter; }
    void SetCenter(bool Value);
    const String& CustomFilter() const { return FCustomFilter; }
    void SetCustomFilter(const String& Value) { FCustomFilter = Value; }
    int DefaultHeight() const { return FDefaultHeight; }
    TGraphicClass GraphicClass() const { return FGraphicClass; }
    void SetGraphicClass(TGraphicClass Value);
    // Empty for no class; an unknown name keeps the class.
    String GraphicClassName() const;
    void SetGraphicClassName(const String& Value);
    bool IsGraphicClassNameStored() const { return FGraphicClass != GetDefaultGraphicClass(); }
    // The pseudo-property that keeps a nil class across streaming: written
    // (True) only for an empty name; reading it, whatever the value, empties
    // the name.
    bool IsGraphicClassNameEmpty() const { return FGraphicClass == nullptr; }
    void ReadIsGraphicClassNameEmpty(bool) { SetGraphicClassName(String()); }
    TvlImageTransparency GraphicTransparency() const { return FGraphicTransparency; }
    void SetGraphicTransparency(TvlImageTransparency Value);
    TvlPopupMenuLayout* PopupMenuLayout() const { return FPopupMenuLayout.get(); }
    void SetPopupMenuLayout(const TvlPopupMenuLayout* Value) { FPopupMenuLayout->Assign(Value); }
    bool Proportional() const { return FProportional; }
    void SetProportional(bool Value);
    bool ShowFocusRect() const { return FShowFocusRect; }
    void SetShowFocusRect(bool Value);
    bool Stretch() const { return FStretch; }
    void SetStretch(bool Value);

    // The first registered class (TBitmap), or nullptr.
    static TGraphicClass GetDefaultGraphicClass();
    // GraphicClass when set; else TBitmap when pasting, nullptr otherwise,
    // then OnGetGraphicClass may choose.
    TGraphicClass GetGraphicClass(TObject* AItem, int ARecordIndex, bool APastingFromClipboard) const;

    bool CanValidate() const override { return true; }
    TvlCustomEditClass GetContainerClass() const override;
    String GetDisplayText(const Variant& AEditValue, bool AFullText = false, bool AIsInplace = true) const override;
    uint32_t GetSpecialFeatures() const override;
    uint32_t GetSupportedOperations() const override;
    bool IsResetEditClass() const override { return true; }
    void ValidateDisplayValue(Variant& ADisplayValue, String& AErrorText, bool& AError,
                              TvlCustomEdit* AEdit) const override;
    int GetEditValueSource(bool) const override { return 0; }
    std::unique_ptr<TvlCustomEditViewInfo> CreateViewInfo() const override;
    std::unique_ptr<TvlCustomEditViewData> CreateViewData(TvlCustomEditStyle* AStyle, bool AIsInplace,
                                                          bool APreviewMode = false) const override;

    TvlImageAssignPictureEvent OnAssignPicture;
    TNotifyEvent OnCustomClick;
    TvlImageGraphicClassEvent OnGetGraphicClass;

protected:
    std::unique_ptr<TvlCustomEditProperties> NewInstance(TPersistent* AOwner) const override;

private:
    template <class T>
    void setValue(T& AField, T Value)
    {
        if (Value == AField)
            return;
        AField = Value;
        Changed();
    }

    String FCaption;
    bool FCenter = true;
    String FCustomFilter;
    int FDefaultHeight = 15;
    TGraphicClass FGraphicClass = nullptr;
    TvlImageTransparency FGraphicTransparency = gtDefault;
    std::unique_ptr<TvlPopupMenuLayout> FPopupMenuLayout;
    bool FProportional = true;
    bool FShowFocusRect = true;
    bool FStretch = false;
};

// Tells the OnAssignPicture handlers (the editor's own settings', then its
// repository item's) of the picture the editor takes, with its edit value
// held, then asks DoEditing once more without it counting as a change.
void NotifyPictureAssigned(TvlCustomEdit* AEdit, const TPicture* APicture, const TvlImageAssignPictureEvent& AOwn,
                           const TvlImageAssignPictureEvent& ARepository);

class TvlImageProperties : public TvlCustomImageProperties {
public:
    using TvlCustomImageProperties::TvlCustomImageProperties;
    String ClassName() const override { return String::fromLatin1("TvlImageProperties"); }
    const TClassInfo* ClassInfo() const override;
    static const TClassInfo& StaticClassInfo();

protected:
    std::unique_ptr<TvlCustomEditProperties> NewInstance(TPersistent* AOwner) const override;
};

// Stretch, or Proportional with a picture larger than the area either way.
bool NeedsFit(const TvlCustomImageProperties* AProperties, const TSize& APictureSize, const TSize& AAreaSize);

// ---- view info and view data --------------------------------------------------------

class TvlImageViewInfo : public TvlCustomEditViewInfo {
public:
    TvlImageViewInfo();
    ~TvlImageViewInfo() override;
    String ClassName() const override { return String::fromLatin1("TvlImageViewInfo"); }
    bool IsRepaintOnStateChangingNeeded() const override;

    // The picture shown: the control's, or (in place) one of its own.
    TPicture* Picture() const { return FPicture; }
    void SetPicture(TPicture* APicture) { FPicture = APicture; }
    // Gives the view info a picture of its own when it has none.
    TPicture* OwnPicture();
    bool OwnsPicture() const { return FOwnPicture != nullptr; }

    String Caption;
    bool Center = true;
    bool Proportional = true;
    bool ShowFocusRect = false;
    bool Stretch = false;
    TPoint TopLeft;  // the picture's scroll offset

protected:
    void InternalPaint(TvlCanvas* ACanvas) override;

private:
    TRect pictureRect(const TRect& C) const;
    TPicture* FPicture = nullptr;
    std::unique_ptr<TPicture> FOwnPicture;
    std::unique_ptr<TBitmap> FTempBitmap;
};

class TvlImageViewData : public TvlCustomEditViewData {
public:
    using TvlCustomEditViewData::TvlCustomEditViewData;
    String ClassName() const override { return String::fromLatin1("TvlImageViewData"); }
    const TvlCustomImageProperties* Properties() const
    {
        return static_cast<const TvlCustomImageProperties*>(TvlCustomEditViewData::Properties());
    }
    void Calculate(TvlCanvas* ACanvas, const TRect& ABounds, const TPoint& AMousePos, TvlMouseButton AButton,
                   TShiftState AShift, TvlCustomEditViewInfo* AViewInfo, bool AIsMouseEvent) override;
    void EditValueToDrawValue(const Variant& AEditValue, TvlCustomEditViewInfo* AViewInfo) const override;
    TSize MeasureContent(TvlCanvas* ACanvas, const Variant& AEditValue,
                         const TvlEditMeasureParams& AMeasureParams) override;
};

// ---- the control -------------------------------------------------------------------------

// The cell a picture editor edits in place: its owner's item and data
// record, set by the owner before the value is loaded. They choose the
// class that reads the picture.
class TvlInplacePictureCell {
public:
    virtual ~TvlInplacePictureCell() = default;
    TObject* InplaceItem() const { return FInplaceItem; }
    int InplaceRecordIndex() const { return FInplaceRecordIndex; }
    void SetInplacePosition(TObject* AItem, int ARecordIndex)
    {
        FInplaceItem = AItem;
        FInplaceRecordIndex = ARecordIndex;
    }

private:
    TObject* FInplaceItem = nullptr;
    int FInplaceRecordIndex = -1;
};

// The image editor's picture as a stored form keeps it: one published
// value, "Data", the graphic's file bytes (empty without a graphic).
// Setting it recognises the format as LoadFromStream does; bytes of no
// known format raise EInvalidGraphic and leave the picture as it was.
class TvlStoredPicture : public TPicture {
public:
    const TClassInfo* ClassInfo() const override { return &StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();
    QByteArray Data() const;
    void SetData(const QByteArray& Value);
};

class TvlCustomImage : public TvlCustomEdit, public TvlInplacePictureCell {
public:
    explicit TvlCustomImage(TComponent* AOwner, bool AIsInplace = false)
        : TvlCustomEdit(AOwner, AIsInplace, TDeferInitialize{})
    {
    }
    ~TvlCustomImage() override;
    String ClassName() const override { return String::fromLatin1("TvlCustomImage"); }
    void Initialize() override;

    TvlCustomImageProperties* Properties() const
    {
        return static_cast<TvlCustomImageProperties*>(TvlCustomEdit::Properties());
    }
    TvlCustomImageProperties* ActiveProperties() const
    {
        return static_cast<TvlCustomImageProperties*>(TvlCustomEdit::ActiveProperties());
    }
    TvlImageViewInfo* ViewInfo() const { return static_cast<TvlImageViewInfo*>(EditViewInfo()); }

    TPicture* Picture() const { return FPicture.get(); }
    void SetPicture(const TPicture* Value) { FPicture->Assign(Value); }
    bool Transparent() const { return FTransparent; }
    void SetTransparent(bool Value);
    // True while a file dialog of the control is open.
    bool InternalFocused() const override;

    void CopyToClipboard() override;
    void CutToClipboard() override;
    void PasteFromClipboard() override;
    bool CanPasteFromClipboard() const;
    void CustomClick();
    // The picture's graphic goes, when editing is allowed.
    void DeletePicture();
    void LoadFromFile();
    void SaveToFile();
    TGraphicClass GetGraphicClass(bool APastingFromClipboard) const;

    // The context menu, built on first use and brought up to date with the
    // captions, visibility and enabling of this moment.
    TPopupMenu* UpdateContextMenu();
    // Runs a menu command by its tag (0 cut .. 6 custom) as the user's.
    void ExecuteMenuCommand(int ATag);

    bool IsAutoSizeActive() const override;
    bool CanAutoWidth() const override { return true; }
    bool HasScrollBars() const override { return true; }

    TvlImageEditGraphicClassEvent OnGetGraphicClass;
    // The client point the context menu last opened at.
    TPoint LastContextMenuPoint;

protected:
    std::unique_ptr<TvlCustomEditProperties> CreateProperties() override;
    void GetEditValue(Variant& V) const override;
    void InternalSetEditValue(const Variant& AValue, bool AValidateEditValue) override;
    bool NeedsInvokeAfterKeyDown(uint16_t Key, TShiftState Shift) const override;
    void PropertiesChanged(TObject* Sender) override;
    void KeyDown(uint16_t& Key, TShiftState Shift) override;
    void KeyPress(QChar& Key) override;
    void DoContextPopup(TPoint MousePos, bool& Handled) override;
    void InitScrollBarsParameters() override;
    void Scroll(TScrollBarKind AScrollBarKind, TScrollCode AScrollCode, int& AScrollPos) override;
    void UpdateScrollBars() override;

private:
    void pictureChanged(TObject* Sender);
    void menuClick(TObject* Sender);
    void setScrollOffset();
    bool pictureFits() const;

    std::unique_ptr<TPicture> FPicture;
    std::unique_ptr<TPopupMenu> FPopupMenu;
    // Runs a file dialog; AAlive tells whether the control outlived it.
    bool executeDialog(const std::function<bool()>& AExecute, bool& AAlive);
    bool FDialogOpen = false;
    bool FTransparent = false;
    bool FInternalSettingValue = false;
};

class TvlImage : public TvlCustomImage {
public:
    using TvlCustomImage::TvlCustomImage;
    String ClassName() const override { return String::fromLatin1("TvlImage"); }
    const TClassInfo* ClassInfo() const override { return &StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();
    TvlImageProperties* Properties() const { return static_cast<TvlImageProperties*>(TvlCustomEdit::Properties()); }

protected:
    std::unique_ptr<TvlCustomEditProperties> CreateProperties() override;
};

// The six menu pictures (cut, copy, paste, delete, load, save), made by the
// unit's start; nullptr outside its life.
TImageList* ImageMenuImages();

// Registers "Image" and makes the menu pictures.
void AddvlImageUnit(TStartupList& AList);
