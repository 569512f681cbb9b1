// Tests of the filter builder control: rows from and to criteria, the link,
// applying, ".flt" files (round trip, refused files, failed saves) and the
// captions that survive translation changes.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "tests/harness/Mutation.h"
#include "tests/ui/controls/FakeFilterLink.h"
#include "tests/ui/editors/EditControlFixture.h"
#include "ui/controls/vlFilterControl.h"
#include "ui/data/vlDataStorage.h"
#include "ui/editors/vlDropDownEdit.h"
#include "ui/editors/vlImageComboBox.h"
#include "ui/controls/vlCheckBox.h"
#include "platform/graphics/ImgList.h"
#include "ui/editors/vlTextEdit.h"

namespace {

// Base of the control tests. It keeps the filter unit initialized for the length of a test and
// offers a control bound to a fake link and a sample tree whose row numbers the tests rely on.
struct TFilterControlTest : TEditControlFixture {
    TFilterControlTest()
    {
        AddvlFilterControlUtilsUnit(FilterUnits);
        FilterUnits.Initialize();
    }
    ~TFilterControlTest() override { FilterUnits.Finalize(); }

    std::unique_ptr<TvlFilterControl> MakeControl(TFakeLink& ALink)
    {
        auto control = std::make_unique<TvlFilterControl>(nullptr);
        // Called by hand once the constructor has finished. Inside a constructor virtual calls
        // reach the base class versions, so this is where a descendant's own classes can come in.
        control->AfterConstruction();
        control->SetParent(Form.get());
        control->SetLinkComponent(&ALink);
        return control;
    }

    // (Age BETWEEN 3 AND 9) OR a group with Name LIKE "Jo%" and Born blank.
    void BuildTree(TvlFilterControl& AControl)
    {
        // The result has five rows that other tests address by number: 0 the root, 1 Age, 2 the
        // group, 3 Name and 4 Born.
        AControl.Root()->SetBoolOperator(fboOr);
        TvlConditionViewInfo* age = AControl.AddCondition(AControl.Root());
        age->SetItemIndex(1);
        age->SetOperator(11);
        // The values are entered high before low on purpose. The rows keep the order 9, 3, while
        // the filter text and the stored range are sorted.
        age->SetValue(0, Variant(9), String::fromLatin1("9"));
        age->SetValue(1, Variant(3), String::fromLatin1("3"));
        TvlGroupViewInfo* group = AControl.AddGroup(AControl.Root());
        // A new group comes with a first condition on item 0 and its starting operator, LIKE, so
        // only the value is set here.
        auto* name = static_cast<TvlConditionViewInfo*>(group->Rows(0));
        name->SetValue(0, Variant(String::fromLatin1("Jo%")), String::fromLatin1("Jo%"));
        TvlConditionViewInfo* born = AControl.AddCondition(group);
        born->SetItemIndex(2);
        // Operator 9 is "is blank", which takes no value, so this row has an operator but shows no
        // value part.
        born->SetOperator(9);
    }

    TStartupList FilterUnits;
};

std::string text(const String& AText) { return AText.toStdString(); }

}  // namespace

TEST_F(TFilterControlTest, ConditionsTheirOperatorsAndValuesBecomeTheFilterText)
{
    TFakeLink link;
    auto control = MakeControl(link);
    // The root group is a row too, so a control without conditions counts 1.
    EXPECT_EQ(control->RowCount(), 1);

    // A new condition starts on the first item; a string item with LIKE.
    TvlConditionViewInfo* condition = control->AddCondition(nullptr);
    EXPECT_EQ(condition->ItemIndex(), 0);
    EXPECT_EQ(condition->Operator(), 7);
    // Adding a row also moves the focus to its item part, ready for choosing the item.
    EXPECT_EQ(control->FocusedInfo().Row, condition);
    EXPECT_EQ(control->FocusedInfo().HitTest, fcpItem);

    // Another item: the first supported operator, fresh values.
    condition->SetItemIndex(1);
    // LIKE, number 7, does not carry over from the string item: the integer item starts with its
    // own first operator, 1.
    EXPECT_EQ(condition->Operator(), 1);
    condition->SetValue(0, Variant(5), String::fromLatin1("5"));
    condition->SetOperator(11);  // equals to between: a second, empty value
    ASSERT_EQ(condition->Values()->Count(), 2);
    EXPECT_TRUE(VarCompareEqual(condition->Values()->Items(0)->Value, Variant(5)));
    EXPECT_TRUE(VarIsNull(condition->Values()->Items(1)->Value));
    // The first value is replaced by 9 and the second, still Null, by 3. The range is therefore
    // back to front until it is written as a filter.
    condition->SetValue(0, Variant(9), String::fromLatin1("9"));
    condition->SetValue(1, Variant(3), String::fromLatin1("3"));
    EXPECT_EQ(text(control->GetFilterText()), "(Age BETWEEN 3 AND 9)");

    // The range is stored in ascending order with its texts joined by ";".
    auto* stored = static_cast<TvlFilterCriteriaItem*>(control->Criteria()->Root()->GetItem(0));
    // The display texts are swapped together with the values; "9;3" would show a range that does
    // not match the stored one.
    EXPECT_EQ(text(stored->DisplayValue()), "3;9");

    condition->SetOperator(1);  // between to equals keeps the first value
    ASSERT_EQ(condition->Values()->Count(), 1);
    EXPECT_TRUE(VarCompareEqual(condition->Values()->Items(0)->Value, Variant(9)));

    // A typed value that is no integer is refused and leaves the value.
    EXPECT_THROW(condition->SetValue(0, Variant(String::fromLatin1("abc")), String::fromLatin1("abc")),
                 EvlFilterControlError);
    EXPECT_TRUE(VarCompareEqual(condition->Values()->Items(0)->Value, Variant(9)));

    // "is blank" writes an equals-Null condition shown "blank".
    condition->SetOperator(9);
    EXPECT_FALSE(condition->HasDisplayValues());
    control->ApplyRows();
    // Fetched anew because ApplyRows writes the rows into the criteria again, so the item found
    // earlier may no longer exist.
    stored = static_cast<TvlFilterCriteriaItem*>(control->Criteria()->Root()->GetItem(0));
    EXPECT_EQ(stored->OperatorKind(), foEqual);
    EXPECT_TRUE(VarIsNull(stored->Value()));
    EXPECT_EQ(text(stored->DisplayValue()), "blank");
}

TEST_F(TFilterControlTest, LikeFollowsTheCriteriaAndItemsFillTheLists)
{
    TFakeLink link;
    auto control = MakeControl(link);
    // Set before the condition is added, as the starting operator is chosen at that moment: 1
    // instead of the 7 a string item gets otherwise.
    control->Criteria()->SupportsLike = false;
    TvlConditionViewInfo* condition = control->AddCondition(nullptr);
    EXPECT_EQ(condition->Operator(), 1);
    TStringList operators(false);
    control->FillOperatorList(&operators);
    EXPECT_EQ(operators.IndexOf(GetFilterControlOperatorText(7)), -1);
    EXPECT_EQ(operators.IndexOf(GetFilterControlOperatorText(8)), -1);
    // The object slot of a list entry holds the operator's number, not a pointer. Code that reads
    // a choice must use this number and not the position in the list.
    EXPECT_EQ(reinterpret_cast<intptr_t>(operators.Objects(0)), 1);

    TStringList items(false);
    control->FillItemList(&items);
    ASSERT_EQ(items.Count(), 3);
    EXPECT_EQ(text(items.Strings(2)), "Born");
    // The slot carries the item's index in the link in the same way, so the choice stays right
    // when the list is sorted by caption.
    EXPECT_EQ(reinterpret_cast<intptr_t>(items.Objects(2)), 2);

    control->SetSortItems(true);  // "Age" is first by caption
    // Sorting changes which item comes first, not the numbering: "Age" heads the sorted list but
    // is still item 1 of the link.
    EXPECT_EQ(control->AddCondition(nullptr)->ItemIndex(), 1);
}

// A group must not be left without rows, the root excepted. Removing the last row of a group
// removes the group, and this repeats upwards until a parent still has something else in it.
TEST_F(TFilterControlTest, RemovingTheOnlyRowOfNestedGroupsRemovesTheGroups)
{
    TFakeLink link;
    auto control = MakeControl(link);
    // Stays through the whole test, so each count of 2 means the root and this row.
    TvlConditionViewInfo* first = control->AddCondition(control->Root());
    TvlGroupViewInfo* outer = control->AddGroup(control->Root());
    control->RemoveRow(outer->Rows(0));  // the outer group's only row: the group goes too
    EXPECT_EQ(control->RowCount(), 2);

    outer = control->AddGroup(control->Root());
    TvlGroupViewInfo* inner = control->AddGroup(outer);
    control->RemoveRow(outer->Rows(0));  // outer's first condition
    // Outer now holds inner and nothing else, the state in which one removal has to climb two
    // levels.
    ASSERT_EQ(outer->RowCount(), 1);
    control->RemoveRow(inner->Rows(0));  // climbs through inner and outer to the root
    EXPECT_EQ(control->RowCount(), 2);
    EXPECT_EQ(control->Rows(1), first);
    // The focused row was among those removed, so the focus must land on a row that still exists.
    EXPECT_EQ(control->FocusedInfo().Row, first);

    control->RemoveRow(control->Root());  // the root stays
    EXPECT_EQ(control->RowCount(), 2);
}

