// vlBlobEdit.h - the blob editor: a binary value shown in one line as an
// icon or a short text, and edited in a popup that holds a memo for text
// or an image editor for a picture, with Cancel (or Close) and OK buttons.
#pragma once
#include <memory>

#include "platform/controls/StdCtrls.h"
#include "ui/controls/vlImage.h"
#include "ui/controls/vlMemo.h"
#include "ui/editors/vlButtons.h"
#include "ui/editors/vlDropDownEdit.h"
#include "ui/foundation/vlScrollBar.h"

class TStartupList;
class TvlCustomBlobEdit;

enum TvlBlobEditKind { bekAuto, bekMemo, bekPict, bekOle, bekBlob };
// Scoped: the button's paint style names its default bpsDefault as well.
enum class TvlBlobPaintStyle { bpsDefault, bpsIcon, bpsText };

// ---- settings ---------------------------------------------------------------------------

class TvlCustomBlobEditProperties : public TvlCustomPopupEditProperties {
public:
    explicit TvlCustomBlobEditProperties(TPersistent* AOwner);
    String ClassName() const override { return String::fromLatin1("TvlCustomBlobEditProperties"); }
    const TClassInfo* ClassInfo() const override;
    static const TClassInfo& StaticClassInfo();
    void Assign(const TPersistent* Source) override;

    bool AlwaysSaveData() const { return FAlwaysSaveData; }
    void SetAlwaysSaveData(bool Value) { setValue(FAlwaysSaveData, Value); }
    bool ApplyStyleToButtons() const { return FApplyStyleToButtons; }
    void SetApplyStyleToButtons(bool Value) { setValue(FApplyStyleToButtons, Value); }
    TvlBlobEditKind BlobEditKind() const { return FBlobEditKind; }
    // A changed kind also turns the first button into an arrow (memo,
    // picture) or an ellipsis (the others).
    void SetBlobEditKind(TvlBlobEditKind Value);
    TvlBlobPaintStyle BlobPaintStyle() const { return FBlobPaintStyle; }
    void SetBlobPaintStyle(TvlBlobPaintStyle Value) { setValue(FBlobPaintStyle, Value); }
    bool MemoAutoReplace() const { return FMemoAutoReplace; }
    void SetMemoAutoReplace(bool Value) { setValue(FMemoAutoReplace, Value); }
    TEditCharCase MemoCharCase() const { return FMemoCharCase; }
    void SetMemoCharCase(TEditCharCase Value) { setValue(FMemoCharCase, Value); }
    int MemoMaxLength() const { return FMemoMaxLength; }
    void SetMemoMaxLength(int Value) { setValue(FMemoMaxLength, Value); }
    bool MemoOEMConvert() const { return FMemoOEMConvert; }
    void SetMemoOEMConvert(bool Value) { setValue(FMemoOEMConvert, Value); }
    TScrollStyle MemoScrollBars() const { return FMemoScrollBars; }
    void SetMemoScrollBars(TScrollStyle Value) { setValue(FMemoScrollBars, Value); }
    bool MemoWantReturns() const { return FMemoWantReturns; }
    void SetMemoWantReturns(bool Value) { setValue(FMemoWantReturns, Value); }
    bool MemoWantTabs() const { return FMemoWantTabs; }
    void SetMemoWantTabs(bool Value) { setValue(FMemoWantTabs, Value); }
    bool MemoWordWrap() const { return FMemoWordWrap; }
    void SetMemoWordWrap(bool Value) { setValue(FMemoWordWrap, Value); }
    bool PictureAutoSize() const { return FPictureAutoSize; }
    void SetPictureAutoSize(bool Value) { setValue(FPictureAutoSize, Value); }
    const String& PictureFilter() const { return FPictureFilter; }
    void SetPictureFilter(const String& Value) { setValue(FPictureFilter, Value); }
    TGraphicClass PictureGraphicClass() const { return FPictureGraphicClass; }
    void SetPictureGraphicClass(TGraphicClass Value) { setValue(FPictureGraphicClass, Value); }
    // Empty for no class; a name no registered class has keeps the class.
    String PictureGraphicClassName() const;
    void SetPictureGraphicClassName(const String& Value);
    bool IsPictureGraphicClassNameStored() const { return FPictureGraphicClass != GetDefaultPictureGraphicClass(); }
    // Keeps a nil class across streaming: written (True) only then; reading
    // it empties the name.
    bool IsPictureGraphicClassNameEmpty() const { return FPictureGraphicClass == nullptr; }
    void ReadIsPictureGraphicClassNameEmpty(bool) { SetPictureGraphicClassName(String()); }
    TvlImageTransparency PictureTransparency() const { return FPictureTransparency; }
    void SetPictureTransparency(TvlImageTransparency Value) { setValue(FPictureTransparency, Value); }
    bool ShowExPopupItems() const { return FShowExPopupItems; }
    void SetShowExPopupItems(bool Value) { setValue(FShowExPopupItems, Value); }
    bool ShowPicturePopup() const { return FShowPicturePopup; }
    void SetShowPicturePopup(bool Value) { setValue(FShowPicturePopup, Value); }

