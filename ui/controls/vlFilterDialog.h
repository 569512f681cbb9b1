// vlFilterDialog.h - the custom filter dialog for one column: at most two
// conditions joined by AND or OR, with hints for the wildcards of LIKE; and
// the test that sends a filter it cannot show to the filter builder.
#pragma once
#include <memory>

#include "platform/controls/ExtCtrls.h"
#include "platform/controls/Forms.h"
#include "platform/controls/StdCtrls.h"
#include "ui/controls/vlRadioButton.h"
#include "ui/editors/vlButtons.h"
#include "ui/editors/vlDropDownEdit.h"
#include "ui/editors/vlFilterControlUtils.h"

class TvlFilterDialog : public TForm {
public:
    TvlFilterDialog(TComponent* AOwner, TvlFilterCriteria* ACriteria, TObject* AItem,
                    TvlCustomEditProperties* AProperties, TvlValueTypeClass AValueType);
    ~TvlFilterDialog() override;
    String ClassName() const override { return String::fromLatin1("TvlFilterDialog"); }

    TLabel* lblTitle;
    TLabel* lblColumnCaption;
    TBevel* bvlLine;
    TvlComboBox* cbOperator1;
    TLabel* lblEdit1PlaceHolder;
    TvlRadioButton* rbAnd;
    TvlRadioButton* rbOr;
    TvlComboBox* cbOperator2;
    TLabel* lblEdit2PlaceHolder;
    TLabel* lblSingle;
    TLabel* lblSeries;
    TvlButton* btnOK;
    TvlButton* btnCancel;

    // The value editors the helper made (nullptr without one).
    TvlCustomEdit* Edit1() const { return FEdit1.get(); }
    TvlCustomEdit* Edit2() const { return FEdit2.get(); }
    const TvlCustomFilterEditHelper* Helper() const { return FHelper; }

    virtual TvlComboBox* GetOperatorComboBox(TvlCustomEdit* AEdit) const;
    virtual void GetSupportedOperators(TvlFilterControlOperators& AOperators) const;
    virtual void InitControls(const String& AItemCaption);
    virtual void InitValues();
    virtual void SetLookAndFeel(const TvlLookAndFeel* ALookAndFeel);
    // The two conditions into the criteria, in one update.
    virtual void ApplyFilter();

    // A selection changed: the wildcards follow LIKE and NOT LIKE.
    void cbOperator1Click(TObject* Sender);
    void cbOperator2PropertiesChange(TObject* Sender);
    // OK validates and reads both values; a refused one keeps the dialog open.
    void FormCloseQuery(TObject* Sender, bool& CanClose);

private:
    // The operator a combo box selects; 0 for none (the second's empty entry).
    TvlFilterControlOperator selectedOperator(TvlComboBox* ACombo) const;
    void selectOperator(TvlComboBox* ACombo, TvlFilterControlOperator AOperator);
    void updateWildcards();
    // Reads AEdit's value for ACombo's operator into AValue and AText.
    void readValue(TvlComboBox* ACombo, TvlCustomEdit* AEdit, Variant& AValue, String& AText);
    void addCondition(TvlFilterCriteriaItemList* AParent, TvlComboBox* ACombo, const Variant& AValue,
                      const String& AText);

    TvlFilterCriteria* FCriteria;
    TObject* FItem;
    TvlCustomEditProperties* FProperties;
    TvlValueTypeClass FValueType;
    const TvlCustomFilterEditHelper* FHelper;
    std::unique_ptr<TvlCustomEdit> FEdit1;
    std::unique_ptr<TvlCustomEdit> FEdit2;
    Variant FValue1 = Null(), FValue2 = Null();
    String FDisplayValue1, FDisplayValue2;
};

// A filter the custom dialog cannot show: the root is not AND, or an item
// has more than one condition or AND/OR pair, or an operator outside
// equals .. not like.
bool IsComplexFilter(TvlFilterCriteria* ACriteria);

// False at once when the properties' class has no filter edit helper;
// otherwise true when closed with OK (the filter then applied).
bool ShowFilterDialog(TvlFilterCriteria* ACriteria, TObject* AItem, TvlCustomEditProperties* AProperties,
                      const TFont* AFont, const TvlLookAndFeel* ALookAndFeel, TvlValueTypeClass AValueType,
                      const String& AItemCaption);
