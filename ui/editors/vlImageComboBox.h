// vlImageComboBox.h - the image combo box: a fixed list of items that map
// a value to an image and a description. Its view data and view info draw
// the item of a value (the job list's status cells); the editor lets the
// user pick an item from a list of images and descriptions.
#pragma once
#include "platform/graphics/ImgList.h"
#include "ui/editors/vlDropDownEdit.h"

class TvlCustomImageComboBoxProperties;

enum TvlImageAlign { iaLeft, iaRight };

// One item: the value it stands for, with its image and description.
class TvlImageComboBoxItem : public TCollectionItem {
public:
    // A new item takes the image of its own index when the properties'
    // image list already holds that many images.
    explicit TvlImageComboBoxItem(TCollection* Collection);
    String ClassName() const override { return String::fromLatin1("TvlImageComboBoxItem"); }
    const TClassInfo* ClassInfo() const override;
    static const TClassInfo& StaticClassInfo();
    // Description, ImageIndex, Tag and Value.
    void Assign(const TPersistent* Source) override;

    const String& Description() const { return FDescription; }
    void SetDescription(const String& Value);
    int ImageIndex() const { return FImageIndex; }
    void SetImageIndex(int Value);
    int Tag() const { return FTag; }
    void SetTag(int Value) { FTag = Value; }
    const Variant& Value() const { return FValue; }
    // A value of another type or content is a change (the text "2" is not
    // the integer 2 here).
    void SetValue(const Variant& Value);

private:
    String FDescription;
    int FImageIndex = -1;
    int FTag = 0;
    Variant FValue;
};

class TvlImageComboBoxItems : public TOwnedCollection {
public:
    explicit TvlImageComboBoxItems(TvlCustomImageComboBoxProperties* AOwner);
    String ClassName() const override { return String::fromLatin1("TvlImageComboBoxItems"); }
    TvlImageComboBoxItem* Add() { return static_cast<TvlImageComboBoxItem*>(TCollection::Add()); }
    TvlImageComboBoxItem* Items(int Index) const
    {
        return static_cast<TvlImageComboBoxItem*>(TCollection::Items(Index));
    }
    TvlCustomImageComboBoxProperties* Properties() const { return FProperties; }

protected:
    // Any change of the list is a change of the properties.
    void Update(TCollectionItem* Item) override;

private:
    TvlCustomImageComboBoxProperties* FProperties;
};

class TvlCustomImageComboBoxProperties : public TvlCustomComboBoxProperties {
public:
    explicit TvlCustomImageComboBoxProperties(TPersistent* AOwner);
    ~TvlCustomImageComboBoxProperties() override;
    String ClassName() const override { return String::fromLatin1("TvlCustomImageComboBoxProperties"); }
    const TClassInfo* ClassInfo() const override;
    static const TClassInfo& StaticClassInfo();
    // The fields below (Items copied, not shared) after the combo box's.
    void Assign(const TPersistent* Source) override;

    const String& DefaultDescription() const { return FDefaultDescription; }
    void SetDefaultDescription(const String& Value);
    int DefaultImageIndex() const { return FDefaultImageIndex; }
    void SetDefaultImageIndex(int Value);
    TvlImageAlign ImageAlign() const { return FImageAlign; }
    void SetImageAlign(TvlImageAlign Value);
    // Not owned: the lists belong to the form; a list going away clears it.
    TImageList* Images() const { return FImages; }
    void SetImages(TImageList* Value);
    TvlImageComboBoxItems* Items() const { return FItems.get(); }
    void SetItems(const TvlImageComboBoxItems* Value);
    TImageList* LargeImages() const { return FLargeImages; }
    void SetLargeImages(TImageList* Value);
    bool MultiLineText() const { return FMultiLineText; }
    void SetMultiLineText(bool Value);
    bool ShowDescriptions() const { return FShowDescriptions; }
    void SetShowDescriptions(bool Value);

    // The first item whose Value equals AValue by the variant rules (the
    // text "2" finds the item of the integer 2), nullptr when none does.
    TvlImageComboBoxItem* FindItemByValue(const Variant& AValue) const;
    // The item's description and image (the defaults without an item); the
    // text is empty unless descriptions show or AForceDescription.
    virtual void GetItemDescriptionAndImage(const TvlImageComboBoxItem* AItem, String& AText,
                                            bool AForceDescription, int& AImageIndex) const;
    void GetDescriptionAndImage(const Variant& AValue, String& AText, int& AImageIndex) const;