    // The first registered graphic class, or nullptr.
    static TGraphicClass GetDefaultPictureGraphicClass();
    // PictureGraphicClass when set; else TBitmap when pasting (nullptr
    // otherwise), then OnGetGraphicClass may choose.
    TGraphicClass GetGraphicClass(TObject* AItem, int ARecordIndex, bool APastingFromClipboard) const;
    // An automatic kind becomes the data's (a blob without a provider);
    // nothing changes while a provider has no data available.
    void ResolveBlobEditKind();
    // The kind after resolution (resolving changes the stored kind).
    TvlBlobEditKind ResolvedBlobEditKind() const;

    bool CanValidate() const override { return FBlobEditKind == bekMemo; }
    uint32_t GetDisplayFormatOptions() const override { return 0; }
    bool UsesInnerEditChangeEvent() const override { return false; }
    TvlCustomEditClass GetContainerClass() const override;
    bool CompareDisplayValues(const Variant& AEditValue1, const Variant& AEditValue2) const override;
    String GetDisplayText(const Variant& AEditValue, bool AFullText = false, bool AIsInplace = true) const override;
    uint32_t GetSpecialFeatures() const override;
    uint32_t GetSupportedOperations() const override;
    bool IsEditValueValid(Variant&, bool) const override { return true; }
    int GetEditValueSource(bool AEditFocused) const override;
    bool DropDownOnClick() const override { return true; }
    TvlEditPopupWindowClass GetPopupWindowClass() const override;
    std::unique_ptr<TvlCustomEditViewInfo> CreateViewInfo() const override;
    std::unique_ptr<TvlCustomEditViewData> CreateViewData(TvlCustomEditStyle* AStyle, bool AIsInplace,
                                                          bool APreviewMode = false) const override;

    TvlImageAssignPictureEvent OnAssignPicture;
    TvlImageGraphicClassEvent OnGetGraphicClass;

protected:
    std::unique_ptr<TvlCustomEditProperties> NewInstance(TPersistent* AOwner) const override;

private:
    template <class T>
    void setValue(T& AField, const T& Value)
    {
        if (Value == AField)
            return;
        AField = Value;
        Changed();
    }

    bool FAlwaysSaveData = true;
    bool FApplyStyleToButtons = true;
    TvlBlobEditKind FBlobEditKind = bekAuto;
    TvlBlobPaintStyle FBlobPaintStyle = TvlBlobPaintStyle::bpsIcon;
    bool FMemoAutoReplace = false;
    bool FMemoWantReturns = true;
    bool FMemoWantTabs = true;
    bool FMemoOEMConvert = false;
    bool FMemoWordWrap = true;
    int FMemoMaxLength = 0;
    TEditCharCase FMemoCharCase = ecNormal;
    TScrollStyle FMemoScrollBars = ssNone;
    bool FPictureAutoSize = true;
    String FPictureFilter;
    TGraphicClass FPictureGraphicClass = nullptr;
    TvlImageTransparency FPictureTransparency = gtDefault;
    bool FShowExPopupItems = true;
    bool FShowPicturePopup = true;
};

class TvlBlobEditProperties : public TvlCustomBlobEditProperties {
public:
    using TvlCustomBlobEditProperties::TvlCustomBlobEditProperties;
    String ClassName() const override { return String::fromLatin1("TvlBlobEditProperties"); }
    const TClassInfo* ClassInfo() const override;
    static const TClassInfo& StaticClassInfo();

protected:
    std::unique_ptr<TvlCustomEditProperties> NewInstance(TPersistent* AOwner) const override;
};