TEST_F(TFilterControlTest, TheLinkSuppliesTheFilterAndTakesItBack)
{
    TFakeLink link;
    TvlFilterCriteria& filter = link.Filter;
    // Filled before the control is made, so the row below can only come from reading the link's
    // filter.
    filter.Root()->AddCondition(link.GetItemLink(1), foGreater, String::fromLatin1("30"), Variant(30));
    auto control = MakeControl(link);
    ASSERT_EQ(control->RowCount(), 2);
    auto* row = static_cast<TvlConditionViewInfo*>(control->Rows(1));
    EXPECT_EQ(row->ItemIndex(), 1);
    // The row numbers its operators in its own way: foGreater from the link shows as 5, and 6 goes
    // back as foGreaterEqual.
    EXPECT_EQ(row->Operator(), 5);

    int applied = 0;
    // TNotifyEvent binds an object and a method, so a small handler object carries the pointer to
    // the counter.
    struct THandler {
        int* Count;
        void Apply(TObject*) { ++*Count; }
    } handler{&applied};
    control->OnApplyFilter = TNotifyEvent(&handler, &THandler::Apply);
    row->SetOperator(6);
    control->ApplyFilter();
    EXPECT_EQ(applied, 1);
    // Applying replaces the link's filter. If it appended, the old "greater than 30" would still
    // be there and the count would be 2.
    ASSERT_EQ(filter.Root()->GetCount(), 1);
    auto* taken = static_cast<TvlFilterCriteriaItem*>(filter.Root()->GetItem(0));
    EXPECT_EQ(taken->OperatorKind(), foGreaterEqual);
    EXPECT_EQ(taken->GetItemLink(), link.GetItemLink(1));
    EXPECT_TRUE(VarCompareEqual(taken->Value(), Variant(30)));

    // An empty list shows one value to enter and goes back as a list: the
    // link's filter never gets a plain value under IN.
    filter.Clear();
    // An IN condition with no values at all, the edge case that needs an empty entry field in the
    // row.
    filter.Root()->AddCondition(link.GetItemLink(1), foInList, String(), VarArrayOf(TVariantArray{}));
    auto listed = MakeControl(link);
    row = static_cast<TvlConditionViewInfo*>(listed->Rows(1));
    ASSERT_EQ(row->Values()->Count(), 1);
    listed->ApplyFilter();
    ASSERT_EQ(filter.Root()->GetCount(), 1);
    taken = static_cast<TvlFilterCriteriaItem*>(filter.Root()->GetItem(0));
    EXPECT_EQ(taken->OperatorKind(), foInList);
    // The single empty entry goes back wrapped in an array. Taking it as a plain value would give
    // IN a value it can't be tested with.
    EXPECT_TRUE(VarIsArray(taken->Value()));

    // Not a link: taken as none.
    TComponent plain(nullptr);
    control->SetLinkComponent(&plain);
    EXPECT_EQ(control->LinkComponent(), nullptr);
    EXPECT_EQ(control->RowCount(), 1);
    // Without a link there are no items to choose from, so no row is made and the result is null.
    // Callers have to allow for that.
    EXPECT_EQ(control->AddCondition(nullptr), nullptr);

    // A destroyed link is let go.
    {
        TFakeLink shortLived;
        control->SetLinkComponent(&shortLived);
        // The link is destroyed at the end of this block while the control still holds it; the
        // control must clear its pointer then.
        EXPECT_EQ(control->LinkComponent(), &shortLived);
    }
    EXPECT_EQ(control->LinkComponent(), nullptr);
}

// The rows on screen are the user's work, so loading is all or nothing. Each refused file is
// followed by a comparison with the text or row count from before, and a failed save by a
// comparison with the old file's bytes.
TEST_F(TFilterControlTest, FilesRoundTripAndRefusedLoadsChangeNothing)
{
    QTemporaryDir dir;
    const String path = dir.filePath(QStringLiteral("a.flt"));
    TFakeLink link;
    auto control = MakeControl(link);
    BuildTree(*control);
    // The text of the whole tree stands in for comparing rows one by one; equal text is taken to
    // mean an unchanged tree.
    const std::string expected = text(control->GetFilterText());
    control->SaveToFile(path);

    auto fresh = MakeControl(link);
    fresh->LoadFromFile(path);
    EXPECT_EQ(text(fresh->GetFilterText()), expected);
    EXPECT_EQ(fresh->RowCount(), 5);

    // A link without those items.
    TFakeLink other(10);
    auto stranger = MakeControl(other);
    // Gives the control one row of its own, so that the count of 2 after the refusal shows that it
    // was kept.
    stranger->AddCondition(nullptr);
    try {
        stranger->LoadFromFile(path);
        // Reached only if the load did not throw. The try block is used because the message is
        // checked as well as the type.
        FAIL();
    } catch (const EvlFilterControlError& e) {
        EXPECT_EQ(text(e.Message()), "Can't build filter from source");
    }
    EXPECT_EQ(stranger->RowCount(), 2);

    // No link: no items to build from.
    TvlFilterControl unlinked(nullptr);
    EXPECT_THROW(unlinked.LoadFromFile(path), EvlFilterControlError);

    // A truncated file is refused and the rows stay.
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Kept for the end of the test, where the file must still hold exactly these bytes after a
    // failed save.
    const QByteArray bytes = file.readAll();
    file.close();
    const String cut = dir.filePath(QStringLiteral("cut.flt"));
    QFile cutFile(cut);
    ASSERT_TRUE(cutFile.open(QIODevice::WriteOnly));
    cutFile.write(bytes.left(bytes.size() / 2));
    cutFile.close();
    // Damaged data raises EReadError, while readable data that names unknown items raises
    // EvlFilterControlError.
    EXPECT_THROW(fresh->LoadFromFile(cut), EReadError);
    EXPECT_EQ(text(fresh->GetFilterText()), expected);

    // A file whose range or list holds one plain value could never be
    // tested against a record: it is refused with the stream error.
    auto single = MakeControl(link);
    // A single "Age equals 9" gives the smallest file with one plain value, in which one byte is
    // then changed.
    TvlConditionViewInfo* age = single->AddCondition(single->Root());
    age->SetItemIndex(1);
    age->SetValue(0, Variant(9), String::fromLatin1("9"));
    TMemoryStream plain;
    single->SaveToStream(&plain);
    const QByteArray plainBytes(static_cast<const char*>(plain.Memory()), qsizetype(plain.Size()));
    // The operator kind is the byte right after the marker text: the position of "VXUFMT" plus its
    // 6 characters.
    const qsizetype kindAt = plainBytes.indexOf("VXUFMT") + 6;
    // Makes sure the offset really points at the operator. If the format changes, the test stops
    // here instead of damaging some other byte.
    ASSERT_EQ(plainBytes.at(kindAt), char(foEqual));
    for (TvlFilterOperatorKind kind : {foBetween, foNotBetween, foInList, foNotInList}) {
        // A new copy for each operator, so every file differs from a good one in this single byte.
        QByteArray damaged = plainBytes;
        damaged[kindAt] = char(kind);
        const String damagedPath = dir.filePath(QStringLiteral("plain.flt"));
        QFile damagedFile(damagedPath);
        ASSERT_TRUE(damagedFile.open(QIODevice::WriteOnly));
        damagedFile.write(damaged);
        damagedFile.close();
        try {
            fresh->LoadFromFile(damagedPath);
            // Does not leave the test, so the remaining operators are still tried, and the message
            // says which one was accepted.
            ADD_FAILURE() << "a plain value under operator " << int(kind) << " was taken";
        } catch (const EReadError& e) {
            EXPECT_EQ(text(e.Message()), "Stream read error");
        }
        EXPECT_EQ(text(fresh->GetFilterText()), expected);
        EXPECT_EQ(fresh->RowCount(), 5);
    }

    // A save that fails leaves the old file whole.
    fresh->Root()->SetBoolOperator(fboAnd);
    fresh->Criteria()->SetStreamVersion(1);  // a version the writer refuses
    // The root was changed to AND just before, so a save that did write something would no longer
    // match the bytes compared below.
    EXPECT_THROW(fresh->SaveToFile(path), EWriteError);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), bytes);
    file.close();
    // A file that can't be created at all is reported as EStreamError, unlike the EWriteError of a
    // writer that gives up.
    EXPECT_THROW(fresh->SaveToFile(dir.filePath(QStringLiteral("no/such/folder.flt"))), EStreamError);
}

