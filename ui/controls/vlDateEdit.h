// vlDateEdit.h - the date editor: a date or a date with time typed as
// text (free text read by the smart date parser, or one of the locale's
// date masks) with a calendar dropped down from its button. A date-only
// editor keeps the time of day of its value when the date is edited.
#pragma once
#include "ui/controls/vlCalendar.h"
#include "ui/editors/vlDropDownEdit.h"

class TStartupList;
class TvlCustomDateEdit;
class TvlDateEdit;

enum TvlInputKind { ikStandard, ikMask, ikRegExpr };
enum TDateOnError { deNoChange, deToday, deNull };

using TvlCalendarHidePopupEvent = TDelegate<void(TObject* Sender, int AReason)>;

class TvlDateEditPropertiesValues : public TvlTextEditPropertiesValues {
public:
    explicit TvlDateEditPropertiesValues(TPersistent* AOwner) : TvlTextEditPropertiesValues(AOwner) {}
    String ClassName() const override { return String::fromLatin1("TvlDateEditPropertiesValues"); }
    const TClassInfo* ClassInfo() const override;
    static const TClassInfo& StaticClassInfo();
    void Assign(const TPersistent* Source) override;
    void RestoreDefaults() override;

    bool DateButtons() const { return FDateButtons; }
    void SetDateButtons(bool Value);
    bool InputKind() const { return FInputKind; }
    void SetInputKind(bool Value);

private:
    void setFlag(bool& AFlag, bool Value);
    bool FDateButtons = false;
    bool FInputKind = false;
};

class TvlCustomDateEditProperties : public TvlCustomPopupEditProperties {
public:
    explicit TvlCustomDateEditProperties(TPersistent* AOwner);
    String ClassName() const override { return String::fromLatin1("TvlCustomDateEditProperties"); }
    const TClassInfo* ClassInfo() const override;
    static const TClassInfo& StaticClassInfo();
    void Assign(const TPersistent* Source) override;

    TvlDateEditPropertiesValues* AssignedValues() const
    {
        return static_cast<TvlDateEditPropertiesValues*>(TvlCustomPopupEditProperties::AssignedValues());
    }

    bool ArrowsForYear() const { return FArrowsForYear; }
    void SetArrowsForYear(bool Value) { setChanged(FArrowsForYear, Value); }
    // The stored set while assigned, else Clear with Now (date-time) or Today.
    TDateButtons DateButtons() const;
    void SetDateButtons(TDateButtons Value);
    bool IsDateButtonsStored() const { return AssignedValues()->DateButtons(); }
    TDateOnError DateOnError() const { return FDateOnError; }
    void SetDateOnError(TDateOnError Value) { setChanged(FDateOnError, Value); }
    // ikStandard on a calendar other than the Gregorian; else the stored
    // kind while assigned, else a standard mask (date-time) or an extended
    // regular-expression mask (date).
    TvlInputKind InputKind() const;
    void SetInputKind(TvlInputKind Value);
    bool IsInputKindStored() const { return AssignedValues()->InputKind(); }
    TvlCalendarKind Kind() const { return FKind; }
    void SetKind(TvlCalendarKind Value) { setChanged(FKind, Value); }
    bool SaveTime() const { return FSaveTime; }
    void SetSaveTime(bool Value) { setChanged(FSaveTime, Value); }
    bool ShowTime() const { return FShowTime; }
    void SetShowTime(bool Value) { setChanged(FShowTime, Value); }
    bool WeekNumbers() const { return FWeekNumbers; }
    void SetWeekNumbers(bool Value) { setChanged(FWeekNumbers, Value); }
    bool YearsInMonthList() const { return FYearsInMonthList; }
    void SetYearsInMonthList(bool Value) { setChanged(FYearsInMonthList, Value); }
    // The value bounds as dates; 0 is no bound.
    TDateTime MaxDate() const { return MaxValue(); }
    void SetMaxDate(TDateTime Value) { SetMaxValue(Value); }
    TDateTime MinDate() const { return MinValue(); }
    void SetMinDate(TDateTime Value) { SetMinValue(Value); }

    // A text as a value: null for the empty text (with or without its time
    // part) and for a text that gives no date (unless DateOnError is
    // deToday: then now or today); never raises.
    Variant TextToValue(const String& AText, bool AEditFocused) const;
    // The blank text of the mask, focused as the editor shows it.
    String GetEmptyText(bool AEditFocused) const;
    // Whether a value shows its time of day.
    bool IsTimeShown(TDateTime AValue, bool AEditFocused) const;
    // The editor's text of a date (masked or date-time form as typed).
    String GetEditingDateText(TDateTime ADate) const;