// The display text of a value by the paint style and (resolved) kind.
String BlobDisplayText(const Variant& AValue, const TvlCustomBlobEditProperties* AProperties, bool AFullText);
// The icon of a value: 2 memo, 4 picture, 6 OLE, 0 blob (and a kind left
// automatic), plus 1 when the value is neither Null nor an empty string.
int BlobIconIndex(TvlBlobEditKind AKind, const Variant& AValue);
// The eight blob icons (null and filled blob, memo, picture, OLE), made by
// the unit's start; nullptr outside its life.
TImageList* BlobEditIcons();

// ---- view data and view info ----------------------------------------------------------

class TvlBlobEditViewInfo : public TvlCustomTextEditViewInfo {
public:
    String ClassName() const override { return String::fromLatin1("TvlBlobEditViewInfo"); }
    void Offset(int DX, int DY) override;
    bool NeedShowHint(TvlCanvas*, const TPoint&, TRect&, bool&, String&) override { return false; }

    TRect IconRect;
    // -1: the text is shown, no icon.
    int IconIndex = -1;

protected:
    void InternalPaint(TvlCanvas* ACanvas) override;
};

class TvlBlobEditViewData : public TvlCustomDropDownEditViewData {
public:
    using TvlCustomDropDownEditViewData::TvlCustomDropDownEditViewData;
    String ClassName() const override { return String::fromLatin1("TvlBlobEditViewData"); }
    const TvlCustomBlobEditProperties* Properties() const
    {
        return static_cast<const TvlCustomBlobEditProperties*>(TvlCustomEditViewData::Properties());
    }
    void Calculate(TvlCanvas* ACanvas, const TRect& ABounds, const TPoint& AMousePos, TvlMouseButton AButton,
                   TShiftState AShift, TvlCustomEditViewInfo* AViewInfo, bool AIsMouseEvent) override;
    void EditValueToDrawValue(const Variant& AEditValue, TvlCustomEditViewInfo* AViewInfo) const override;
    void InternalEditValueToDisplayText(const Variant& AEditValue, String& AText) const override;
    void InternalGetEditConstantPartSize(TvlCanvas* ACanvas, bool AIsInplace,
                                         const TvlEditMeasureParams& AMeasureParams, TSize& ASize,
                                         TSize& AMinContentSize, TvlCustomEditViewInfo* AViewInfo) override;
    void PrepareDrawTextFlags(TvlCanvas* ACanvas, TvlCustomTextEditViewInfo* AViewInfo) const override;
};

// ---- the popup controls ------------------------------------------------------------------

// What the close keys of the popup mean: mrOk, mrCancel or mrNone. F4,
// Escape and Alt+Up/Down always close (F4 and Alt+arrows save only with
// AlwaysSaveData); Enter closes when AEnterCloses or with Ctrl.
TModalResult BlobPopupCloseKeyResult(uint16_t AKey, TShiftState AShift, bool AEnterCloses, bool AAlwaysSaveData);

// The text popup: the library's memo, which reports to its blob editor.
class TvlPopupMemo : public TvlMemo {
public:
    explicit TvlPopupMemo(TvlCustomBlobEdit* AEdit);
    String ClassName() const override { return String::fromLatin1("TvlPopupMemo"); }
    TvlCustomBlobEdit* BlobEdit() const { return FEdit; }
    void KeyDown(uint16_t& Key, TShiftState Shift) override;
    // A value set without validation (as a text service corrects a word) is
    // the blob editor's: it goes there, not into the memo.
    void SetEditValueNoValidate(const Variant& V) override;
    // Shows a text in the memo as the user's typing would, without setting
    // the edit value.
    void SetInnerText(const String& AText) { SetInnerEditDisplayValue(Variant(AText)); }

private:
    TvlCustomBlobEdit* FEdit;
};

// The picture popup: the image editor that reports to its blob editor.
class TvlPopupImage : public TvlImage {
public:
    explicit TvlPopupImage(TvlCustomBlobEdit* AEdit);
    String ClassName() const override { return String::fromLatin1("TvlPopupImage"); }
    TvlCustomBlobEdit* BlobEdit() const { return FEdit; }

protected:
    void KeyDown(uint16_t& Key, TShiftState Shift) override;

private:
    TvlCustomBlobEdit* FEdit;
};

class TvlBlobEditPopupWindow : public TvlPopupEditPopupWindow {
public:
    using TvlPopupEditPopupWindow::TvlPopupEditPopupWindow;
    String ClassName() const override { return String::fromLatin1("TvlBlobEditPopupWindow"); }
    // A typed character that opened a memo popup replaces its text when
    // MemoAutoReplace is on.
    void SendCharToFocusedControl(QChar AChar) override;
};