// Feeds changed and shortened copies of a good file to the loader. Each one must either load into
// a tree that can be turned into text or be refused with one of the two known errors and leave the
// tree as it was.
TEST_F(TFilterControlTest, DamagedFilesAreAcceptedOrRefusedWithoutHarm)
{
    TFakeLink link;
    auto control = MakeControl(link);
    BuildTree(*control);
    TMemoryStream saved;
    control->SaveToStream(&saved);
    const QByteArray seed(static_cast<const char*>(saved.Memory()), qsizetype(saved.Size()));
    const std::string expected = text(control->GetFilterText());

    // Gets the same tree as the control that was saved, so that expected holds for it as well.
    auto target = MakeControl(link);
    BuildTree(*target);
    int loaded = 0;
    // Loads one input into target. Exceptions of other types are not caught here and fail the
    // test.
    auto load = [&](const QByteArray& AMutant) {
        TMemoryStream stream;
        stream.WriteBuffer(AMutant.constData(), AMutant.size());
        // Writing left the position at the end, and a load from there would find no data.
        stream.SetPosition(0);
        try {
            target->LoadFromStream(&stream);
            ++loaded;
            (void)target->GetFilterText();
            // A loaded mutant has replaced the tree. It is built again so that the next refusal
            // can be compared with expected.
            target->Clear();
            BuildTree(*target);
        } catch (const EReadError&) {
            // After a refusal nothing is rebuilt: the tree itself must still be the one from
            // before the load.
            ASSERT_EQ(text(target->GetFilterText()), expected);
        } catch (const EvlFilterControlError&) {
            ASSERT_EQ(text(target->GetFilterText()), expected);
        }
    };
    // A single condition whose value is a list of one value: only ranges
    // and lists may hold several values (found by fuzzing).
    load(QByteArray::fromBase64("AQAAAAADAQAAAAAAAAAAAQMOAAAAAAAAAAAAAAAAAAAADACurq6urgAoAA=="));
    vorlane::test::ForEachMutation({seed}, 58, 600, load);
    vorlane::test::ForEachTruncation(seed, load);
    // At least one input has to load, otherwise the branch that turns a loaded tree into text has
    // not been tested.
    EXPECT_GT(loaded, 0);
}

// Refreshing reads the captions again, which must renew the default "<empty>" but leave a text set
// by the program alone.
TEST_F(TFilterControlTest, AnAssignedNullStringSurvivesTranslationChanges)
{
    TFakeLink link;
    auto control = MakeControl(link);
    EXPECT_EQ(text(control->NullString()), "<empty>");
    control->RefreshCaptions();
    EXPECT_EQ(text(control->NullString()), "<empty>");
    control->SetNullString(String::fromLatin1("(none)"));
    control->RefreshCaptions();
    EXPECT_EQ(text(control->NullString()), "(none)");
}

namespace {

// A shown form, a control of fixed size and the sample tree, already laid out, so that tests can
// read rectangles and look for colours in the painted image.
struct TFilterControlLayoutTest : TFilterControlTest {
    TFilterControlLayoutTest()
    {
        Form->SetBounds(0, 0, 700, 400);
        Form->Show();
        Control = MakeControl(Link);
        Control->SetBounds(0, 0, 600, 300);
        // The control and its part fonts get the same face, so that text measured in one font can
        // be compared with parts drawn in another.
        for (TFont* font : {Control->Font(), Control->FontBoolOperator(), Control->FontItem(), Control->FontCondition(),
                            Control->FontValue()})
            font->SetName(String::fromLatin1("DejaVu Sans"));
        BuildTree(*Control);
        // The rows' rectangles come from the layout, so it is brought up to date here before a
        // test reads them.
        Control->LayoutChanged();
    }

    // Paints the control into an image of its own size. The image starts out magenta, a colour the
    // tests do not look for, so an unpainted spot can't pass for a drawn one.
    QImage Render()
    {
        QImage image(Control->Width(), Control->Height(), QImage::Format_RGB32);
        image.fill(Qt::magenta);
        Control->PaintTo(image);
        return image;
    }

    // Resolves system colours such as clWindow first and then builds the pixel value from the
    // parts, as a TColor does not keep red, green and blue in the order of a QRgb.
    static QRgb rgb(TColor AColor)
    {
        const TColor v = ColorToRGB(AColor);
        return qRgb(GetRValue(v), GetGValue(v), GetBValue(v));
    }

    // True if at least one pixel has exactly this colour. Right and Bottom are outside the area,
    // and an empty rectangle gives false. Smoothed text edges have mixed colours, so one
    // full-coloured pixel is enough.
    static bool Has(const QImage& AImage, const TRect& R, TColor AColor)
    {
        for (int y = R.Top; y < R.Bottom; ++y)
            for (int x = R.Left; x < R.Right; ++x)
                if (AImage.pixel(x, y) == rgb(AColor))
                    return true;
        return false;
    }

    // Declared before the control and so destroyed after it: the control can still reach its link
    // while it is being destroyed.
    TFakeLink Link;
    std::unique_ptr<TvlFilterControl> Control;
};

int textHeightOf(const TFont* AFont) { return TextHeightForFont(AFont, String::fromLatin1("Yy")); }

}  // namespace

// What the null-value editor needs for a line of FontValue in the value
// style: the height of a value's editor.
int valueEditorHeight(TvlFilterControl& AControl)
{
    return AControl.GetDefaultProperties()
        ->GetEditSize(AControl.ViewInfo()->Canvas(), AControl.ValueStyle(), true, Variant(String::fromLatin1("Yy")),
                      TvlEditMeasureParams{})
        .cy;
}

TEST_F(TFilterControlLayoutTest, RowsAreOneAndAHalfTextHeightsHigh)
{
    TvlFilterControlViewInfo* viewInfo = Control->ViewInfo();
    // Guards the helper itself: an editor lower than its own text would make the expected row
    // height below meaningless.
    ASSERT_GE(valueEditorHeight(*Control), textHeightOf(Control->Font()));
    // A value editor 20 pixels high gives rows of 30. MulDiv is used here so that the rounding of
    // odd heights is part of the expectation.
    EXPECT_EQ(viewInfo->RowHeight(), MulDiv(valueEditorHeight(*Control), 3, 2));
    // The width comes from the control's own font, not from the value font, although it limits the
    // width of values.
    EXPECT_EQ(viewInfo->MinValueWidth(), 12 * TextWidthForFont(Control->Font(), String::fromLatin1("0")));
    for (int i = 0; i < Control->RowCount(); ++i) {
        // Rows follow each other without gaps from the top of the control: row 3 starts at three
        // row heights.
        EXPECT_EQ(Control->Rows(i)->RowRect.Top, i * viewInfo->RowHeight());
        // Each level moves a row in by one row height, so the indent grows together with the font.
        EXPECT_EQ(Control->Rows(i)->Indent, viewInfo->RowHeight() * Control->Rows(i)->Level());
    }
    // A larger value font makes every row taller.
    Control->FontValue()->SetHeight(-30);
    // A negative height asks for the size of the characters without the extra space above them,
    // the usual rule for Windows fonts.
    Control->LayoutChanged();
    EXPECT_GE(valueEditorHeight(*Control), textHeightOf(Control->FontValue()));
    EXPECT_EQ(viewInfo->RowHeight(), MulDiv(valueEditorHeight(*Control), 3, 2));
    // Text of about 30 pixels makes rows of about 45, so 40 is a bound that holds whatever the
    // exact measures of the font are.
    EXPECT_GT(viewInfo->RowHeight(), 40);
}

// Takes the centre of each part's rectangle and expects the hit test to give back the part, its
// row and the index of the value. The layout and the hit test have to agree, or clicks would act
// on a neighbouring part.
TEST_F(TFilterControlLayoutTest, HitTestFindsEveryPart)
{
    TvlFilterControlViewInfo* viewInfo = Control->ViewInfo();
    auto* root = Control->Root();
    auto* age = static_cast<TvlConditionViewInfo*>(Control->Rows(1));
    auto* group = static_cast<TvlGroupViewInfo*>(Control->Rows(2));
    auto* name = static_cast<TvlConditionViewInfo*>(Control->Rows(3));
    auto* born = static_cast<TvlConditionViewInfo*>(Control->Rows(4));
    const struct {
        TRect Rect;
        TvlFilterControlPart Part;
        TvlCustomRowViewInfo* Row;
        // Counted within the row; -1 for parts that are not values.
        int ValueIndex;
    } cases[] = {
        {root->ButtonRect, fcpButton, root, -1},
        {root->BoolOperatorRect, fcpBoolOperator, root, -1},
        {age->ButtonRect, fcpButton, age, -1},
        {age->ItemRect, fcpItem, age, -1},
        {age->OperatorRect, fcpOperator, age, -1},
        {age->Values()->Items(0)->ValueRect, fcpValue, age, 0},
        {age->Values()->Items(1)->ValueRect, fcpValue, age, 1},
        {group->BoolOperatorRect, fcpBoolOperator, group, -1},
        {group->CaptionRect, fcpNone, group, -1},
        {name->ItemRect, fcpItem, name, -1},
        {name->Values()->Items(0)->ValueRect, fcpValue, name, 0},
        {born->OperatorRect, fcpOperator, born, -1},
        {viewInfo->AddConditionRect(), fcpAddCondition, root, -1},
    };
    for (const auto& c : cases) {
        // A part without an area would have a centre that belongs to something else, so the table
        // may only list parts that are laid out.
        ASSERT_FALSE(c.Rect.IsEmpty());
        TvlFilterControlHitTestInfo info;
        viewInfo->GetHitTestInfo({}, c.Rect.CenterPoint(), info);
        EXPECT_EQ(info.HitTest, c.Part);
        // The add-condition line stands below the rows and belongs to none of them, so the row
        // reported for it is left open. A group's caption, on the other hand, is no part but still
        // finds its row.
        if (c.Part != fcpAddCondition) {
            EXPECT_EQ(info.Row, c.Row);
        }
        EXPECT_EQ(info.ValueIndex, c.ValueIndex);
    }
    // "is blank" shows no values; outside the client area nothing is found.
    EXPECT_TRUE(born->Values()->Items(0)->ValueRect.IsEmpty());
    TvlFilterControlHitTestInfo info;
    // The point is left of the client area but at the height of the first row, so the horizontal
    // limit is what is tested.
    viewInfo->GetHitTestInfo({}, TPoint{-5, 5}, info);
    EXPECT_EQ(info.HitTest, fcpNone);
    // The parts follow each other left to right, 8 pixels apart.
    EXPECT_EQ(age->ItemRect.Left, age->ButtonRect.Right + 8);
    EXPECT_EQ(age->OperatorRect.Left, age->ItemRect.Right + 8);
    // Checks the gaps along one row: button, item, operator, first value. A change of the spacing
    // shows up here.
    EXPECT_EQ(age->Values()->Items(0)->ValueRect.Left, age->OperatorRect.Right + 8);
}

