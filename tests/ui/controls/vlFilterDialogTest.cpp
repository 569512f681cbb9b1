// Tests of the custom filter dialog and IsComplexFilter: which filters it
// can show, and the conditions a few dialog scripts write.
#include <gtest/gtest.h>

#include <QTimer>

#include "tests/ui/controls/FakeFilterLink.h"
#include "tests/ui/editors/EditControlFixture.h"
#include "ui/controls/vlFilterDialog.h"

namespace {

// Exercises the dialog from two sides: IsComplexFilter is checked against hand-built criteria
// trees, and the dialog is driven by setting its combo boxes and edits, pressing its buttons and
// reading the tree it writes. The tests share Link.Filter: MakeDialog opens a dialog over it,
// RunWithOk closes that dialog, and ApplyFilter then stores the conditions for the next dialog to
// read. The unit list is initialized before a test body runs and finalized after it.
struct TFilterDialogTest : TEditControlFixture {
    TFilterDialogTest()
    {
        AddvlFilterControlUtilsUnit(FilterUnits);
        FilterUnits.Initialize();
    }
    ~TFilterDialogTest() override { FilterUnits.Finalize(); }

    TObject* Item(int AIndex) { return Link.GetItemLink(AIndex); }
    // The value is fixed at 1 because the complexity cases differ only in nesting, item and
    // operator; AParent decides whether the condition sits at the root or in a group.
    TvlFilterCriteriaItem* Add(TvlFilterCriteriaItemList* AParent, int AItem, TvlFilterOperatorKind AKind)
    {
        return Link.Filter.AddItem(AParent, Item(AItem), AKind, Variant(1), String::fromLatin1("1"));
    }
    // The Age dialog over the link's filter, set up as the runner does.
    std::unique_ptr<TvlFilterDialog> MakeDialog()
    {
        // The dialog gets a pointer to Link.Filter, not a copy made here, so a dialog made later
        // starts from whatever an earlier ApplyFilter left there.
        auto dialog = std::make_unique<TvlFilterDialog>(nullptr, &Link.Filter, Item(1), Link.Properties[1].get(),
                                                        TvlIntegerValueType::Instance());
        dialog->InitControls(String::fromLatin1("Age"));
        dialog->InitValues();
        return dialog;
    }
    static void Select(TvlComboBox* ACombo, TvlFilterControlOperator AOperator)
    {
        // Entries are found by their text, since a box lists only the operators its item allows
        // and positions therefore differ from operator numbers. Operator 0 stands for the empty
        // entry, which the second box has.
        ACombo->SetItemIndex(ACombo->Properties()->Items()->IndexOf(
            AOperator == 0 ? String() : GetFilterControlOperatorText(AOperator)));
    }
    // Shows the dialog and presses OK once it runs.
    static TModalResult RunWithOk(TvlFilterDialog& ADialog)
    {
        // The click has to be queued before ShowModal, which blocks; the zero timer fires inside
        // the modal loop.
        QTimer::singleShot(0, [&] { static_cast<TCustomButton*>(ADialog.btnOK)->Click(); });
        return ADialog.ShowModal();
    }

    TStartupList FilterUnits;
    TFakeLink Link;
};

std::string text(const String& AText) { return AText.toStdString(); }

}  // namespace

TEST_F(TFilterDialogTest, ComplexFiltersGoToTheBuilder)
{
    TvlFilterCriteria& filter = Link.Filter;
    TvlFilterCriteriaItemList* root = filter.Root();
    const struct {
        const char* Name;
        std::function<void()> Build;
        bool Complex;
    } cases[] = {
        {"empty", [] {}, false},
        {"root OR over two items",
         [&] {
             // An OR at the root is complex even though each item has a single condition.
             root->SetBoolOperator(fboOr);
             Add(root, 0, foEqual);
             Add(root, 1, foEqual);
         },
         true},
        {"root AND, one condition per item",
         [&] {
             Add(root, 0, foLike);
             Add(root, 1, foGreater);
         },
         false},
        {"root AND, one item twice",
         [&] {
             // Two conditions on one item count as simple only as a group of their own; placed
             // side by side at the root they are complex.
             Add(root, 1, foEqual);
             Add(root, 1, foLess);
         },
         true},
        {"an OR pair on one item and a condition on another",
         [&] {
             // This is the shape the dialog itself writes for two operators: a group of exactly
             // two conditions on one item. Other items may keep their own condition beside it.
             TvlFilterCriteriaItemList* group = root->AddItemList(fboOr);
             Add(group, 1, foLess);
             Add(group, 1, foGreater);
             Add(root, 0, foNotLike);
         },
         false},
        {"a pair on an item met before",
         [&] {
             // The group alone would be fine, but item 1 already has a root condition, which makes
             // three for one item.
             Add(root, 1, foEqual);
             TvlFilterCriteriaItemList* group = root->AddItemList(fboAnd);
             Add(group, 1, foLess);
             Add(group, 1, foGreater);
         },
         true},
        {"a group of three on one item",
         [&] {
             // The dialog has two operator rows, so a third condition has no place in it.
             TvlFilterCriteriaItemList* group = root->AddItemList(fboAnd);
             for (int i = 0; i < 3; ++i)
                 Add(group, 1, foLess);
         },
         true},
        {"a group of two on two items",
         [&] {
             // One dialog edits one item, so a pair spanning two items cannot be shown.
             TvlFilterCriteriaItemList* group = root->AddItemList(fboAnd);
             Add(group, 0, foEqual);
             Add(group, 1, foEqual);
         },
         true},
        {"a NOT AND pair",
         [&] {
             TvlFilterCriteriaItemList* group = root->AddItemList(fboNotAnd);
             Add(group, 1, foLess);
             Add(group, 1, foGreater);
         },
         true},
        {"a date operator", [&] { Add(root, 2, foYesterday); }, true},
        {"between", [&] { Add(root, 1, foBetween); }, true},
    };
    for (const auto& c : cases) {
        filter.Clear();
        // The root is reused by each case, so the OR set by the second case must be undone before
        // the next one builds.
        root->SetBoolOperator(fboAnd);
        c.Build();
        EXPECT_EQ(IsComplexFilter(&filter), c.Complex) << c.Name;
    }
}