// ---- the control ----------------------------------------------------------------------------

class TvlCustomBlobEdit : public TvlCustomPopupEdit, public TvlInplacePictureCell {
public:
    explicit TvlCustomBlobEdit(TComponent* AOwner, bool AIsInplace = false);
    ~TvlCustomBlobEdit() override;
    String ClassName() const override { return String::fromLatin1("TvlCustomBlobEdit"); }
    void Initialize() override;
    TvlCustomBlobEditProperties* Properties() const
    {
        return static_cast<TvlCustomBlobEditProperties*>(TvlCustomEdit::Properties());
    }
    TvlCustomBlobEditProperties* ActiveProperties() const
    {
        return static_cast<TvlCustomBlobEditProperties*>(TvlCustomEdit::ActiveProperties());
    }

    // The memo or image in the popup (nullptr before the first popup).
    TWinControl* PopupControl() const { return FPopupControl.get(); }
    TvlButton* CancelButton() const { return FCancelButton.get(); }
    TvlButton* OKButton() const { return FOKButton.get(); }
    int ButtonWidth() const { return FButtonWidth; }

    bool IsTextEditable() const override { return false; }
    TWinControl* GetPopupFocusedControl() const override;
    TSize GetPopupWindowClientPreferredSize() const override;
    String GetEditingText() const override;
    bool SetEditingTextValue(const String& AText) override;
    void SetEditingText(const String& AText) override;
    void SetDisplayValue(const Variant& V) override;
    TGraphicClass GetGraphicClass(bool APastingFromClipboard) const;
    // Saves the popup's value when it was changed and the close allows it.
    void SavePopupValue();
    // The close keys of the popup controls.
    void PopupControlKeyDown(uint16_t& Key, TShiftState Shift, bool AEnterCloses);

    TvlImageEditGraphicClassEvent OnGetGraphicClass;

protected:
    TvlCustomBlobEdit(TComponent* AOwner, bool AIsInplace, TDeferInitialize);
    std::unique_ptr<TvlCustomEditProperties> CreateProperties() override;
    void GetInnerEditText(String& AText) const override;
    void GetEditingValue(Variant& V) const override;
    void PropertiesChanged(TObject* Sender) override;
    void SynchronizeDisplayValue() override;
    void SynchronizeEditValue() override;
    void DoInitPopup() override;
    void SetupPopupWindow() override;
    void PopupWindowClosed(TObject* Sender) override;
    void FontChanged() override;
    void NotifyColorChanged() override;
    virtual void CreatePopupControls();
    virtual void DestroyPopupControls();
    void PopupControlEditing(TObject* Sender, bool& CanEdit);

private:
    template <class T>
    T* popupControlOf();
    void createButtons();
    void setupButton(TvlButton* AButton, const String& ACaption, int AWidth, int AHeight);
    void popupControlChanged(TObject* Sender);
    void buttonClick(TObject* Sender);
    void imageClosePopup(TObject* Sender, int AReason);
    void imageGetGraphicClass(TObject* Sender, bool APastingFromClipboard, TGraphicClass& AGraphicClass);
    void imagePropertiesGetGraphicClass(TObject* AItem, int ARecordIndex, bool APastingFromClipboard,
                                        TGraphicClass& AGraphicClass);
    bool popupOpen() const;
    bool destroying() const;

    int FButtonWidth = 0;
    std::unique_ptr<TvlButton> FCancelButton;
    std::unique_ptr<TvlButton> FOKButton;
    std::unique_ptr<TWinControl> FPopupControl;
};

class TvlBlobEdit : public TvlCustomBlobEdit {
public:
    explicit TvlBlobEdit(TComponent* AOwner, bool AIsInplace = false);
    String ClassName() const override { return String::fromLatin1("TvlBlobEdit"); }
    const TClassInfo* ClassInfo() const override { return &StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();
    TvlBlobEditProperties* Properties() const
    {
        return static_cast<TvlBlobEditProperties*>(TvlCustomEdit::Properties());
    }

protected:
    TvlBlobEdit(TComponent* AOwner, bool AIsInplace, TDeferInitialize);
    std::unique_ptr<TvlCustomEditProperties> CreateProperties() override;
};

// Makes the icons and registers "BlobEdit".
void AddvlBlobEditUnit(TStartupList& AList);
