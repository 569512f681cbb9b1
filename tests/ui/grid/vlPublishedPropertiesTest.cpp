// Published properties as the library's classes declare them: every class
// that stored forms can name has a table holding the properties its
// documentation publishes, and the grid's and the controls' stored parts
// come back whole from the component stream.
#include <gtest/gtest.h>

#include <QStringList>
#include <functional>
#include <map>

#include "platform/graphics/ImgList.h"
#include "platform/rtl/ClassRegistry.h"
#include "tests/harness/StoredProperties.h"
#include "tests/ui/foundation/ControlFixtures.h"
#include "ui/controls/vlBlobEdit.h"
#include "ui/controls/vlButtonEdit.h"
#include "ui/controls/vlCalc.h"
#include "ui/controls/vlCheckBox.h"
#include "ui/controls/vlCurrencyEdit.h"
#include "ui/controls/vlDateEdit.h"
#include "ui/controls/vlEditRepositoryItems.h"
#include "ui/controls/vlFilterControl.h"
#include "ui/controls/vlHyperLinkEdit.h"
#include "ui/controls/vlImage.h"
#include "ui/controls/vlMRUEdit.h"
#include "ui/controls/vlMemo.h"
#include "ui/controls/vlNavigator.h"
#include "ui/controls/vlPC.h"
#include "ui/controls/vlProgressBar.h"
#include "ui/controls/vlRadioGroup.h"
#include "ui/controls/vlSpinEdit.h"
#include "ui/controls/vlTimeEdit.h"
#include "ui/data/vlDataStorage.h"
#include "ui/editors/vlDropDownEdit.h"
#include "ui/editors/vlEdit.h"
#include "ui/editors/vlFilterControlUtils.h"
#include "ui/editors/vlImageComboBox.h"
#include "ui/editors/vlMaskEdit.h"
#include "ui/foundation/vlGeometry.h"
#include "ui/foundation/vlGraphics.h"
#include "ui/foundation/vlImageList.h"
#include "ui/foundation/vlLookAndFeelPainters.h"
#include "ui/grid/vlGrid.h"
#include "ui/grid/vlGridCommon.h"
#include "ui/grid/vlGridCustomView.h"
#include "ui/grid/vlGridLevel.h"
#include "ui/grid/vlGridStrs.h"
#include "ui/grid/vlGridTableView.h"
#include "ui/grid/vlStyles.h"

namespace {

using namespace StoredProperties;

// Every unit of the library that registers classes or editors, on a form.
struct Published : TControlUnitFixture {
    Published()
    {
        AddvlGeometryUnit(More);
        AddvlGraphicsUnit(More);
        AddvlLookAndFeelPaintersUnit(More);
        More.Add(String::fromLatin1("vlDataStorage"), &vlDataStorageInitialization, &vlDataStorageFinalization);
        AddvlEditUnit(More);
        AddvlPCUnit(More);
        AddvlNavigatorUnit(More);
        AddvlFilterControlUtilsUnit(More);
        AddvlMaskEditUnit(More);
        AddvlSpinEditUnit(More);
        AddvlDropDownEditUnit(More);
        AddvlImageComboBoxUnit(More);
        AddvlProgressBarUnit(More);
        AddvlButtonEditUnit(More);
        AddvlEditRepositoryItemsUnit(More);
        AddvlCurrencyEditUnit(More);
        AddvlTimeEditUnit(More);
        AddvlDateEditUnit(More);
        AddvlCalcUnit(More);
        AddvlCheckBoxUnit(More);
        AddvlRadioGroupUnit(More);
        AddvlImageUnit(More);
        AddvlBlobEditUnit(More);
        AddvlHyperLinkEditUnit(More);
        AddvlMRUEditUnit(More);
        AddvlMemoUnit(More);
        AddvlGridStrsUnit(More);
        AddvlGridCommonUnit(More);
        AddvlGridCustomViewUnit(More);
        AddvlGridTableViewUnit(More);
        More.Initialize();
    }
    ~Published() override
    {
        Form.reset();
        More.Finalize();
    }