    // Overrides.
    void FreeNotification(TComponent* AComponent) override;
    uint32_t GetDisplayFormatOptions() const override { return 0; }
    bool UsesInnerEditChangeEvent() const override { return false; }
    bool CompareDisplayValues(const Variant& AEditValue1, const Variant& AEditValue2) const override;
    String GetDisplayText(const Variant& AEditValue, bool AFullText = false, bool AIsInplace = true) const override;
    uint32_t GetSupportedOperations() const override;
    bool IsEditValueValid(Variant&, bool) const override { return true; }
    void PrepareDisplayValue(const Variant& AEditValue, Variant& DisplayValue, bool AEditFocused) const override;
    int GetEditValueSource(bool) const override { return 0; }
    bool FindLookupText(const String& AText) const override;
    std::unique_ptr<TvlCustomEditViewInfo> CreateViewInfo() const override;
    std::unique_ptr<TvlCustomEditViewData> CreateViewData(TvlCustomEditStyle* AStyle, bool AIsInplace,
                                                          bool APreviewMode = false) const override;
    TvlCustomEditClass GetContainerClass() const override;
    TvlTextEditLookupDataClass GetLookupDataClass() const override;

protected:
    std::unique_ptr<TvlCustomEditProperties> NewInstance(TPersistent* AOwner) const override;

private:
    void imagesChanged(TObject*) { Changed(); }

    String FDefaultDescription;
    int FDefaultImageIndex = -1;
    TvlImageAlign FImageAlign = iaLeft;
    TImageList* FImages = nullptr;
    std::unique_ptr<TChangeLink> FImagesChangeLink;
    std::unique_ptr<TvlImageComboBoxItems> FItems;
    TImageList* FLargeImages = nullptr;
    std::unique_ptr<TChangeLink> FLargeImagesChangeLink;
    bool FMultiLineText = false;
    bool FShowDescriptions = true;
};

// The published settings; the job list's status column uses them.
class TvlImageComboBoxProperties : public TvlCustomImageComboBoxProperties {
public:
    explicit TvlImageComboBoxProperties(TPersistent* AOwner) : TvlCustomImageComboBoxProperties(AOwner) {}
    String ClassName() const override { return String::fromLatin1("TvlImageComboBoxProperties"); }
    const TClassInfo* ClassInfo() const override;
    static const TClassInfo& StaticClassInfo();

protected:
    std::unique_ptr<TvlCustomEditProperties> NewInstance(TPersistent* AOwner) const override;
};

class TvlImageComboBoxViewInfo : public TvlCustomTextEditViewInfo {
public:
    String ClassName() const override { return String::fromLatin1("TvlImageComboBoxViewInfo"); }
    void Offset(int DX, int DY) override;

    TRect ImageRect;
    bool ShowDescriptions = true;
    TvlImageAlign ImageAlign = iaLeft;
    int ImageIndex = -1;
    // The properties' Images: the editor never draws the large ones.
    const TImageList* Images = nullptr;

protected:
    // The text editor's painting, then the image clipped to its rectangle
    // and the border.
    void InternalPaint(TvlCanvas* ACanvas) override;
};

class TvlImageComboBoxViewData : public TvlCustomDropDownEditViewData {
public:
    using TvlCustomDropDownEditViewData::TvlCustomDropDownEditViewData;
    String ClassName() const override { return String::fromLatin1("TvlImageComboBoxViewData"); }
    const TvlCustomImageComboBoxProperties* Properties() const
    {
        return static_cast<const TvlCustomImageComboBoxProperties*>(TvlCustomEditViewData::Properties());
    }
    // The image centred without descriptions, else at the ImageAlign side
    // with the text beside it.
    void Calculate(TvlCanvas* ACanvas, const TRect& ABounds, const TPoint& AMousePos, TvlMouseButton AButton,
                   TShiftState AShift, TvlCustomEditViewInfo* AViewInfo, bool AIsMouseEvent) override;
    void EditValueToDrawValue(const Variant& AEditValue, TvlCustomEditViewInfo* AViewInfo) const override;
    void DisplayValueToDrawValue(const Variant& ADisplayValue, TvlCustomTextEditViewInfo* AViewInfo) const override;
    void InternalEditValueToDisplayText(const Variant& AEditValue, String& AText) const override;
    void InternalGetEditConstantPartSize(TvlCanvas* ACanvas, bool AIsInplace,
                                         const TvlEditMeasureParams& AMeasureParams, TSize& ASize,
                                         TSize& AMinContentSize, TvlCustomEditViewInfo* AViewInfo) override;
    bool IsComboBoxStyle() const override;
};

// ---- the editor ------------------------------------------------------------------------

class TvlCustomImageComboBox;

// The popup list: each row an item's image and description, as tall as the
// image or the (wrapped) description needs.
class TvlImageComboBoxListBox : public TvlComboBoxListBox {
public:
    explicit TvlImageComboBoxListBox(TComponent* AOwner);
    String ClassName() const override { return String::fromLatin1("TvlImageComboBoxListBox"); }
    const TvlCustomImageComboBoxProperties* ImageComboProperties() const;