TEST_F(TFilterControlLayoutTest, TheFocusedValueIsAtLeastTwelveDigitsWideAndFramed)
{
    Form->Widget()->activateWindow();
    // The window must have become active before the control can take the focus, so the events are
    // processed between the two steps.
    QApplication::processEvents();
    Control->SetFocus();
    QApplication::processEvents();
    ASSERT_TRUE(Control->Focused());
    auto* age = static_cast<TvlConditionViewInfo*>(Control->Rows(1));
    // The second value is the single digit 3, far narrower than twelve digits, so its width has to
    // come from the minimum.
    Control->SetFocusedPart(age, fcpValue, 1);
    Control->LayoutChanged();
    const TRect value = age->Values()->Items(1)->ValueRect;
    EXPECT_EQ(value.Width(), Control->ViewInfo()->MinValueWidth());
    // The first value is not focused and keeps the width of its own text.
    EXPECT_LT(age->Values()->Items(0)->ValueRect.Width(), Control->ViewInfo()->MinValueWidth());
    const TRect focus = Control->ViewInfo()->FocusRect();
    // The frame lies one pixel outside the value on all four sides, so it does not cover the text.
    EXPECT_EQ(focus.Left, value.Left - 1);
    EXPECT_EQ(focus.Right, value.Right + 1);
    EXPECT_EQ(focus.Top, value.Top - 1);
    EXPECT_EQ(focus.Bottom, value.Bottom + 1);

    // The focus frame is drawn: its dotted top edge is no longer all the
    // content colour.
    const QImage image = Render();
    // Counts the pixels of the top edge that differ from the background. A dotted line changes
    // about half of them; asking for a third leaves room for where the dots begin and end.
    int framed = 0;
    for (int x = focus.Left; x < focus.Right; ++x)
        framed += image.pixel(x, focus.Top) != rgb(Control->Color());
    EXPECT_GE(framed, focus.Width() / 3);
}

// Two rows with long values at the same index: only the focused (or hot)
// row's value is drawn selected, and none while hot tracking is off.
TEST_F(TFilterControlLayoutTest, OnlyTheFocusedRowsValueIsDrawnSelected)
{
    Control->Clear();
    // Longer than the minimum width, so the value takes up the same space whether selected or not,
    // and only its colour can differ.
    const String longText = String::fromLatin1("a value longer than twelve digits");
    TvlConditionViewInfo* rows[2];
    for (auto& row : rows) {
        row = Control->AddCondition(Control->Root());
        row->SetValue(0, Variant(longText), longText);
    }
    // With this off, hot tracking needs the focus, and the form has not been activated yet.
    Control->SetHotTrackOnUnfocused(false);
    // Sets the focused part without giving the control the keyboard focus; the two are separate.
    Control->SetFocusedPart(rows[0], fcpValue, 0);
    Control->LayoutChanged();
    ASSERT_FALSE(Control->HotTrackActive());
    QImage image = Render();
    for (TvlConditionViewInfo* row : rows) {
        const TRect value = row->Values()->Items(0)->ValueRect;
        ASSERT_GE(value.Width(), Control->ViewInfo()->MinValueWidth());
        // clWindow is the background of a selected value. Unselected ones are drawn on the
        // control's own colour.
        EXPECT_FALSE(Has(image, value, clWindow)) << "hot tracking is off";
    }

    Form->Widget()->activateWindow();
    QApplication::processEvents();
    Control->SetFocus();
    QApplication::processEvents();
    // The focus alone has switched hot tracking on; no property was changed since the first image.
    ASSERT_TRUE(Control->HotTrackActive());
    Control->LayoutChanged();
    image = Render();
    EXPECT_TRUE(Has(image, rows[0]->Values()->Items(0)->ValueRect, clWindow));
    // Both rows have a value at index 0. Comparing just the index with the focused one would mark
    // this row as well.
    EXPECT_FALSE(Has(image, rows[1]->Values()->Items(0)->ValueRect, clWindow));
    EXPECT_TRUE(Has(image, rows[1]->Values()->Items(0)->ValueRect, Control->Color()));
}

// Values are measured and painted by their editors: an image combo value
// shows its image beside its text, and its drop-down button (kept by its
// helper) only while selected; a value the helper shows by its display text
// gets that text.
// A column's properties locked by their holder stay locked after the
// control measured a value with them, and unlocked ones stay unlocked.
TEST_F(TFilterControlLayoutTest, MeasuringAValueLeavesItsPropertiesAsLockedAsTheyWere)
{
    auto properties = std::make_unique<TvlTextEditProperties>(nullptr);
    // The unique_ptr is moved into the link on the next line, so this plain pointer is what the
    // test keeps using.
    TvlTextEditProperties* shared = properties.get();
    // Slot 1 belongs to item 1, Age, so the row made below is measured with exactly these
    // properties.
    Link.Properties[1] = std::move(properties);
    Control->Clear();
    TvlConditionViewInfo* age = Control->AddCondition(Control->Root());
    age->SetItemIndex(1);
    age->SetOperator(1);
    age->SetValue(0, Variant(9), String::fromLatin1("9"));
    // Locked first, then unlocked: a layout that simply left the properties locked or unlocked
    // would fail in one of the two turns.
    for (const bool locked : {true, false}) {
        shared->LockUpdate(locked);
        Control->LayoutChanged();
        // Shows that the value was measured through its editor, without which the lock would not
        // have been touched at all.
        ASSERT_NE(age->Values()->Items(0)->EditViewInfo, nullptr);
        EXPECT_EQ(shared->IsChangedLocked(), locked);
    }
    // The rows go first, so no value still uses the properties when they are freed.
    Control->Clear();
    Link.Properties[1].reset();
}

TEST_F(TFilterControlLayoutTest, ValuesArePaintedThroughTheirEditors)
{
    TStartupList units;
    // The editors used below belong to these units, which have to be initialized before the
    // properties are made and stay so until the last of them is gone.
    AddvlDropDownEditUnit(units);
    AddvlImageComboBoxUnit(units);
    AddvlCheckBoxUnit(units);
    units.Initialize();
    {
        TImageList images(nullptr);
        TBitmap bitmap;
        bitmap.SetSize(16, 16);
        // Lime appears nowhere else in the control, so a lime pixel in the value means the image
        // was drawn.
        bitmap.Canvas()->Brush()->SetColor(clLime);
        bitmap.Canvas()->FillRect(Rect(0, 0, 16, 16));
        images.Add(&bitmap, nullptr);
        auto properties = std::make_unique<TvlImageComboBoxProperties>(nullptr);
        properties->SetImages(&images);
        TvlImageComboBoxItem* nine = properties->Items()->Add();
        // Ties the value 9 to image 0 and the text "nine", so the row shows both in place of the
        // number.
        nine->SetValue(Variant(9));
        nine->SetImageIndex(0);
        nine->SetDescription(String::fromLatin1("nine"));
        Link.Properties[1] = std::move(properties);

        Control->Clear();
        TvlConditionViewInfo* age = Control->AddCondition(Control->Root());
        age->SetItemIndex(1);
        age->SetOperator(1);  // equals
        age->SetValue(0, Variant(9), String::fromLatin1("nine"));
        Control->SetHotTrackOnUnfocused(false);
        Control->LayoutChanged();
        TvlValueInfo* value = age->Values()->Items(0);
        ASSERT_NE(value->EditViewInfo, nullptr);
        const TRect r = value->ValueRect;
        // Room for the 16 pixel image and the text next to each other; a value measured as plain
        // text would be too narrow.
        EXPECT_GE(r.Width(), 16 + TextWidthForFont(Control->FontValue(), String::fromLatin1("nine")));
        QImage image = Render();
        EXPECT_TRUE(Has(image, r, clLime));
        EXPECT_TRUE(Has(image, r, clBlue));  // the description in FontValue's colour
        // The value is not selected, so it shows no drop-down button yet.
        EXPECT_TRUE(value->EditViewInfo->ButtonsInfo.empty());

        Form->Widget()->activateWindow();
        QApplication::processEvents();
        Control->SetFocus();
        QApplication::processEvents();
        Control->SetFocusedPart(age, fcpValue, 0);
        Control->LayoutChanged();
        EXPECT_FALSE(value->EditViewInfo->ButtonsInfo.empty());
        image = Render();
        // Reads the rectangle again, because selecting the value and laying out anew may have
        // changed it. The copy in r is from before.
        EXPECT_TRUE(Has(image, value->ValueRect, clWindow));
        EXPECT_TRUE(Has(image, value->ValueRect, clLime));

        // Replaces the combo properties while the image list they refer to is still alive; it is
        // destroyed at the end of this block.
        Link.Properties[1] = std::make_unique<TvlTextEditProperties>(nullptr);
        Control->Clear();
    }
    // A check box column's values are picked by the checked and unchecked
    // texts: its value shows that text, not the value behind it.
    Link.Properties[0] = std::make_unique<TvlCheckBoxProperties>(nullptr);
    TvlConditionViewInfo* flag = Control->AddCondition(Control->Root());
    // A new condition starts on item 0, the item whose properties were exchanged just above.
    ASSERT_EQ(flag->ItemIndex(), 0);
    flag->SetOperator(1);
    flag->SetValue(0, Variant(String::fromLatin1("1")), String::fromLatin1("Checked"));
    Control->LayoutChanged();
    ASSERT_NE(flag->Values()->Items(0)->EditViewInfo, nullptr);
    // The value behind it is "1". The view info must hold the display text instead, as that is
    // what the user picked.
    EXPECT_EQ(flag->Values()->Items(0)->EditViewInfo->Value.AsString(), String::fromLatin1("Checked"));
    Control->Clear();
    // The check box properties go before their unit is finalized on the next line.
    Link.Properties[0] = std::make_unique<TvlTextEditProperties>(nullptr);
    units.Finalize();
}