    // Introduced.
    virtual QChar BlankCharAt(int APosition) const;
    // The time item of the date-time mask at a 1-based position.
    virtual bool GetTimePartInfo(int APosition, TvlFormatStandardMaskItemInfo& AInfo) const;

    // Overrides.
    void DoChanged() override;
    TvlCustomEditPropertiesValuesClass GetAssignedValuesClass() const override;
    uint32_t GetDisplayFormatOptions() const override { return 3; }
    TvlCustomEditClass GetContainerClass() const override;
    bool IsEditValueValid(Variant& AEditValue, bool AEditFocused) const override;
    void PrepareDisplayValue(const Variant& AEditValue, Variant& DisplayValue, bool AEditFocused) const override;
    // A value that is no date shows as its own text: cells and hints are
    // drawn from here, and a paint must not fail on one odd value.
    String GetDisplayText(const Variant& AEditValue, bool AFullText = false, bool AIsInplace = true) const override;
    void ValidateDisplayValue(Variant& ADisplayValue, String& AErrorText, bool& AError,
                              TvlCustomEdit* AEdit) const override;
    int GetEditValueSource(bool AEditFocused) const override;
    bool IsEditValueNumeric() const override { return true; }
    bool IsValueBoundDefined(bool AIsMax) const override;
    bool IsValueBoundsDefined() const override;
    bool IsDisplayValueValid(Variant& ADisplayValue, bool AEditFocused) const override;
    TvlMaskEditModeClass GetModeClass(TvlEditMaskKind AKind) const override;
    bool PostValueAfterClose() const override { return true; }
    TvlEditPopupWindowClass GetPopupWindowClass() const override;
    bool PopupCanFitToWorkArea() const override { return false; }

protected:
    std::unique_ptr<TvlCustomEditProperties> NewInstance(TPersistent* AOwner) const override;

private:
    template <class T>
    void setChanged(T& AField, T Value)
    {
        if (Value == AField)
            return;
        AField = Value;
        Changed();
    }
    void applyInputKindMask();
    TDateTime currentDateForError() const;

    bool FArrowsForYear = true;
    TDateButtons FDateButtons;
    TDateOnError FDateOnError = deNoChange;
    TvlInputKind FInputKind = ikRegExpr;
    TvlCalendarKind FKind = ckDate;
    bool FSaveTime = true;
    bool FShowTime = true;
    bool FWeekNumbers = false;
    bool FYearsInMonthList = true;
};

class TvlDateEditProperties : public TvlCustomDateEditProperties {
public:
    explicit TvlDateEditProperties(TPersistent* AOwner) : TvlCustomDateEditProperties(AOwner) {}
    String ClassName() const override { return String::fromLatin1("TvlDateEditProperties"); }
    const TClassInfo* ClassInfo() const override;
    static const TClassInfo& StaticClassInfo();

protected:
    std::unique_ptr<TvlCustomEditProperties> NewInstance(TPersistent* AOwner) const override;
};

// The calendar in a date editor's popup: it knows its editor and asks to
// be closed with a reason.
class TvlPopupCalendar : public TvlCustomCalendar {
public:
    explicit TvlPopupCalendar(TComponent* AOwner);
    String ClassName() const override { return String::fromLatin1("TvlPopupCalendar"); }
    TvlCustomDateEdit* Edit() const { return FEdit; }
    void SetEdit(TvlCustomDateEdit* Value) { FEdit = Value; }
    TvlCalendarHidePopupEvent OnHidePopup;

    void KeyDown(uint16_t& Key, TShiftState Shift) override;

protected:
    void UpdateHotTrack(const TPoint& P) override;
    void HidePopup(TObject* Sender, int AReason) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;

private:
    TvlCustomDateEdit* FEdit = nullptr;
};

class TvlDateEditPopupWindow : public TvlPopupEditPopupWindow {
public:
    TvlDateEditPopupWindow(TWinControl* AOwnerControl, IvlEditPopupWindowOwner* AEdit);
    String ClassName() const override { return String::fromLatin1("TvlDateEditPopupWindow"); }
    virtual bool IsCalendarKey(uint16_t Key, TShiftState Shift) const;

protected:
    void KeyDown(uint16_t& Key, TShiftState Shift) override;
};