    using TvlComboBoxListBox::GetHeight;
    // The first ARowCount rows; with MultiLineText measured in the popup's
    // width, narrowed by the scroll bar when the rows will not all show.
    int GetHeight(int ARowCount, int AMaxHeight) const override;
    int GetItemHeight(int AIndex) const override;
    // 0 with MultiLineText: the rows wrap in whatever width the popup has.
    int GetItemWidth(int AIndex) const override;
    // The widest description with its image column and the scroll bar.
    virtual int GetMaxItemWidth() const;
    bool DoDrawItem(int AIndex, const TRect& R, TOwnerDrawState AState) override;
    // The width rows were last measured in (0: not wrapped).
    int TextWidth() const { return FTextWidth; }

private:
    // LargeImages when the properties have them, else Images.
    const TImageList* images() const;
    mutable int FTextWidth = 0;
    mutable bool FVertScrollBar = false;
};

// The combo box's lookup over the items: a row is an item's description, the
// current item the one whose Value is the editor's value.
class TvlImageComboBoxLookupData : public TvlComboBoxLookupData {
public:
    using TvlComboBoxLookupData::TvlComboBoxLookupData;
    String ClassName() const override { return String::fromLatin1("TvlImageComboBoxLookupData"); }
    // The text never chooses an item: the edit value does.
    void TextChanged() override;
    // The current item becomes the one of the editor's value, without
    // selecting it (nothing is reported back to the editor).
    void FollowEditValue();

protected:
    String GetItem(int AIndex) const override;
    int GetItemCount() const override;
    std::function<TvlCustomEditListBox*(TComponent* AOwner)> GetListBoxClass() const override;

private:
    const TvlCustomImageComboBoxProperties* imageProperties() const
    {
        return static_cast<const TvlCustomImageComboBoxProperties*>(Properties());
    }
};

// The editor: its value is always the Value of one of the items, or Null;
// the inner edit shows the item's description.
class TvlCustomImageComboBox : public TvlCustomComboBox {
public:
    explicit TvlCustomImageComboBox(TComponent* AOwner, bool AIsInplace = false);
    String ClassName() const override { return String::fromLatin1("TvlCustomImageComboBox"); }
    TvlCustomImageComboBoxProperties* Properties() const
    {
        return static_cast<TvlCustomImageComboBoxProperties*>(TvlCustomEdit::Properties());
    }
    TvlCustomImageComboBoxProperties* ActiveProperties() const
    {
        return static_cast<TvlCustomImageComboBoxProperties*>(TvlCustomEdit::ActiveProperties());
    }
    TSize GetPopupWindowClientPreferredSize() const override;

protected:
    TvlCustomImageComboBox(TComponent* AOwner, bool AIsInplace, TDeferInitialize);
    std::unique_ptr<TvlCustomEditProperties> CreateProperties() override;
    void GetDisplayValue(Variant& V) const override;
    // The typed text is ignored: the current item's Value, or Null.
    void PrepareEditValue(const Variant& ADisplayValue, Variant& AEditValue, bool AEditFocused) override;
    Variant LookupKeyToEditValue(const Variant& AKey) const override;
    bool IsValidChar(QChar Key) const override;
    TObject* GetItemObject() const override { return nullptr; }
    // The current item follows the edit value.
    void SynchronizeDisplayValue() override;
    void UpdateDrawValue() override;

private:
    Variant currentItemValue() const;
};

class TvlImageComboBox : public TvlCustomImageComboBox {
public:
    explicit TvlImageComboBox(TComponent* AOwner, bool AIsInplace = false);
    String ClassName() const override { return String::fromLatin1("TvlImageComboBox"); }
    const TClassInfo* ClassInfo() const override { return &StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();
    TvlImageComboBoxProperties* Properties() const
    {
        return static_cast<TvlImageComboBoxProperties*>(TvlCustomEdit::Properties());
    }

protected:
    TvlImageComboBox(TComponent* AOwner, bool AIsInplace, TDeferInitialize);
    std::unique_ptr<TvlCustomEditProperties> CreateProperties() override;
};

// A filter value is picked from the column's items by their images and
// descriptions; only the comparisons a list of items allows.
class TvlFilterImageComboBoxHelper : public TvlFilterComboBoxHelper {
public:
    const TClassInfo& HelperClass() const override;
    static const TClassInfo& StaticClassInfo();
    static const TvlFilterImageComboBoxHelper* Instance();
    TvlClass FilterEditClass() const override;
    // "equals", "does not equal", "is blank", "is not blank"; extended also
    // "in" and "not in".
    TvlFilterControlOperators SupportedOperators(const TvlCustomEditProperties* AProperties,
                                                 TvlValueTypeClass AValueTypeClass, bool AExtended) const override;
    // The combo box's set-up, then a fixed list that opens at once and
    // shows the items' descriptions.
    void InitializeProperties(TvlCustomEditProperties* AProperties, const TvlCustomEditProperties* ASource,
                              bool AKeepButtons) const override;
};

// Registers the image combo box's filter helper at start-up.
void AddvlImageComboBoxUnit(TStartupList& AList);