TEST_F(TFilterControlLayoutTest, LevelLinesAreDottedAndTheLastRowGetsOnlyTheUpperHalf)
{
    const QImage image = Render();
    auto* name = Control->Rows(3);
    auto* born = Control->Rows(4);
    // The line of a level runs through the middle of the parent's button. Half the width of the
    // child's own button is used, as the buttons are equally wide.
    const int x = name->Parent()->ButtonRect.Left + name->ButtonRect.Width() / 2;
    const int m = Control->ViewInfo()->RowHeight() / 2;
    // Alternating dots down the vertical line.
    const QRgb dark = rgb(cl3DDkShadow);
    const QRgb content = rgb(Control->Color());
    // Each step compares a pixel with the one below it, so the loop ends one short of the row's
    // last pixel.
    for (int y = name->RowRect.Top; y < name->RowRect.Bottom - 1; ++y) {
        const QRgb a = image.pixel(x, y), b = image.pixel(x, y + 1);
        // Either of the two may be the dark one. The pattern must alternate without a break, but
        // where it begins is left open.
        EXPECT_TRUE((a == dark && b == content) || (a == content && b == dark)) << y;
    }
    // The last row of its group: dots above the middle only.
    EXPECT_TRUE(Has(image, Rect(x, born->RowRect.Top, x + 1, born->RowRect.Top + m), cl3DDkShadow));
    // Starts one pixel below the middle, so the point where the line turns towards the button is
    // left out.
    EXPECT_FALSE(Has(image, Rect(x, born->RowRect.Top + m + 1, x + 1, born->RowRect.Bottom), cl3DDkShadow));

    // The part fonts' colours.
    auto* age = static_cast<TvlConditionViewInfo*>(Control->Rows(1));
    // Each part has a colour of its own, so a part drawn with another part's font is noticed.
    EXPECT_TRUE(Has(image, age->ItemRect, clGreen));
    EXPECT_TRUE(Has(image, age->OperatorRect, clMaroon));
    EXPECT_TRUE(Has(image, Control->Root()->BoolOperatorRect, clRed));
    EXPECT_TRUE(Has(image, age->Values()->Items(0)->ValueRect, clBlue));
}

TEST_F(TFilterControlLayoutTest, ADisabledControlEmbossesItsTexts)
{
    Control->SetEnabled(false);
    const QImage image = Render();
    auto* age = static_cast<TvlConditionViewInfo*>(Control->Rows(1));
    EXPECT_EQ(age->ButtonState, vlbsDisabled);
    // Embossed text is drawn twice, a light copy and a dark one, and both must be found. The green
    // of the item font must be gone.
    EXPECT_TRUE(Has(image, age->ItemRect, clBtnHighlight));
    EXPECT_TRUE(Has(image, age->ItemRect, clBtnShadow));
    EXPECT_FALSE(Has(image, age->ItemRect, clGreen));

    // Without a link: only the root row, and a focus frame 2 pixels inside.
    TvlFilterControl unlinked(nullptr);
    unlinked.SetBounds(0, 0, 200, 100);
    // Has neither parent nor link: the layout must still work and give a single row.
    unlinked.LayoutChanged();
    EXPECT_EQ(unlinked.RowCount(), 1);
    const TRect client = unlinked.GetClientBounds();
    // With no focused value to surround, the frame follows the client area, 2 pixels in from its
    // edges.
    EXPECT_EQ(unlinked.ViewInfo()->FocusRect().Left, client.Left + 2);
    EXPECT_EQ(unlinked.ViewInfo()->FocusRect().Bottom, client.Bottom - 2);
}

namespace {

// A shown control with the focus, and an edit after it in the tab order.
struct TFilterControlKeysTest : TFilterControlTest {
    TFilterControlKeysTest()
    {
        Form->SetBounds(0, 0, 700, 400);
        Form->Show();
        Control = MakeControl(Link);
        Control->SetBounds(0, 0, 600, 300);
        // The control is first and the edit second, so that a Tab that leaves the control ends in
        // Next.
        Control->SetTabOrder(0);
        // Gets the form as its owner and parent, so the test keeps a plain pointer and does not
        // delete it.
        Next = new TEdit(Form.get());
        Next->SetParent(Form.get());
        Next->SetBounds(10, 320, 80, 21);
        Next->SetTabOrder(1);
        // The popup window is used right below, so the combo box needs its handle first.
        Control->ComboBox()->HandleNeeded();
        // The offscreen screen activates the list's window as it shows.
        Control->ComboBox()->PopupWindow()->LockDeactivate(true);
        // Activate the window, let the events run, then set the focus: keys are sent to the widget
        // that has the focus, and without an active window there is none.
        Form->Widget()->activateWindow();
        QApplication::processEvents();
        Control->SetFocus();
        QApplication::processEvents();
    }

    // A key to whatever has the focus now.
    static void Press(int AKey, Qt::KeyboardModifiers AModifiers = Qt::NoModifier, const QString& AText = {})
    {
        // Looked up again for each key, because a list or an in-place editor takes the focus while
        // it is open.
        QWidget* focused = QApplication::focusWidget();
        ASSERT_NE(focused, nullptr);
        Key(focused, AKey, AModifiers, AText);
        QApplication::processEvents();
    }
    static void TypeText(const QString& AText)
    {
        // The key code is the upper-case character, which is how Qt numbers letter keys, while the
        // text keeps the case as typed.
        for (QChar c : AText)
            Press(c.toUpper().unicode(), Qt::NoModifier, QString(c));
    }
    // Chooses the entry with AText in the open list by moving down to it.
    void Choose(const String& AText)
    {
        ASSERT_TRUE(Control->ComboBox()->DroppedDown());
        const int from = Control->ComboBox()->ItemIndex();
        // Finds the target by its text, so a changed order of operators does not break the tests
        // that call this.
        const int to = Control->ComboBox()->Properties()->Items()->IndexOf(AText);
        ASSERT_GE(to, 0);
        // Presses Down once for each step between the two positions: from 2 to 5 takes three.
        // Without a current entry counting starts at 0. The target must be at or below the current
        // entry, since the loop does not go up.
        for (int i = std::max(from, 0); i < to; ++i)
            Press(Qt::Key_Down);
        Press(Qt::Key_Return);
    }
    TvlFilterControlPart FocusedPart() const { return Control->FocusedInfo().HitTest; }

    TFakeLink Link;
    std::unique_ptr<TvlFilterControl> Control;
    TEdit* Next = nullptr;
};

}  // namespace