// The standard mask of a date-time editor shows zeros in its time items.
class TvlDateEditMaskStandardMode : public TvlMaskEditStandardMode {
public:
    using TvlMaskEditStandardMode::TvlMaskEditStandardMode;
    String ClassName() const override { return String::fromLatin1("TvlDateEditMaskStandardMode"); }
    QChar BlankCharAt(int APosition) const override;
};

class TvlCustomDateEdit : public TvlCustomPopupEdit {
public:
    explicit TvlCustomDateEdit(TComponent* AOwner, bool AIsInplace = false);
    ~TvlCustomDateEdit() override;
    String ClassName() const override { return String::fromLatin1("TvlCustomDateEdit"); }
    void Initialize() override;

    TvlCustomDateEditProperties* Properties() const
    {
        return static_cast<TvlCustomDateEditProperties*>(TvlCustomEdit::Properties());
    }
    TvlCustomDateEditProperties* ActiveProperties() const
    {
        return static_cast<TvlCustomDateEditProperties*>(TvlCustomEdit::ActiveProperties());
    }

    TDateTime Date() const { return GetDate(); }
    void SetDate(TDateTime Value) { DoSetDate(Value); }
    TvlPopupCalendar* Calendar() const { return FCalendar; }
    // The time of day a date-only editor keeps.
    TDateTime StoredTime() const { return FSavedTime; }
    void SetStoredTime(TDateTime Value) { FSavedTime = Value; }
    TDateTime DateDropDown() const { return FDateDropDown; }
    // The date the popup opens on: the typed text while modified, else Date.
    TDateTime CurrentDate() const;

    void Clear() override;
    void DropDown() override;
    bool CanSynchronizeModeText() const override;
    void ReformatDisplayText() override {}
    // A time item of a masked date-time takes the time editor's digit and
    // designator rules.
    bool IsMaskCharAllowed(QChar& AChar, int APosition) const override;

    // Introduced.
    virtual void CreateCalendar();
    virtual void DateChanged(TObject* Sender);
    virtual TDateTime GetDate() const;
    virtual void GetDateText(String& AText, TDateTime ADate) const;
    virtual void DoSetDate(TDateTime Value);

protected:
    TvlCustomDateEdit(TComponent* AOwner, bool AIsInplace, TDeferInitialize);
    virtual TvlPopupCalendar* GetCalendarClass();

    std::unique_ptr<TvlCustomEditProperties> CreateProperties() override;
    void InternalSetEditValue(const Variant& AValue, bool AValidateEditValue) override;
    void SetDisplayValue(const Variant& V) override;
    void PrepareEditValue(const Variant& ADisplayValue, Variant& AEditValue, bool AEditFocused) override;
    void InternalCheckEditorValueBounds() override;
    void InitializePopupWindow() override;
    void PopupWindowClosed(TObject* Sender) override;
    void PopupWindowShowed(TObject* Sender) override;

private:
    friend class TvlPopupCalendar;
    void calendarHidePopup(TObject* Sender, int AReason);
    TDateTime withStoredTime(TDateTime ADate, TDateTime ATime) const;

    TDateTime FDateDropDown = -700000;
    TDateTime FSavedTime = 0;
    TvlPopupCalendar* FCalendar = nullptr;  // owned as a component of the editor
    bool FSettingDisplayValue = false;
};

class TvlDateEdit : public TvlCustomDateEdit {
public:
    explicit TvlDateEdit(TComponent* AOwner, bool AIsInplace = false);
    String ClassName() const override { return String::fromLatin1("TvlDateEdit"); }
    const TClassInfo* ClassInfo() const override { return &StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();
    TvlDateEditProperties* Properties() const
    {
        return static_cast<TvlDateEditProperties*>(TvlCustomEdit::Properties());
    }

protected:
    std::unique_ptr<TvlCustomEditProperties> CreateProperties() override;
};

// The filter dialog's date values: comparisons, blanks, and with the
// extended set ranges, lists and the relative dates.
class TvlFilterDateEditHelper : public TvlFilterDropDownEditHelper {
public:
    const TClassInfo& HelperClass() const override;
    static const TvlFilterDateEditHelper* Instance();
    TvlClass FilterEditClass() const override;
    TvlFilterControlOperators SupportedOperators(const TvlCustomEditProperties* AProperties,
                                                 TvlValueTypeClass AValueTypeClass, bool AExtended) const override;
    void InitializeProperties(TvlCustomEditProperties* AProperties, const TvlCustomEditProperties* ASource,
                              bool AKeepButtons) const override;
};

// Registers the editor ("DateEdit") and its filter helper.
void AddvlDateEditUnit(TStartupList& AList);