TEST_F(TFilterDialogTest, TheDialogShowsItsTextsAndTheOperatorsOfTheItem)
{
    auto dialog = MakeDialog();
    EXPECT_EQ(text(dialog->Caption()), "Custom Filter");
    EXPECT_EQ(text(dialog->lblTitle->Caption()), "Show rows where:");
    EXPECT_EQ(text(dialog->lblColumnCaption->Caption()), "Age ");
    EXPECT_EQ(text(dialog->lblSingle->Caption()), "Use _ to represent any single character");
    EXPECT_EQ(text(dialog->lblSeries->Caption()), "Use % to represent any series of characters");
    EXPECT_EQ(text(dialog->rbAnd->Caption()), "AND");
    // An integer: no LIKE, no ranges or lists; equals chosen first.
    TStringList* items = dialog->cbOperator1->Properties()->Items();
    EXPECT_EQ(items->IndexOf(GetFilterControlOperatorText(7)), -1);
    EXPECT_EQ(items->IndexOf(GetFilterControlOperatorText(11)), -1);
    EXPECT_EQ(text(dialog->cbOperator1->Text()), text(GetFilterControlOperatorText(1)));
    // The one additional entry is the empty operator at index 0, which means there is no second
    // condition.
    EXPECT_EQ(dialog->cbOperator2->Properties()->Items()->Count(), items->Count() + 1);
    EXPECT_EQ(dialog->cbOperator2->ItemIndex(), 0);
    EXPECT_FALSE(dialog->lblSingle->Visible());
    // The editors are compared with placeholder labels, whose positions they must take over.
    ASSERT_NE(dialog->Edit1(), nullptr);
    EXPECT_EQ(dialog->Edit1()->Left(), dialog->lblEdit1PlaceHolder->Left());
    EXPECT_EQ(dialog->Edit2()->Top(), dialog->lblEdit2PlaceHolder->Top());
    EXPECT_EQ(dialog->bvlLine->Left(), dialog->lblColumnCaption->Left() + dialog->lblColumnCaption->Width());

    // A string item starts with LIKE, and LIKE lets the wildcards in and shows the hints.
    TvlFilterDialog names(nullptr, &Link.Filter, Item(0), Link.Properties[0].get(), TvlStringValueType::Instance());
    names.InitControls(String::fromLatin1("Name"));
    names.InitValues();
    EXPECT_EQ(text(names.cbOperator1->Text()), text(GetFilterControlOperatorText(7)));
    EXPECT_TRUE(names.lblSeries->Visible());
    auto* edit = dynamic_cast<TvlCustomTextEdit*>(names.Edit1());
    ASSERT_NE(edit, nullptr);
    EXPECT_TRUE(edit->ActiveProperties()->ExtraValidChars().test('%'));
    Select(names.cbOperator1, 1);
    // The handler is called directly after the selection changes; the hints and the accepted
    // characters must both follow the new operator, on the same editor object.
    names.cbOperator1Click(nullptr);
    EXPECT_FALSE(names.lblSeries->Visible());
    EXPECT_FALSE(edit->ActiveProperties()->ExtraValidChars().test('%'));
}