// Builds "Age between" with the keyboard alone, from Insert to the accepted second value, and
// follows where the focus goes after each step. The finished row then serves for the walk with
// Tab.
TEST_F(TFilterControlKeysTest, AKeyScriptBuildsARangeCondition)
{
    // Lets the control keep the Tab key for moving between its parts.
    Control->SetWantTabs(true);
    Control->SetSortItems(true);  // "Age" comes first by caption
    Press(Qt::Key_Insert);
    ASSERT_EQ(Control->RowCount(), 2);
    auto* row = static_cast<TvlConditionViewInfo*>(Control->Rows(1));
    EXPECT_EQ(Control->FocusedInfo().Row, row);
    EXPECT_EQ(FocusedPart(), fcpItem);
    EXPECT_EQ(text(row->ItemText()), "Age");

    Press(Qt::Key_Tab);
    EXPECT_EQ(FocusedPart(), fcpOperator);
    // Return on the operator part opens its list; on other parts it would do something else, so
    // the part is checked first.
    Press(Qt::Key_Return);
    EXPECT_EQ(Control->ActivePopup(), fcpkOperatorList);
    Choose(GetFilterControlOperatorText(11));
    EXPECT_FALSE(Control->ComboBox()->Visible());
    EXPECT_EQ(row->Operator(), 11);
    // Choosing an operator moves on to the first value, so that the user can type right away.
    EXPECT_EQ(FocusedPart(), fcpValue);
    EXPECT_EQ(Control->FocusedInfo().ValueIndex, 0);
    EXPECT_TRUE(Control->Focused());

    // A typed character on a value part opens the editor and is passed on to it, so the 9 is not
    // lost.
    TypeText(QStringLiteral("9"));
    ASSERT_NE(Control->ActiveEditor(), nullptr);
    Press(Qt::Key_Tab);  // accepts and moves to the second value
    EXPECT_EQ(Control->ActiveEditor(), nullptr);
    EXPECT_EQ(Control->FocusedInfo().ValueIndex, 1);
    TypeText(QStringLiteral("3"));
    Press(Qt::Key_Return);
    EXPECT_EQ(Control->ActiveEditor(), nullptr);
    EXPECT_TRUE(Control->Focused());
    // Typed as 9 and 3, written in ascending order.
    EXPECT_EQ(text(Control->GetFilterText()), "(Age BETWEEN 3 AND 9)");

    // Tab walks every part of every row and stays inside; Ctrl+Tab leaves.
    Control->SetFocusedPart(Control->Root(), fcpButton);
    // Starts after the root's button: the root's operator, then button, item, operator and both
    // values of the row, then the add-condition line. The last entry appears twice because a
    // further Tab stays there.
    const TvlFilterControlPart walk[] = {fcpBoolOperator, fcpButton, fcpItem,        fcpOperator,
                                         fcpValue,        fcpValue,  fcpAddCondition, fcpAddCondition};
    for (const TvlFilterControlPart part : walk) {
        Press(Qt::Key_Tab);
        EXPECT_TRUE(Control->Focused());
        EXPECT_EQ(FocusedPart(), part);
    }
    Press(Qt::Key_Tab, Qt::ShiftModifier);
    EXPECT_EQ(FocusedPart(), fcpValue);
    // Going back enters the row at its end, on the second value.
    EXPECT_EQ(Control->FocusedInfo().ValueIndex, 1);
    Press(Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_TRUE(Next->Focused());

    // Ctrl+Delete removes the focused row.
    Control->SetFocus();
    QApplication::processEvents();
    // The focus was last on a value. Ctrl+Delete on a value of some operators deletes just that
    // value, so the item part is chosen to remove the row.
    Control->SetFocusedPart(row, fcpItem);
    Press(Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(Control->RowCount(), 1);
    EXPECT_EQ(Control->FocusedInfo().Row, Control->Root());
}

TEST_F(TFilterControlKeysTest, WithoutWantTabsTabLeavesTheControl)
{
    Press(Qt::Key_Insert);
    Press(Qt::Key_Tab);
    EXPECT_TRUE(Next->Focused());
    // The part stays focused inside the control, although the keyboard focus is now in the edit.
    EXPECT_EQ(FocusedPart(), fcpItem);
}

TEST_F(TFilterControlKeysTest, ArrowsMoveWithinRowsAndBetweenThem)
{
    BuildTree(*Control);
    Control->LayoutChanged();
    auto* root = Control->Root();
    auto* age = Control->Rows(1);
    auto* group = Control->Rows(2);
    auto* born = Control->Rows(4);
    // Each case is a starting part, a key and the part expected afterwards. Left and Right stop at
    // the ends of a row. Down from a value enters the group at its operator, and Up from a button
    // enters a condition at its item, since the columns of the two row kinds do not match.
    const struct {
        TvlCustomRowViewInfo* Row;
        TvlFilterControlPart Part;
        int ValueIndex;
        int Key;
        // The add-condition line has no row of its own. The focus keeps the row it came from, Born
        // here, and returns to that row's item.
        TvlCustomRowViewInfo* ToRow;
        TvlFilterControlPart ToPart;
        int ToValueIndex;
    } cases[] = {
        {root, fcpButton, -1, Qt::Key_Right, root, fcpBoolOperator, -1},
        {root, fcpBoolOperator, -1, Qt::Key_Right, root, fcpBoolOperator, -1},  // no wrapping
        {age, fcpOperator, -1, Qt::Key_Right, age, fcpValue, 0},
        {age, fcpValue, 1, Qt::Key_Left, age, fcpValue, 0},
        {age, fcpValue, 0, Qt::Key_Left, age, fcpOperator, -1},
        {age, fcpButton, -1, Qt::Key_Left, age, fcpButton, -1},
        {age, fcpValue, 1, Qt::Key_Down, group, fcpBoolOperator, -1},
        {group, fcpButton, -1, Qt::Key_Up, age, fcpItem, -1},
        {root, fcpBoolOperator, -1, Qt::Key_Up, root, fcpBoolOperator, -1},
        {born, fcpOperator, -1, Qt::Key_Right, born, fcpOperator, -1},  // "is blank" shows no values
        {born, fcpItem, -1, Qt::Key_Down, born, fcpAddCondition, -1},
        {born, fcpAddCondition, -1, Qt::Key_Right, born, fcpItem, -1},
        {born, fcpAddCondition, -1, Qt::Key_Up, born, fcpItem, -1},
    };
    for (const auto& c : cases) {
        // Sets the starting point for each case anew, so a failure does not affect the cases after
        // it.
        Control->SetFocusedPart(c.Row, c.Part, c.ValueIndex);
        Press(c.Key);
        EXPECT_EQ(Control->FocusedInfo().Row, c.ToRow) << c.Key << " " << c.Part;
        EXPECT_EQ(FocusedPart(), c.ToPart) << c.Key << " " << c.Part;
        EXPECT_EQ(Control->FocusedInfo().ValueIndex, c.ToValueIndex) << c.Key << " " << c.Part;
    }
}

TEST_F(TFilterControlKeysTest, ListsChooseItemsAndOperators)
{
    TvlConditionViewInfo* row = Control->AddCondition(nullptr);
    // The item list: another item resets operator and values, the operator gets the focus.
    Press(Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    ASSERT_EQ(Control->ActivePopup(), fcpkItemList);
    ASSERT_TRUE(Control->ComboBox()->DroppedDown());
    EXPECT_EQ(Control->ComboBox()->Properties()->Items()->Count(), 3);
    // The list opens over the part it belongs to, so its left edge is that of the item.
    EXPECT_EQ(Control->ComboBox()->BoundsRect().Left, row->ItemRect.Left);
    // Moves from item 0 to item 1 in the open list; the row is not changed before the choice is
    // made.
    Press(Qt::Key_Down);
    Press(Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));  // Space chooses in the open list
    EXPECT_EQ(row->ItemIndex(), 1);
    // Operator 7 belonged to the string item and is replaced by the first one the integer item
    // supports.
    EXPECT_EQ(row->Operator(), 1);
    EXPECT_EQ(FocusedPart(), fcpOperator);
    EXPECT_EQ(Control->ActivePopup(), fcpkNone);

    // Escape leaves the list without a change.
    Press(Qt::Key_Return);
    ASSERT_TRUE(Control->ComboBox()->DroppedDown());
    // Moves the selection in the list, so that Escape has a change to throw away.
    Press(Qt::Key_Down);
    Press(Qt::Key_Escape);
    EXPECT_EQ(row->Operator(), 1);
    EXPECT_FALSE(Control->ComboBox()->Visible());

    // The boolean operators of a group.
    Control->SetFocusedPart(Control->Root(), fcpBoolOperator);
    Press(Qt::Key_Return);
    ASSERT_EQ(Control->ActivePopup(), fcpkBoolOperatorList);
    // Found by its text from the current entry downwards; the root starts with the first operators
    // of the list.
    Choose(String::fromLatin1("NOT OR"));
    EXPECT_EQ(Control->Root()->BoolOperator(), fboNotOr);
}

// Takes one integer value through the ways an edit can end: cancelled, refused and accepted. The
// value changes in the last case only.
TEST_F(TFilterControlKeysTest, ValueEditorsAcceptCancelAndRefuse)
{
    TvlConditionViewInfo* row = Control->AddCondition(nullptr);
    row->SetItemIndex(1);  // Age, an integer
    row->SetValue(0, Variant(7), String::fromLatin1("7"));
    Control->SetFocusedPart(row, fcpValue, 0);

    // Escape cancels: the value stays and the control has the focus.
    TypeText(QStringLiteral("5"));
    ASSERT_NE(Control->ActiveEditor(), nullptr);
    EXPECT_EQ(Control->ActivePopup(), fcpkValueEditor);
    // The editor is a child of the control and lies over the value, so its place follows the
    // control's layout.
    EXPECT_EQ(Control->ActiveEditor()->Parent(), Control.get());
    Press(Qt::Key_Escape);
    EXPECT_EQ(Control->ActiveEditor(), nullptr);
    EXPECT_TRUE(VarCompareEqual(row->Values()->Items(0)->Value, Variant(7)));
    // The focus must come back when the editor closes, or the next key would go nowhere.
    EXPECT_TRUE(Control->Focused());

    // A value that is no integer is refused, the editor stays and clicks do nothing.
    Control->EditValue(fvaKey, u'x');
    // Kept to see below that the same editor object is used again.
    TvlCustomEdit* editor = Control->ActiveEditor();
    ASSERT_NE(editor, nullptr);
    // Accepting "x" throws. The editor stays open with its text, and EditError() stays set until
    // the edit is given up or succeeds.
    EXPECT_THROW(Control->EndEditValue(true), EvlFilterControlError);
    EXPECT_TRUE(Control->EditError());
    EXPECT_EQ(Control->ActiveEditor(), editor);
    EXPECT_TRUE(VarCompareEqual(row->Values()->Items(0)->Value, Variant(7)));
    // False closes the editor without taking its text, which also ends the error state.
    Control->EndEditValue(false);
    EXPECT_FALSE(Control->EditError());

    // The next editor comes from the in-place list again; Up accepts and moves up.
    TypeText(QStringLiteral("12"));
    // The pointer is the same as in the refused edit: editors are kept for reuse and not made for
    // each edit.
    EXPECT_EQ(Control->ActiveEditor(), editor);
    Press(Qt::Key_Up);
    EXPECT_EQ(Control->ActiveEditor(), nullptr);
    // Up first accepts the 12 and then moves; the focus is on the root row afterwards.
    EXPECT_TRUE(VarCompareEqual(row->Values()->Items(0)->Value, Variant(12)));
    EXPECT_EQ(Control->FocusedInfo().Row, Control->Root());

    // With LIKE the editor takes the criteria's wildcards.
    row->SetItemIndex(0);
    // Going back to the string item brings back LIKE as the starting operator, which the wildcard
    // checks depend on.
    ASSERT_EQ(row->Operator(), 7);
    Control->SetFocusedPart(row, fcpValue, 0);
    Control->EditValue();
    // This local hides the text() helper for the rest of the test.
    auto* text = dynamic_cast<TvlCustomTextEdit*>(Control->ActiveEditor());
    ASSERT_NE(text, nullptr);
    // Without these the editor could reject '%' and '_' as characters, and no pattern could be
    // typed.
    EXPECT_TRUE(text->ActiveProperties()->ExtraValidChars().test('%'));
    EXPECT_TRUE(text->ActiveProperties()->ExtraValidChars().test('_'));
    Control->EndEditValue(false);
}

TEST_F(TFilterControlKeysTest, InListsAddAndDeleteValues)
{
    TvlConditionViewInfo* row = Control->AddCondition(nullptr);
    row->SetItemIndex(1);
    row->SetOperator(13);  // in
    row->SetValue(0, Variant(1), String::fromLatin1("1"));
    Control->LayoutChanged();
    // Return and then Space on the add-value part each append one empty value: from 1 to 3 in two
    // steps.
    Control->SetFocusedPart(row, fcpAddValue);
    Press(Qt::Key_Return);
    // Adding a value moves the focus to the new value, so the add part is focused again before the
    // next key.
    Control->SetFocusedPart(row, fcpAddValue);
    Press(Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    ASSERT_EQ(row->Values()->Count(), 3);
    EXPECT_EQ(Control->FocusedInfo().ValueIndex, 2);
    row->SetValue(1, Variant(2), String::fromLatin1("2"));
    row->SetValue(2, Variant(3), String::fromLatin1("3"));

    // Ctrl+Delete on the second of three deletes that value, the focus one back.
    Control->SetFocusedPart(row, fcpValue, 1);
    Press(Qt::Key_Delete, Qt::ControlModifier);
    ASSERT_EQ(row->Values()->Count(), 2);
    // Deleting index 1 puts the focus on index 0, and the former third value moves up to index 1.
    EXPECT_EQ(Control->FocusedInfo().ValueIndex, 0);
    EXPECT_EQ(text(Control->GetFilterText()), "(Age IN (1, 3))");
    Control->SetFocusedPart(row, fcpValue, 0);
    // Two values are left. This press takes one, the next meets a single value and removes the
    // whole row, after which row must not be used.
    Press(Qt::Key_Delete, Qt::ControlModifier);
    Press(Qt::Key_Delete, Qt::ControlModifier);  // the last value: the row goes
    EXPECT_EQ(Control->RowCount(), 1);
}

TEST_F(TFilterControlKeysTest, ClicksActivatePartsAndTheRowMenuAddsRows)
{
    // A click on the add-condition line adds a condition.
    Control->LayoutChanged();
    const TPoint add = Control->ViewInfo()->AddConditionRect().CenterPoint();
    QWidget* w = Control->Widget();
    // Sends a full click: press with the left button down, then release with no button held, as Qt
    // reports it.
    Mouse(w, QEvent::MouseButtonPress, QPoint(add.X, add.Y), Qt::LeftButton, Qt::LeftButton);
    Mouse(w, QEvent::MouseButtonRelease, QPoint(add.X, add.Y), Qt::LeftButton, Qt::NoButton);
    ASSERT_EQ(Control->RowCount(), 2);
    auto* row = static_cast<TvlConditionViewInfo*>(Control->Rows(1));

    // A click on the operator opens its list over it.
    const TPoint op = row->OperatorRect.CenterPoint();
    // The rectangle was read after the row was added, so the click uses the current layout.
    Mouse(w, QEvent::MouseButtonPress, QPoint(op.X, op.Y), Qt::LeftButton, Qt::LeftButton);
    Mouse(w, QEvent::MouseButtonRelease, QPoint(op.X, op.Y), Qt::LeftButton, Qt::NoButton);
    QApplication::processEvents();
    EXPECT_EQ(FocusedPart(), fcpOperator);
    EXPECT_EQ(Control->ActivePopup(), fcpkOperatorList);
    Press(Qt::Key_Escape);
    EXPECT_EQ(Control->ActivePopup(), fcpkNone);

    // The row menu: on the root without rows only the two adding items show.
    TvlFilterControl empty(nullptr);
    empty.SetParent(Form.get());
    // A second control on the same link, so the menu is tried on a root without rows while the
    // first control keeps its own.
    empty.SetLinkComponent(&Link);
    empty.SetFocusedPart(empty.Root(), fcpButton);
    empty.ShowRowMenu();
    // The menu may be open as a popup window; it is closed so that it does not catch later events.
    // The items are clicked from code instead.
    if (QWidget* menu = QApplication::activePopupWidget())
        menu->close();
    // The same items are used for both showings of the menu; ShowRowMenu updates their captions
    // and visibility.
    TMenuItem* items = empty.RowMenu()->Items();
    // The root row can't be removed, and here it has no rows to clear either, so the fourth item
    // has nothing to do.
    EXPECT_FALSE(items->Items(3)->Visible());
    EXPECT_EQ(text(items->Items(0)->Caption()), "Add &Condition");
    EXPECT_EQ(items->Items(3)->ImageIndex(), 3);
    EXPECT_GE(empty.RowMenuImages()->Count(), 4);
    items->Items(1)->Click();  // Add Group: a group with a first condition
    // The root, the new group and the condition that comes with it.
    ASSERT_EQ(empty.RowCount(), 3);
    EXPECT_TRUE(empty.Rows(1)->IsGroup());
    empty.SetFocusedPart(empty.Rows(2), fcpButton);
    empty.ShowRowMenu();
    if (QWidget* menu = QApplication::activePopupWidget())
        menu->close();
    EXPECT_EQ(text(items->Items(3)->Caption()), "&Remove Row");
    items->Items(3)->Click();
    // The condition was the only row of its group, so the group goes as well and the root is left.
    EXPECT_EQ(empty.RowCount(), 1);
}

TEST_F(TFilterControlKeysTest, TheFocusedRowIsScrolledIntoView)
{
    Control->SetBounds(0, 0, 300, 100);
    // Taken before rows are added: how many rows fit into the low control, for the scroll limits
    // below.
    const int visible = Control->VisibleRowCount();
    for (int i = 0; i < 8; ++i)
        Press(Qt::Key_Insert);
    ASSERT_EQ(Control->RowCount(), 9);
    const int height = Control->ViewInfo()->RowHeight();
    const TRect client = Control->GetClientBounds();
    // The new row and the add-condition line below it both show.
    EXPECT_GT(Control->TopRow(), 0);
    EXPECT_LE(Control->Rows(8)->RowRect.Bottom, client.Bottom);
    EXPECT_LE(Control->ViewInfo()->AddConditionRect().Bottom, client.Bottom);
    // The add-condition line counts as one more line after the rows, hence the + 1: with 9 rows
    // and 3 visible the top row is at most 7.
    EXPECT_LE(Control->TopRow(), Control->RowCount() - visible + 1);
    // One step for each row from the last, number 8, back up to the root.
    for (int i = 0; i < 8; ++i)
        Press(Qt::Key_Up);
    EXPECT_EQ(Control->TopRow(), 0);
    EXPECT_EQ(Control->Rows(0)->RowRect.Top, client.Top);
    (void)height;
    // Scrolling never goes past the ends.
    Control->SetTopRow(100);
    // 100 is past the end and is cut down to the same limit.
    EXPECT_EQ(Control->TopRow(), Control->RowCount() - visible + 1);
    Control->SetLeftOffset(-5);
    EXPECT_EQ(Control->LeftOffset(), 0);
}

namespace {

// Records the part of the window each paint redraws.
class TPaintSpyControl : public TvlFilterControl {
public:
    using TvlFilterControl::TvlFilterControl;
    // One rectangle for each paint, in order; the tests clear it before the step they want to
    // watch.
    std::vector<TRect> Clips;

protected:
    void Paint() override
    {
        // Read before the inherited painting, which may narrow the clip region itself.
        Clips.push_back(Canvas()->Canvas()->ClipRect());
        TvlFilterControl::Paint();
    }
};

}  // namespace

// Hovering changes the look and width of a value. The clip rectangles of the paints that follow
// must stay within the height of that one row, so that moving the mouse does not redraw the whole
// control.
TEST_F(TFilterControlTest, HoveringRepaintsOnlyTheRowConcerned)
{
    Form->SetBounds(0, 0, 700, 400);
    Form->Show();
    TFakeLink link;
    TPaintSpyControl control(nullptr);
    control.SetParent(Form.get());
    control.SetBounds(0, 0, 600, 300);
    control.SetLinkComponent(&link);
    BuildTree(control);
    // Lets the first full paints happen before the list of clips is cleared.
    QApplication::processEvents();
    auto* age = static_cast<TvlConditionViewInfo*>(control.Rows(1));
    const TRect value = age->Values()->Items(0)->ValueRect;
    // The value must be narrower than the minimum at first, or becoming hot would not change its
    // width.
    ASSERT_LT(value.Width(), control.ViewInfo()->MinValueWidth());
    control.Clips.clear();

    QWidget* w = control.Widget();
    const TPoint p = value.CenterPoint();
    // A move with no button held, which is what hovering is.
    Mouse(w, QEvent::MouseMove, QPoint(p.X, p.Y), Qt::NoButton, Qt::NoButton);
    QApplication::processEvents();
    EXPECT_EQ(control.HotInfo().HitTest, fcpValue);
    EXPECT_EQ(control.HotInfo().Row, age);
    EXPECT_EQ(control.Cursor(), crHandPoint);
    // The hot value is drawn selected: at least 12 digits wide.
    EXPECT_EQ(age->Values()->Items(0)->ValueRect.Width(), control.ViewInfo()->MinValueWidth());
    // The loop below would pass with no paints at all, so at least one is required.
    ASSERT_FALSE(control.Clips.empty());
    for (const TRect& clip : control.Clips) {
        EXPECT_GE(clip.Top, age->RowRect.Top);
        EXPECT_LE(clip.Bottom, age->RowRect.Bottom);
    }

    // Moving onto a part that is not tracked repaints that row only again.
    control.Clips.clear();
    const TPoint item = age->ItemRect.CenterPoint();
    Mouse(w, QEvent::MouseMove, QPoint(item.X, item.Y), Qt::NoButton, Qt::NoButton);
    QApplication::processEvents();
    // The item is reported as hot even though it is not drawn differently.
    EXPECT_EQ(control.HotInfo().HitTest, fcpItem);
    // Off every part: no hot part and the plain cursor again.
    const TPoint caption = static_cast<TvlGroupViewInfo*>(control.Rows(2))->CaptionRect.CenterPoint();
    Mouse(w, QEvent::MouseMove, QPoint(caption.X, caption.Y), Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(control.HotInfo().HitTest, fcpNone);
    EXPECT_EQ(control.Cursor(), crDefault);
    // The list was cleared before the mouse left the value, so these are the paints that set the
    // old row back to normal.
    for (const TRect& clip : control.Clips) {
        EXPECT_GE(clip.Top, age->RowRect.Top);
        EXPECT_LE(clip.Bottom, age->RowRect.Bottom);
    }
}

TEST_F(TFilterControlTest, PartFontsFollowTheControlsFontAndKeepTheirColours)
{
    TFakeLink link;
    auto control = MakeControl(link);
    // Changes of the control's font pass its name and height on to the part fonts; colour and
    // style stay with each part.
    control->Font()->SetName(String::fromLatin1("DejaVu Serif"));
    control->Font()->SetHeight(-20);
    for (TFont* font : {control->FontBoolOperator(), control->FontItem(), control->FontCondition(), control->FontValue()}) {
        EXPECT_EQ(text(font->Name()), "DejaVu Serif");
        EXPECT_EQ(font->Height(), -20);
    }
    EXPECT_EQ(control->FontItem()->Color(), clGreen);
    EXPECT_TRUE(control->FontItem()->Style().Contains(fsUnderline));
    EXPECT_FALSE(control->FontValue()->Style().Contains(fsUnderline));
    // A part font of its own re-lays the rows out.
    control->LayoutChanged();
    const int height = control->ViewInfo()->RowHeight();
    // No LayoutChanged() follows. The change of the font must lay the rows out again by itself, or
    // the row height would still be the old one.
    control->FontItem()->SetHeight(-40);
    EXPECT_GT(control->ViewInfo()->RowHeight(), height);
}

namespace {

// A descendant with its own criteria and view info classes, its own
// internal controls and an operator class of its own for every condition.
struct TMarkedCriteria : TvlFilterControlCriteria {
    using TvlFilterControlCriteria::TvlFilterControlCriteria;
};
// Adds nothing; the separate type lets a dynamic_cast tell whether the descendant's class was
// used.
struct TMarkedViewInfo : TvlFilterControlViewInfo {
    using TvlFilterControlViewInfo::TvlFilterControlViewInfo;
};
// A global counter, as the function below belongs to no object. It is set back to 0 by the test
// that reads it.
int operatorsMade = 0;
// Counts the call and then makes the standard operator, so conditions behave as they do without
// it.
std::unique_ptr<TvlFilterOperator> countingOperator(TvlFilterOperatorKind AKind, bool ABlank, TvlFilterCriteriaItem* AItem)
{
    ++operatorsMade;
    return CreateFilterOperator(AKind, ABlank, AItem);
}
struct TMarkedFilterControl : TvlFilterControl {
    using TvlFilterControl::TvlFilterControl;
    // Count only the calls that reach these overrides. What the base constructor does goes to the
    // base class versions.
    int Created = 0, Destroyed = 0;
    std::vector<TvlFilterControlCriteriaItem*> Adjusted;
    // Returns a function that makes the criteria, not the object, so the control decides when to
    // create it and owns the result.
    TCriteriaClass GetFilterCriteriaClass() const override
    {
        return [](TvlCustomFilterControl* AControl) -> std::unique_ptr<TvlFilterControlCriteria> {
            return std::make_unique<TMarkedCriteria>(AControl);
        };
    }
    TViewInfoClass GetViewInfoClass() const override
    {
        return [](TvlCustomFilterControl* AControl) -> std::unique_ptr<TvlFilterControlViewInfo> {
            return std::make_unique<TMarkedViewInfo>(AControl);
        };
    }
    void CreateInternalControls() override
    {
        ++Created;
        TvlFilterControl::CreateInternalControls();
    }
    void DestroyInternalControls() override
    {
        ++Destroyed;
        TvlFilterControl::DestroyInternalControls();
    }
    void AdjustFilterOperatorClass(TvlFilterControlCriteriaItem* AItem, TvlFilterOperatorClass& AClass) override
    {
        // The pointers are only counted later and not followed, as the criteria may have dropped
        // the items by then.
        Adjusted.push_back(AItem);
        AClass = &countingOperator;
    }
};

}  // namespace

TEST_F(TFilterControlTest, ADescendantsClassesAndInternalControlsAreUsed)
{
    TFakeLink link;
    auto control = std::make_unique<TMarkedFilterControl>(nullptr);
    // From here on the overrides can be reached, so the descendant's criteria, view info and
    // internal controls come into use.
    control->AfterConstruction();
    control->SetParent(Form.get());
    control->SetLinkComponent(&link);
    EXPECT_NE(dynamic_cast<TMarkedCriteria*>(control->Criteria()), nullptr);
    EXPECT_NE(dynamic_cast<TMarkedViewInfo*>(control->ViewInfo()), nullptr);
    // One creation and one removal: the internal controls made during construction were taken down
    // and made again through the overrides.
    EXPECT_EQ(control->Created, 1);
    EXPECT_EQ(control->Destroyed, 1);

    operatorsMade = 0;
    BuildTree(*control);
    control->ApplyRows();
    // The tree has three conditions: Age, Name and Born. The rows may be written more than once,
    // so more calls are allowed.
    EXPECT_EQ(control->Adjusted.size() >= 3, true) << control->Adjusted.size();
    EXPECT_GE(operatorsMade, 3);
    // The conditions still filter as their kinds say.
    EXPECT_FALSE(control->GetFilterText().isEmpty());
    TvlFilterControl plain(nullptr);
    // The counter-check: a plain control has other criteria, so the cast above does tell the
    // classes apart.
    EXPECT_EQ(dynamic_cast<TMarkedCriteria*>(plain.Criteria()), nullptr);
}