    // A source and a fresh copy of it read from the source's stored form,
    // with the paths that differ.
    template <class T>
    std::vector<std::string> roundTrip(T* ASource, T* ACopy, std::vector<String>& APaths)
    {
        changeEveryProperty(ASource, String(), APaths);
        readInto(written(ASource), ACopy);
        return differences(ASource, ACopy, APaths);
    }

    TStartupList More;
};

// ---- the names check ---------------------------------------------------------------------------

// One class and the properties its documentation publishes (events and
// the generic control properties left out), each "Name" or "Name:kind":
// i integer, b Boolean, e enumeration, x set, s string, v variant, c char,
// o object, o=Class an object of that declared class, bin bytes.
struct PublishedLine {
    const char* ClassName;
    const char* Names;
};

// The properties' classes come from the documentation of their editors;
// the repository items each publish one properties object.
const PublishedLine publishedLines[] = {
    {"TvlEditRepositoryItem", "Name:s Tag:i"},
    {"TvlEditRepositoryTextItem", "Properties:o=TvlTextEditProperties"},
    {"TvlEditRepositoryButtonItem", "Properties:o=TvlButtonEditProperties"},
    {"TvlEditRepositoryImageItem", "Properties:o=TvlImageProperties"},
    {"TvlEditRepositoryComboBoxItem", "Properties:o=TvlComboBoxProperties"},
    {"TvlEditRepositoryMaskItem", "Properties:o=TvlMaskEditProperties"},
    {"TvlEditRepositoryPopupItem", "Properties:o=TvlPopupEditProperties"},
    {"TvlEditRepositoryCalcItem", "Properties:o=TvlCalcEditProperties"},
    {"TvlEditRepositoryDateItem", "Properties:o=TvlDateEditProperties"},
    {"TvlEditRepositoryCurrencyItem", "Properties:o=TvlCurrencyEditProperties"},
    {"TvlEditRepositorySpinItem", "Properties:o=TvlSpinEditProperties"},
    {"TvlEditRepositoryMemoItem", "Properties:o=TvlMemoProperties"},
    {"TvlEditRepositoryImageComboBoxItem", "Properties:o=TvlImageComboBoxProperties"},
    {"TvlEditRepositoryBlobItem", "Properties:o=TvlBlobEditProperties"},
    {"TvlEditRepositoryCheckBoxItem", "Properties:o=TvlCheckBoxProperties"},
    {"TvlEditRepositoryTimeItem", "Properties:o=TvlTimeEditProperties"},
    {"TvlEditRepositoryMRUItem", "Properties:o=TvlMRUEditProperties"},
    {"TvlEditRepositoryHyperLinkItem", "Properties:o=TvlHyperLinkEditProperties"},
    {"TvlEditRepositoryRadioGroupItem", "Properties:o=TvlRadioGroupProperties"},
    {"TvlRect", "Left:i Top:i Right:i Bottom:i"},
    {"TvlBitmap", "Data:bin"},
    {"TvlBitmap32", "Data:bin"},
    {"TvlStyle", "AssignedValues:x Color:i Bitmap:o=TBitmap Font:o=TFont TextColor:i"},
    {"TvlGridLevel",
     "Name:s Tag:i Caption:s GridView:o ImageIndex:i MaxDetailHeight:i Options:o=TvlGridLevelOptions "
     "Styles:o=TvlGridLevelStyles Visible:b"},
    {"TvlGridColumn",
     "Name:s Tag:i AlternateCaption:s Caption:s DataBinding:o PropertiesClassName:s Properties:o "
     "RepositoryItem:o Visible:b BestFitMaxWidth:i DateTimeGrouping:e FooterAlignmentHorz:e GroupIndex:i "
     "GroupSummaryAlignment:e HeaderAlignmentHorz:e HeaderAlignmentVert:e HeaderGlyph:o=TBitmap "
     "HeaderGlyphAlignmentHorz:e HeaderGlyphAlignmentVert:e MinWidth:i Options:o=TvlGridColumnOptions SortIndex:i "
     "SortOrder:e Styles:o=TvlGridColumnStyles Summary:o VisibleForCustomization:b Width:i"},
    {"TvlGridTableViewStyleSheet", "Styles:o=TvlGridTableViewStyles"},
};

// Classes that stored forms hold as parts of the registered ones.
const PublishedLine partLines[] = {
    {"TvlGridLevelOptions", "DetailFrameColor:i DetailFrameWidth:i DetailTabsPosition:e TabsForEmptyDetails:b"},
    {"TvlGridLevelStyles", "Tab:o=TvlStyle TabsBackground:o=TvlStyle"},
    {"TvlGridColumnStyles", "Content:o=TvlStyle Footer:o=TvlStyle GroupSummary:o=TvlStyle Header:o=TvlStyle"},
    {"TvlGridTableViewStyles",
     "Background:o=TvlStyle Content:o=TvlStyle ContentEven:o=TvlStyle ContentOdd:o=TvlStyle FilterBox:o=TvlStyle "
     "Inactive:o=TvlStyle IncSearch:o=TvlStyle Selection:o=TvlStyle FilterRowInfoText:o=TvlStyle Footer:o=TvlStyle "
     "Group:o=TvlStyle GroupByBox:o=TvlStyle GroupFooterSortedSummary:o=TvlStyle GroupSortedSummary:o=TvlStyle "
     "GroupSummary:o=TvlStyle Header:o=TvlStyle Indicator:o=TvlStyle NewItemRowInfoText:o=TvlStyle "
     "Preview:o=TvlStyle StyleSheet:o"},
    {"TvlImageComboBoxProperties",
     "Alignment:o AssignedValues:o ButtonGlyph:o ClearKey:i DefaultDescription:s DefaultImageIndex:i DropDownRows:i "
     "ImageAlign:e Images:o ImeMode:e ImeName:s ImmediateDropDown:b ImmediatePost:b ImmediateUpdateText:b Items:o "
     "LargeImages:o MultiLineText:b PopupAlignment:e PostPopupValueOnTab:b ReadOnly:b Revertable:b "
     "ShowDescriptions:b ValidateOnEnter:b"},
    {"TvlImageComboBoxItem", "Description:s ImageIndex:i Tag:i Value:v"},
    {"TvlDateEditProperties",
     "Alignment:o ArrowsForYear:b AssignedValues:o AutoSelect:b ButtonGlyph:o ClearKey:i DateButtons:x "
     "DateOnError:e ImeMode:e ImeName:s ImmediatePost:b InputKind:e Kind:e MaxDate:f MinDate:f "
     "PostPopupValueOnTab:b ReadOnly:b SaveTime:b ShowTime:b UseLeftAlignmentOnEditing:b ValidateOnEnter:b "
     "WeekNumbers:b YearsInMonthList:b"},
    {"TvlTimeEditProperties",
     "Alignment:o AssignedValues:o AutoCorrectHours:b AutoSelect:b BeepOnError:b Circular:b ClearKey:i "
     "HideSelection:b ImeMode:e ImeName:s ImmediatePost:b Increment:f LargeIncrement:f ReadOnly:b ShowDate:b "
     "SpinButtons:o TimeFormat:e UseCtrlIncrement:b UseLeftAlignmentOnEditing:b Use24HourFormat:b "
     "UseTimeFormatWhenUnfocused:b ValidateOnEnter:b"},
    {"TvlMRUEditProperties",
     "Alignment:o AssignedValues:o AutoSelect:b BeepOnError:b ButtonGlyph:o CaseInsensitive:b CharCase:e "
     "ClearKey:i ClickKey:i DropDownAutoWidth:b DropDownListStyle:e DropDownRows:i DropDownSizeable:b "
     "DropDownWidth:i HideSelection:b IgnoreMaskBlank:b ImeMode:e ImeName:s ImmediateDropDown:b ImmediatePost:b "
     "ImmediateUpdateText:b ItemHeight:i LookupItems:o MaskKind:e EditMask:s MaxItemCount:i MaxLength:i "
     "OEMConvert:b PopupAlignment:e PostPopupValueOnTab:b ReadOnly:b Revertable:b ShowEllipsis:b "
     "UseLeftAlignmentOnEditing:b ValidateOnEnter:b"},
    {"TvlHyperLinkEditProperties",
     "Alignment:o AssignedValues:o AutoComplete:b AutoSelect:b ClearKey:i ImeMode:e ImeName:s "
     "IncrementalSearch:b LinkColor:i LookupItems:o LookupItemsSorted:b Prefix:s ReadOnly:b SingleClick:b "
     "StartKey:i UseLeftAlignmentOnEditing:b UsePrefix:e ValidateOnEnter:b"},
    {"TvlMemoProperties",
     "Alignment:e AssignedValues:o AutoSelect:b CharCase:e ClearKey:i HideSelection:b ImeMode:e ImeName:s "
     "MaxLength:i OEMConvert:b ReadOnly:b ScrollBars:e VisibleLineCount:i WantReturns:b WantTabs:b WordWrap:b"},
    {"TvlMaskEditProperties", "AlwaysShowBlanksAndLiterals:b CaseInsensitive:b IgnoreMaskBlank:b MaskKind:e EditMask:s"},
    {"TvlComboBoxProperties",
     "ButtonGlyph:o DropDownAutoWidth:b DropDownListStyle:e DropDownRows:i DropDownSizeable:b DropDownWidth:i "
     "ImmediateDropDown:b ImmediatePost:b ImmediateUpdateText:b ItemHeight:i Items:o PopupAlignment:e "
     "PostPopupValueOnTab:b Revertable:b Sorted:b"},
    {"TvlPopupEditProperties",
     "ButtonGlyph:o ImmediateDropDown:b ImmediatePopup:b PopupAlignment:e PopupAutoSize:b PopupClientEdge:b "
     "PopupControl:o PopupHeight:i PopupMinHeight:i PopupMinWidth:i PopupSizeable:b PopupSysPanelStyle:b "
     "PopupWidth:i"},
    {"TvlCheckBoxProperties",
     "Alignment:o AllowGrayed:b AssignedValues:o Caption:s ClearKey:i DisplayChecked:s DisplayGrayed:s "
     "DisplayUnchecked:s FullFocusRect:b Glyph:o=TBitmap GlyphCount:i ImmediatePost:b MultiLine:b NullStyle:e "
     "ReadOnly:b UseAlignmentWhenInplace:b ValueChecked:v ValueGrayed:v ValueUnchecked:v"},
    {"TvlRadioGroupProperties",
     "AssignedValues:o ClearKey:i Columns:i DefaultCaption:s DefaultValue:v ImmediatePost:b Items:o ReadOnly:b "
     "WordWrap:b"},
    {"TvlRadioGroupItem", "Caption:s Value:v Tag:i"},
    {"TvlImage", "AutoSize:b Picture:o=TPicture Properties:o=TvlImageProperties Style:o StyleDisabled:o "
                 "StyleFocused:o StyleHot:o Transparent:b"},
    {"TPicture", "Data:bin"},
    {"TvlImageComboBox", "Properties:o=TvlImageComboBoxProperties EditValue:v Style:o StyleDisabled:o "
                         "StyleFocused:o StyleHot:o TextHint:s"},
    {"TvlTabControl",
     "Focusable:b HideTabs:b HotTrack:b ImageBorder:i Images:o LookAndFeel:o=TvlLookAndFeel "
     "MaxRotatedTabWidth:i MultiLine:b MultiSelect:b "
     "NavigatorPosition:e Options:x OwnerDraw:b RaggedRight:b Rotate:b ScrollOpposite:b ShowFrame:b Style:i "
     "TabHeight:i TabIndex:i TabPosition:e Tabs TabSlants:o TabWidth:i"},
    {"TvlPageControl",
     "Focusable:b HideTabs:b HotTrack:b ImageBorder:i Images:o LookAndFeel:o=TvlLookAndFeel "
     "MaxRotatedTabWidth:i MultiLine:b NavigatorPosition:e "
     "Options:x OwnerDraw:b RaggedRight:b Rotate:b ScrollOpposite:b ShowFrame:b Style:i TabHeight:i "
     "TabPosition:e TabSlants:o TabWidth:i ActivePage:o"},
    {"TvlTabSheet", "Caption:s Highlighted:b ImageIndex:i PageIndex:i TabVisible:b Left:i Top:i Width:i Height:i"},
    {"TvlNavigatorControlButtons",
     "ConfirmDelete:b Images:o First:o PriorPage:o Prior:o Next:o NextPage:o Last:o Insert:o Append:o "
     "Delete:o Edit:o Post:o Cancel:o Refresh:o SaveBookmark:o GotoBookmark:o Filter:o"},
    {"TvlNavigatorButton", "Enabled:b Hint:s ImageIndex:i Visible:b"},
    {"TvlFilterControl",
     "LinkComponent:o FontBoolOperator:o=TFont FontItem:o=TFont FontCondition:o=TFont FontValue:o=TFont "
     "NullString:s ShowLevelLines:b SortItems:b WantTabs:b HotTrackOnUnfocused:b"},
    {"TvlImageList", "BkColor:i Height:i Masked:b Width:i"},
};

// The tables of the classes above that no registry names, by class name.
std::map<QString, const TClassInfo*> partTables()
{
    return {
        {"TvlGridLevelOptions", &TvlGridLevelOptions::StaticClassInfo()},
        {"TvlGridLevelStyles", &TvlGridLevelStyles::StaticClassInfo()},
        {"TvlGridColumnStyles", &TvlGridColumnStyles::StaticClassInfo()},
        {"TvlGridTableViewStyles", &TvlGridTableViewStyles::StaticClassInfo()},
        {"TvlImageComboBoxProperties", &TvlImageComboBoxProperties::StaticClassInfo()},
        {"TvlImageComboBoxItem", &TvlImageComboBoxItem::StaticClassInfo()},
        {"TvlDateEditProperties", &TvlDateEditProperties::StaticClassInfo()},
        {"TvlTimeEditProperties", &TvlTimeEditProperties::StaticClassInfo()},
        {"TvlMRUEditProperties", &TvlMRUEditProperties::StaticClassInfo()},
        {"TvlHyperLinkEditProperties", &TvlHyperLinkEditProperties::StaticClassInfo()},
        {"TvlMemoProperties", &TvlMemoProperties::StaticClassInfo()},
        {"TvlMaskEditProperties", &TvlMaskEditProperties::StaticClassInfo()},
        {"TvlComboBoxProperties", &TvlComboBoxProperties::StaticClassInfo()},
        {"TvlPopupEditProperties", &TvlPopupEditProperties::StaticClassInfo()},
        {"TvlCheckBoxProperties", &TvlCheckBoxProperties::StaticClassInfo()},
        {"TvlRadioGroupProperties", &TvlRadioGroupProperties::StaticClassInfo()},
        {"TvlRadioGroupItem", &TvlRadioGroupItem::StaticClassInfo()},
        {"TvlImage", &TvlImage::StaticClassInfo()},
        {"TPicture", &TvlStoredPicture::StaticClassInfo()},
        {"TvlImageComboBox", &TvlImageComboBox::StaticClassInfo()},
        {"TvlTabControl", &TvlTabControl::StaticClassInfo()},
        {"TvlPageControl", &TvlPageControl::StaticClassInfo()},
        {"TvlTabSheet", &TvlTabSheet::StaticClassInfo()},
        {"TvlNavigatorControlButtons", &TvlNavigatorControlButtons::StaticClassInfo()},
        {"TvlNavigatorButton", &TvlNavigatorButton::StaticClassInfo()},
        {"TvlFilterControl", &TvlFilterControl::StaticClassInfo()},
        {"TvlImageList", &TvlImageList::StaticClassInfo()},
    };
}

// What is wrong with one published name against its table, or empty.
std::string checkName(const TClassInfo* AInfo, const QString& AEntry)
{
    const QStringList parts = AEntry.split(u':');
    const TPropInfo* p = GetPropInfo(AInfo, parts[0]);
    if (p == nullptr)
        return "missing";
    if (parts.size() < 2)
        return {};
    const QString kind = parts[1].section(u'=', 0, 0);
    const QString className = parts[1].section(u'=', 1);
    const std::map<QString, std::function<bool()>> kinds = {
        {"i", [&] { return p->Kind == tkInteger || p->Kind == tkInt64; }},
        {"b", [&] { return p->IsBoolean(); }},
        {"e", [&] { return p->Kind == tkEnumeration && !p->IsBoolean(); }},
        {"x", [&] { return p->Kind == tkSet; }},
        {"s", [&] { return p->Kind == tkUString || p->Kind == tkString || p->Kind == tkWString; }},
        {"v", [&] { return p->Kind == tkVariant; }},
        {"f", [&] { return p->Kind == tkFloat; }},
        {"o", [&] { return p->Kind == tkClass; }},
        {"bin", [&] { return p->Kind == tkBinary; }},
    };
    const auto found = kinds.find(kind);
    if (found == kinds.end())
        return "unknown kind in the list";
    if (!found->second())
        return "kind " + std::to_string(int(p->Kind)) + ", not " + kind.toStdString();
    if (!className.isEmpty() && (p->ClassInfo() == nullptr || p->ClassInfo()->ClassName != className))
        return "declared class " +
               (p->ClassInfo() != nullptr ? p->ClassInfo()->ClassName.toStdString() : std::string("none")) +
               ", not " + className.toStdString();
    return {};
}

void checkLine(const TClassInfo* AInfo, const PublishedLine& ALine)
{
    for (const QString& entry : QString::fromLatin1(ALine.Names).split(u' ', Qt::SkipEmptyParts)) {
        const std::string fault = checkName(AInfo, entry);
        EXPECT_TRUE(fault.empty()) << ALine.ClassName << "." << entry.toStdString() << ": " << fault;
    }
}

TEST_F(Published, EveryRegisteredClassPublishesWhatItsDocumentationLists)
{
    std::map<QString, const PublishedLine*> lines;
    for (const PublishedLine& line : publishedLines)
        lines[QString::fromLatin1(line.ClassName)] = &line;
    // Every registered class has its line, and every line's class is
    // registered under its name.
    for (const TClassInfo* info : GetRegisteredClasses()) {
        const auto line = lines.find(info->ClassName);
        if (line == lines.end()) {
            ADD_FAILURE() << info->ClassName.toStdString() << " is registered without a line";
            continue;
        }
        checkLine(info, *line->second);
        lines.erase(line);
    }
    for (const auto& [name, line] : lines)
        ADD_FAILURE() << name.toStdString() << " is listed but not registered";

    const std::map<QString, const TClassInfo*> parts = partTables();
    for (const PublishedLine& line : partLines) {
        const auto table = parts.find(QString::fromLatin1(line.ClassName));
        ASSERT_NE(table, parts.end()) << line.ClassName;
        EXPECT_EQ(table->second->ClassName, QString::fromLatin1(line.ClassName));
        checkLine(table->second, line);
    }
}

// ---- round trips --------------------------------------------------------------------------------

// A grid with one table view on AOwner.
TvlGridTableView* makeView(TComponent* AOwner)
{
    auto* grid = TvlCustomGrid::Create<TvlGrid>(AOwner);
    auto* level = TvlGridLevel::Create<TvlGridLevel>(AOwner);
    grid->RootLevel()->AddChild(level);
    auto* view = TvlCustomGridView::Create<TvlGridTableView>(AOwner, grid);
    level->SetGridView(view);
    return view;
}

std::unique_ptr<TBitmap> solid(int AWidth, int AHeight, TColor AColor)
{
    auto b = std::make_unique<TBitmap>();
    b->SetSize(AWidth, AHeight);
    b->Canvas()->Brush()->SetColor(AColor);
    b->Canvas()->FillRect(TRect(0, 0, AWidth, AHeight));
    return b;
}

TEST_F(Published, EveryStoredPartComesBackFromTheComponentStream)
{
    TvlStyleRepository* repository = new TvlStyleRepository(Form.get());
    const struct {
        const char* name;
        std::function<TComponent*(TComponent*)> make;
    } cases[] = {
        {"image list", [](TComponent* o) -> TComponent* { return new TvlImageList(o); }},
        {"tab control",
         [&](TComponent* o) -> TComponent* {
             auto* tabs = new TvlTabControl(o);
             tabs->SetParent(Form.get());
             tabs->Tabs()->SetText(QStringLiteral("A\nB\nC\nD\nE"));
             return tabs;
         }},
        {"filter control",
         [&](TComponent* o) -> TComponent* {
             auto* filter = new TvlFilterControl(o);
             filter->SetParent(Form.get());
             return filter;
         }},
        {"table view", [](TComponent* o) -> TComponent* { return makeView(o); }},
        {"column", [](TComponent* o) -> TComponent* { return makeView(o)->CreateColumn(); }},
        {"level", [](TComponent* o) -> TComponent* { return TvlGridLevel::Create<TvlGridLevel>(o); }},
        {"style", [&](TComponent* o) { return repository->CreateStyleOwned(&TvlStyle::StyleClass, o); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TComponent* source = c.make(Form.get());
        TComponent* copy = c.make(Form.get());
        std::vector<String> paths;
        for (const std::string& d : roundTrip(source, copy, paths))
            ADD_FAILURE() << d;
        EXPECT_GT(paths.size(), 2u);
    }
}

TEST_F(Published, AnImageListKeepsItsSizeAndItsImages)
{
    auto* source = new TvlImageList(Form.get());
    source->SetWidth(12);
    source->SetHeight(10);
    source->SetBkColor(clYellow);
    source->Add(solid(12, 10, clRed).get(), nullptr);
    source->Add(solid(12, 10, clBlue).get(), nullptr);
    auto* copy = new TvlImageList(Form.get());
    readInto(written(source), copy);
    EXPECT_EQ(copy->Width(), 12);
    EXPECT_EQ(copy->Height(), 10);
    EXPECT_EQ(copy->BkColor(), clYellow);
    ASSERT_EQ(copy->Count(), 2);
    EXPECT_EQ(copy->ImageAt(1), source->ImageAt(1));
}

TEST_F(Published, StyleValuesAreStoredOnlyWhileAssigned)
{
    TvlStyleRepository* repository = new TvlStyleRepository(Form.get());
    auto* source = static_cast<TvlStyle*>(repository->CreateStyle());
    EXPECT_FALSE(written(source).contains(storedName(QStringLiteral("Color"))));
    source->SetTextColor(clRed);
    TFont font;
    font.SetName(QStringLiteral("DejaVu Sans"));
    font.SetHeight(-17);
    source->SetFont(&font);
    const QByteArray bytes = written(source);
    EXPECT_FALSE(bytes.contains(storedName(QStringLiteral("Color"))));
    EXPECT_FALSE(bytes.contains(storedName(QStringLiteral("Bitmap"))));

    auto* copy = static_cast<TvlStyle*>(repository->CreateStyle());
    readInto(bytes, copy);
    EXPECT_EQ(copy->AssignedValues(), (TvlStyleValues{svFont, svTextColor}));
    EXPECT_EQ(copy->TextColor(), clRed);
    EXPECT_EQ(copy->Color(), clDefault);
    EXPECT_EQ(copy->Font()->Height(), -17);
}

// Each reference names a component of the form that holds the control; read
// into a control of another form, it finds that form's namesake.
TEST_F(Published, ReferencesToOtherComponentsAreStoredByNameAndFoundInTheReadingForm)
{
    TForm other(nullptr);
    const auto pages = [](TComponent* AOwner) {
        auto* control = new TvlPageControl(AOwner);
        control->SetParent(static_cast<TWinControl*>(AOwner));
        control->SetBounds(0, 0, 300, 200);
        for (int i = 0; i < 3; ++i) {
            auto* sheet = new TvlTabSheet(AOwner);
            sheet->SetName(QStringLiteral("Sheet%1").arg(i));
            sheet->SetCaption(QStringLiteral("Page %1").arg(i));
            sheet->SetParent(control);
        }
        return control;
    };
    TvlPageControl* pc = pages(Form.get());
    pc->SetActivePage(pc->Pages(1));
    TvlPageControl* readPc = pages(&other);
    ASSERT_EQ(readPc->ActivePage(), readPc->Pages(0));
    readInto(written(pc), readPc);
    EXPECT_EQ(readPc->ActivePage(), readPc->Pages(1));
    EXPECT_EQ(readPc->TabIndex(), 1);

    // The navigator's images, the views' style slots and the column's
    // repository item.
    const auto holders = [](TComponent* AOwner) {
        (new TImageList(AOwner))->SetName(QStringLiteral("NavigatorGlyphs"));
        auto* repository = new TvlStyleRepository(AOwner);
        repository->CreateStyleOwned(&TvlStyle::StyleClass, AOwner)->SetName(QStringLiteral("HeaderStyle"));
        TvlCustomStyleSheet* sheet =
            repository->CreateSheetOwned([](TComponent* o) -> TvlCustomStyleSheet* {
                return new TvlGridTableViewStyleSheet(o);
            }, AOwner);
        sheet->SetName(QStringLiteral("Sheet"));
        (new TvlEditRepositoryMemoItem(AOwner))->SetName(QStringLiteral("MemoItem"));
        TvlGridTableView* view = makeView(AOwner);
        view->CreateColumn();
        return view;
    };
    TvlGridTableView* view = holders(Form.get());
    view->NavigatorButtons()->SetImages(static_cast<TImageList*>(Form->FindComponent(QStringLiteral("NavigatorGlyphs"))));
    auto* header = static_cast<TvlCustomStyle*>(Form->FindComponent(QStringLiteral("HeaderStyle")));
    auto* sheet = static_cast<TvlGridTableViewStyleSheet*>(Form->FindComponent(QStringLiteral("Sheet")));
    view->Styles()->SetHeader(header);
    // A slot the sheet fills is the sheet's: the view writes the sheet, not
    // the slot.
    sheet->Styles()->SetIndicator(header);
    view->Styles()->SetStyleSheet(sheet);
    ASSERT_EQ(view->Styles()->Indicator(), header);
    EXPECT_FALSE(written(view).contains(storedName(QStringLiteral("Indicator"))));
    TvlGridColumn* column = view->Columns(0);
    column->SetRepositoryItem(static_cast<TvlEditRepositoryItem*>(Form->FindComponent(QStringLiteral("MemoItem"))));

    TvlGridTableView* readView = holders(&other);
    readInto(written(view), readView);
    EXPECT_EQ(readView->NavigatorButtons()->Images(), other.FindComponent(QStringLiteral("NavigatorGlyphs")));
    EXPECT_EQ(readView->Styles()->Header(), other.FindComponent(QStringLiteral("HeaderStyle")));
    EXPECT_EQ(readView->Styles()->StyleSheet(), other.FindComponent(QStringLiteral("Sheet")));
    TvlGridColumn* readColumn = readView->Columns(0);
    readInto(written(column), readColumn);
    EXPECT_EQ(readColumn->RepositoryItem(), other.FindComponent(QStringLiteral("MemoItem")));
}

}  // namespace