TEST_F(TFilterDialogTest, OkWritesTheConditions)
{
    TvlFilterCriteria& filter = Link.Filter;
    // "is blank" becomes equals Null, shown "blank".
    {
        auto dialog = MakeDialog();
        Select(dialog->cbOperator1, 9);
        ASSERT_EQ(RunWithOk(*dialog), mrOk);
        // The filter is checked only after this separate call, which comes once ShowModal has
        // returned mrOk.
        dialog->ApplyFilter();
        ASSERT_EQ(filter.Root()->GetCount(), 1);
        auto* condition = static_cast<TvlFilterCriteriaItem*>(filter.Root()->GetItem(0));
        EXPECT_EQ(condition->OperatorKind(), foEqual);
        EXPECT_TRUE(VarIsNull(condition->Value()));
        EXPECT_EQ(text(condition->DisplayValue()), "blank");
    }
    // The empty second operator: one condition at the root, replacing the old one.
    {
        auto dialog = MakeDialog();
        EXPECT_EQ(text(dialog->cbOperator1->Text()), text(GetFilterControlOperatorText(9)));  // shown again
        Select(dialog->cbOperator1, 5);
        // The text "30" goes in as a string and must be stored as the number 30, converted for the
        // integer item.
        static_cast<TvlCustomTextEdit*>(dialog->Edit1())->SetEditValue(Variant(String::fromLatin1("30")));
        ASSERT_EQ(RunWithOk(*dialog), mrOk);
        dialog->ApplyFilter();
        ASSERT_EQ(filter.Root()->GetCount(), 1);
        auto* condition = static_cast<TvlFilterCriteriaItem*>(filter.Root()->GetItem(0));
        EXPECT_EQ(condition->OperatorKind(), foGreater);
        EXPECT_TRUE(VarCompareEqual(condition->Value(), Variant(30)));
    }
    // OR with a second operator: an OR group of two under the root.
    {
        auto dialog = MakeDialog();
        Select(dialog->cbOperator1, 3);
        Select(dialog->cbOperator2, 5);
        dialog->rbAnd->SetChecked(false);
        dialog->rbOr->SetChecked(true);
        static_cast<TvlCustomTextEdit*>(dialog->Edit1())->SetEditValue(Variant(String::fromLatin1("10")));
        static_cast<TvlCustomTextEdit*>(dialog->Edit2())->SetEditValue(Variant(String::fromLatin1("60")));
        ASSERT_EQ(RunWithOk(*dialog), mrOk);
        dialog->ApplyFilter();
        // A count of 1 shows that the group replaced the earlier "greater than 30" condition
        // instead of joining it.
        ASSERT_EQ(filter.Root()->GetCount(), 1);
        // This assertion guards the unchecked cast on the next line.
        ASSERT_TRUE(filter.Root()->GetItem(0)->IsGroup());
        auto* group = static_cast<TvlFilterCriteriaItemList*>(filter.Root()->GetItem(0));
        EXPECT_EQ(group->BoolOperator(), fboOr);
        ASSERT_EQ(group->GetCount(), 2);
        auto* low = static_cast<TvlFilterCriteriaItem*>(group->GetItem(0));
        auto* high = static_cast<TvlFilterCriteriaItem*>(group->GetItem(1));
        // Rows keep their order in the group: the first gives less than 10, the second greater
        // than 60.
        EXPECT_EQ(low->OperatorKind(), foLess);
        EXPECT_TRUE(VarCompareEqual(low->Value(), Variant(10)));
        EXPECT_EQ(high->OperatorKind(), foGreater);
        EXPECT_TRUE(VarCompareEqual(high->Value(), Variant(60)));
        EXPECT_EQ(high->GetItemLink(), Item(1));
        EXPECT_FALSE(IsComplexFilter(&filter));
    }
    // It reads that group back.
    auto dialog = MakeDialog();
    EXPECT_TRUE(dialog->rbOr->Checked());
    EXPECT_EQ(text(dialog->cbOperator2->Text()), text(GetFilterControlOperatorText(5)));
}

TEST_F(TFilterDialogTest, AValueThatIsNoNumberKeepsTheDialogOpen)
{
    auto dialog = MakeDialog();
    static_cast<TvlCustomTextEdit*>(dialog->Edit1())->SetEditValue(Variant(String::fromLatin1("abc")));
    std::vector<std::string> errors;
    struct TCatcher {
        std::vector<std::string>* Errors;
        void Caught(TObject*, const Exception& E) { Errors->push_back(E.Message().toStdString()); }
    } catcher{&errors};
    // The handler points at a local object, so it is cleared again below before that object goes
    // out of scope.
    Application->OnException = TExceptionEvent(&catcher, &TCatcher::Caught);
    // Cancel is queued only after the OK click has returned. The rejected value leaves the dialog
    // open, so without Cancel nothing would end ShowModal.
    QTimer::singleShot(0, [&] {
        static_cast<TCustomButton*>(dialog->btnOK)->Click();
        QTimer::singleShot(0, [&] { static_cast<TCustomButton*>(dialog->btnCancel)->Click(); });
    });
    // Had OK closed the dialog, the result would be mrOk.
    EXPECT_EQ(dialog->ShowModal(), mrCancel);
    Application->OnException = {};
    EXPECT_EQ(errors, std::vector<std::string>{"Invalid value"});
    EXPECT_EQ(Link.Filter.Root()->GetCount(), 0);
}

TEST_F(TFilterDialogTest, WithoutAHelperNothingIsShown)
{
    // No dialog may open for these properties: the call must return false at once, as nothing here
    // would press a button to close one.
    TTestEditProperties unregistered(nullptr);
    EXPECT_FALSE(ShowFilterDialog(&Link.Filter, Item(0), &unregistered, nullptr, nullptr,
                                  TvlStringValueType::Instance(), String::fromLatin1("Name")));
}
