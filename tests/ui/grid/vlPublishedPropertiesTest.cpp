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
#include "ui/editors/vlTextEdit.h"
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

// The units the program's other tests use without starting them: the
// screen and paint canvases, the navigator's glyphs. Their finalization
// leaves them refusing service for the rest of the process, so they are
// started once here and left running, never ended under the tests that come
// after these.
void StartUnitsTheOtherTestsShare()
{
    // A function's static is built on the first call, so the two units join the list once however
    // many fixtures are made. It also outlives each fixture, and nothing here finalizes it, unlike
    // More, which a fixture starts and ends itself.
    static TStartupList units = [] {
        TStartupList list;
        AddvlGraphicsUnit(list);
        AddvlNavigatorUnit(list);
        return list;
    }();
    // This runs again for each fixture, because each test constructs its own Published. The tests
    // therefore rely on a repeated Initialize leaving units that already run as they are.
    units.Initialize();
}

// Every unit of the library that registers classes or editors, on a form.
struct Published : TControlUnitFixture {
    // The constructor collects the units in More and starts them in one go at the end, so a test
    // body and anything it puts on the form find them running. A test for a further control needs
    // that control's unit in this list.
    Published()
    {
        // The shared units are started before the fixture's own, which are collected below and
        // started last. They must not be moved into More, because the destructor finalizes
        // everything in that list after each test.
        StartUnitsTheOtherTestsShare();
        AddvlGeometryUnit(More);
        AddvlLookAndFeelPaintersUnit(More);
        // This unit is entered by hand, with a name and its pair of start and end functions, where
        // the others go through an Add function of their own. Both functions have to be given,
        // since More is initialized and finalized by the fixture.
        More.Add(String::fromLatin1("vlDataStorage"), &vlDataStorageInitialization, &vlDataStorageFinalization);
        AddvlEditUnit(More);
        AddvlPCUnit(More);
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
        // Up to here the units were only collected. One that is added to the list below this line
        // would miss the start that the tests depend on.
        More.Initialize();
    }
    // Teardown runs in the reverse sense of the constructor: first the form with the components it
    // owns, then the units these components use. The units of StartUnitsTheOtherTestsShare are
    // left alone.
    ~Published() override
    {
        // The form belongs to the base class, whose members are destroyed only after this body has
        // run. Without the explicit reset the controls would be freed after their units had been
        // finalized.
        Form.reset();
        More.Finalize();
    }

    // A source and a fresh copy of it read from the source's stored form,
    // with the paths that differ.
    template <class T>
    std::vector<std::string> roundTrip(T* ASource, T* ACopy, std::vector<String>& APaths)
    {
        // The paths of the changed properties are collected in APaths, which the comparison below
        // then goes through. The vector is the caller's, so that a test can also check that
        // something was changed at all; it should be passed in empty.
        changeEveryProperty(ASource, String(), APaths);
        // The copy is never given a value directly. Whatever it has in common with the changed
        // source has come through the written bytes, so a property that is left out of the stream
        // shows up as a difference.
        readInto(written(ASource), ACopy);
        return differences(ASource, ACopy, APaths);
    }

    // The units that live as long as one fixture. The member is declared in the derived class and
    // finalized in the destructor's body, so it is still intact at that point.
    TStartupList More;
};

// ---- the names check ---------------------------------------------------------------------------

// One class and the properties its documentation publishes (events and
// the generic control properties left out), each "Name" or "Name:kind":
// i integer, b Boolean, e enumeration, x set, s string, v variant, c char,
// o object, o=Class an object of that declared class, bin bytes.
struct PublishedLine {
    // The name is matched exactly, for publishedLines against the registry and for partLines
    // against the keys of partTables. Two lines for one class in publishedLines would not add up:
    // the later one replaces the earlier in the test's map.
    const char* ClassName;
    // The entries are separated by blanks. Adjacent string literals are joined without one, so a
    // piece that continues on the next source line has to end with a blank, or its last entry and
    // the next piece's first would run together. An entry without a colon, such as Tabs of
    // TvlTabControl, is only checked for being there.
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
    {"TvlGridTableView",
     "NavigatorButtons:o FilterBox:o=TvlGridFilterBox BackgroundBitmaps:o=TvlGridTableBackgroundBitmaps "
     "DataController:o=TvlGridDataController DateTimeHandling:o=TvlGridTableDateTimeHandling "
     "Filtering:o=TvlGridTableFiltering FilterRow:o=TvlGridFilterRowOptions NewItemRow:o=TvlGridNewItemRowOptions "
     "OptionsBehavior:o=TvlGridTableOptionsBehavior OptionsCustomize:o=TvlGridTableOptionsCustomize "
     "OptionsData:o=TvlGridTableOptionsData OptionsSelection:o=TvlGridTableOptionsSelection "
     "OptionsView:o=TvlGridTableOptionsView Preview:o=TvlGridPreview Styles:o=TvlGridTableViewStyles"},
    {"TvlGridTableBackgroundBitmaps",
     "Background:o=TBitmap Content:o=TBitmap FilterBox:o=TBitmap Footer:o=TBitmap Header:o=TBitmap Group:o=TBitmap "
     "GroupByBox:o=TBitmap Indicator:o=TBitmap Preview:o=TBitmap"},
    {"TvlGridDataController", "Filter:o=TvlDataFilterCriteria Options:x Summary:o=TvlDataSummary Data:bin"},
    {"TvlGridTableDateTimeHandling",
     "DateFormat:s Filters:x Grouping:e HourFormat:s IgnoreTimeForFiltering:b MonthFormat:s UseLongDateFormat:b "
     "UseShortTimeFormat:b YearFormat:s"},
    {"TvlGridFilterBox", "CustomizeDialog:b MRUItemsListDropDownCount:i Position:e Visible:e"},
    {"TvlGridTableFiltering",
     "MRUItemsList:b MRUItemsListCount:i ColumnFilteredItemsList:b ColumnMRUItemsList:b ColumnMRUItemsListCount:i "
     "ColumnPopup:o=TvlGridItemFilterPopupOptions"},
    {"TvlGridItemFilterPopupOptions", "ApplyMultiSelectChanges:e DropDownWidth:i MaxDropDownItemCount:i MultiSelect:b"},
    {"TvlGridNewItemRowOptions", "InfoText:s SeparatorColor:i SeparatorWidth:i Visible:b"},
    {"TvlGridFilterRowOptions", "InfoText:s SeparatorColor:i SeparatorWidth:i Visible:b ApplyChanges:e"},
    {"TvlGridPreview", "AutoHeight:b Column:o=TvlGridColumn LeftIndent:i MaxLineCount:i Place:e RightIndent:i Visible:b"},
    {"TvlGridTableOptionsData", "Appending:b CancelOnExit:b Deleting:b DeletingConfirmation:b Editing:b Inserting:b"},
    {"TvlGridTableOptionsBehavior",
     "PostponedSynchronization:b AlwaysShowEditor:b BestFitMaxRecordCount:i CellHints:b CopyCaptionsToClipboard:b "
     "DragDropText:b DragFocusing:e DragHighlighting:b DragOpening:b DragScrolling:b FocusCellOnCycle:b "
     "FocusCellOnTab:b FocusFirstCellOnNewRecord:b GoToNextCellOnEnter:b ImmediateEditor:b IncSearch:b "
     "IncSearchItem:o NavigatorHints:b PullFocusing:b ColumnHeaderHints:b CopyPreviewToClipboard:b "
     "ExpandMasterRowOnDblClick:b"},
    {"TvlGridTableOptionsSelection",
     "CellMultiSelect:b CellSelect:b HideFocusRect:b HideFocusRectOnExit:b HideSelection:b InvertSelect:b "
     "MultiSelect:b UnselectFocusedRecordOnExit:b"},
    {"TvlGridTableOptionsCustomize",
     "ColumnFiltering:b ColumnGrouping:b ColumnHiding:b ColumnMoving:b ColumnSorting:b ColumnsQuickCustomization:b "
     "ColumnsQuickCustomizationMaxDropDownCount:i ColumnsQuickCustomizationReordering:e ColumnHidingOnGrouping:b "
     "ColumnHorzSizing:b DataRowSizing:b GroupBySorting:b GroupRowSizing:b"},
    {"TvlGridTableOptionsView",
     "CellAutoHeight:b CellEndEllipsis:b CellTextMaxLineCount:i FocusRect:b HeaderAutoHeight:b HeaderEndEllipsis:b "
     "Navigator:b NavigatorOffset:i NoDataToDisplayInfoText:s ScrollBars:e ShowEditButtons:e "
     "ShowColumnFilterButtons:e ColumnAutoWidth:b DataRowHeight:i ExpandButtonsForEmptyDetails:b Footer:b "
     "FooterAutoHeight:b FooterMultiSummaries:b GridLineColor:i GridLines:e GroupByBox:b "
     "GroupFooterMultiSummaries:b GroupFooters:e GroupRowHeight:i GroupRowStyle:e GroupSummaryLayout:e Header:b "
     "HeaderHeight:i Indicator:b IndicatorWidth:i RowSeparatorColor:i RowSeparatorWidth:i"},
    {"TvlGridLevelOptions", "DetailFrameColor:i DetailFrameWidth:i DetailTabsPosition:e TabsForEmptyDetails:b"},
    {"TvlGridLevelStyles", "Tab:o=TvlStyle TabsBackground:o=TvlStyle"},
    {"TvlGridColumnStyles", "Content:o=TvlStyle Footer:o=TvlStyle GroupSummary:o=TvlStyle Header:o=TvlStyle"},
    {"TvlGridTableViewStyles",
     "Background:o=TvlStyle Content:o=TvlStyle ContentEven:o=TvlStyle ContentOdd:o=TvlStyle FilterBox:o=TvlStyle "
     "Inactive:o=TvlStyle IncSearch:o=TvlStyle Selection:o=TvlStyle FilterRowInfoText:o=TvlStyle Footer:o=TvlStyle "
     "Group:o=TvlStyle GroupByBox:o=TvlStyle GroupFooterSortedSummary:o=TvlStyle GroupSortedSummary:o=TvlStyle "
     "GroupSummary:o=TvlStyle Header:o=TvlStyle Indicator:o=TvlStyle NewItemRowInfoText:o=TvlStyle "
     "Preview:o=TvlStyle StyleSheet:o"},
    {"TvlTextEditProperties",
     "Alignment:o AssignedValues:o AutoSelect:b BeepOnError:b CharCase:e ClearKey:i EchoMode:e HideSelection:b "
     "ImeMode:e ImeName:s IncrementalSearch:b LookupItems:o LookupItemsSorted:b MaxLength:i OEMConvert:b "
     "PasswordChar:c ReadOnly:b UseLeftAlignmentOnEditing:b ValidateOnEnter:b"},
    {"TvlButtonEditProperties",
     "Alignment:o AssignedValues:o AutoSelect:b BeepOnError:b Buttons:o CaseInsensitive:b CharCase:e ClearKey:i "
     "ClickKey:i EchoMode:e HideCursor:b HideSelection:b IgnoreMaskBlank:b ImeMode:e ImeName:s "
     "IncrementalSearch:b LookupItems:o LookupItemsSorted:b MaskKind:e EditMask:s MaxLength:i OEMConvert:b "
     "PasswordChar:c ReadOnly:b UseLeftAlignmentOnEditing:b ValidateOnEnter:b ViewStyle:e"},
    {"TvlCalcEditProperties",
     "Alignment:o AssignedValues:o AutoSelect:b BeepOnError:b ButtonGlyph:o ClearKey:i DisplayFormat:s ImeMode:e "
     "ImeName:s ImmediatePost:b Precision:i ReadOnly:b QuickClose:b ScientificFormat:b "
     "UseLeftAlignmentOnEditing:b UseThousandSeparator:b ValidateOnEnter:b"},
    {"TvlCurrencyEditProperties",
     "Alignment:o AssignedValues:o AutoSelect:b ClearKey:i DecimalPlaces:i DisplayFormat:s EchoMode:e "
     "EditFormat:s HideSelection:b ImeMode:e ImeName:s MaxLength:i MaxValue:f MinValue:f Nullable:b "
     "NullString:s PasswordChar:c ReadOnly:b UseDisplayFormatWhenEditing:b UseLeftAlignmentOnEditing:b "
     "UseThousandSeparator:b ValidateOnEnter:b"},
    {"TvlSpinEditProperties",
     "Alignment:o AssignedValues:o AutoSelect:b BeepOnError:b CanEdit:b ClearKey:i DisplayFormat:s EchoMode:e "
     "EditFormat:s ExceptionOnInvalidInput:b HideSelection:b ImeMode:e ImeName:s ImmediatePost:b Increment:f "
     "LargeIncrement:f MaxValue:f MinValue:f PasswordChar:c ReadOnly:b SpinButtons:o UseCtrlIncrement:b "
     "UseDisplayFormatWhenEditing:b UseLeftAlignmentOnEditing:b ValidateOnEnter:b ValueType:e"},
    {"TvlSpinEditButtons", "Position:e ShowFastButtons:b Visible:b"},
    {"TvlBlobEditProperties",
     "AlwaysSaveData:b AssignedValues:o BlobEditKind:e BlobPaintStyle:e ClearKey:i ImeMode:e ImeName:s "
     "ImmediatePopup:b ImmediatePost:b MemoAutoReplace:b MemoCharCase:e MemoMaxLength:i MemoOEMConvert:b "
     "MemoScrollBars:e MemoWantReturns:b MemoWantTabs:b MemoWordWrap:b PictureAutoSize:b PictureFilter:s "
     "PictureGraphicClassName:s PictureTransparency:e PopupHeight:i PopupWidth:i ReadOnly:b ShowExPopupItems:b "
     "ShowPicturePopup:b"},
    {"TvlImageProperties",
     "AssignedValues:o Caption:s Center:b ClearKey:i CustomFilter:s GraphicClassName:s GraphicTransparency:e "
     "ImmediatePost:b PopupMenuLayout:o Proportional:b ReadOnly:b ShowFocusRect:b Stretch:b"},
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
     "ImmediateDropDown:b ImmediatePost:b ImmediateUpdateText:b ItemHeight:i Items:s PopupAlignment:e "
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
    {"TvlImageList",
     "BlendColor:i BkColor:i CompressData:b DrawingStyle:e Height:i ImageType:e ShareImages:b Width:i Masked:b"},
};

// The tables of the classes above that no registry names, by class name.
std::map<QString, const TClassInfo*> partTables()
{
    // A class added to partLines needs an entry here as well, or the test stops at that line. The
    // key has to equal the ClassName in the table itself, which is why TvlStoredPicture stands
    // under TPicture: that is the name its table is expected to carry.
    return {
        {"TvlGridTableView", &TvlGridTableView::StaticClassInfo()},
        {"TvlGridTableOptionsView", &TvlGridTableOptionsView::StaticClassInfo()},
        {"TvlGridTableBackgroundBitmaps", &TvlGridTableBackgroundBitmaps::StaticClassInfo()},
        {"TvlGridDataController", &TvlGridDataController::StaticClassInfo()},
        {"TvlGridTableDateTimeHandling", &TvlGridTableDateTimeHandling::StaticClassInfo()},
        {"TvlGridFilterBox", &TvlGridFilterBox::StaticClassInfo()},
        {"TvlGridTableFiltering", &TvlGridTableFiltering::StaticClassInfo()},
        {"TvlGridItemFilterPopupOptions", &TvlGridItemFilterPopupOptions::StaticClassInfo()},
        {"TvlGridNewItemRowOptions", &TvlGridNewItemRowOptions::StaticClassInfo()},
        {"TvlGridFilterRowOptions", &TvlGridFilterRowOptions::StaticClassInfo()},
        {"TvlGridPreview", &TvlGridPreview::StaticClassInfo()},
        {"TvlGridTableOptionsData", &TvlGridTableOptionsData::StaticClassInfo()},
        {"TvlGridTableOptionsBehavior", &TvlGridTableOptionsBehavior::StaticClassInfo()},
        {"TvlGridTableOptionsSelection", &TvlGridTableOptionsSelection::StaticClassInfo()},
        {"TvlGridTableOptionsCustomize", &TvlGridTableOptionsCustomize::StaticClassInfo()},
        {"TvlGridLevelOptions", &TvlGridLevelOptions::StaticClassInfo()},
        {"TvlGridLevelStyles", &TvlGridLevelStyles::StaticClassInfo()},
        {"TvlGridColumnStyles", &TvlGridColumnStyles::StaticClassInfo()},
        {"TvlGridTableViewStyles", &TvlGridTableViewStyles::StaticClassInfo()},
        {"TvlTextEditProperties", &TvlTextEditProperties::StaticClassInfo()},
        {"TvlButtonEditProperties", &TvlButtonEditProperties::StaticClassInfo()},
        {"TvlCalcEditProperties", &TvlCalcEditProperties::StaticClassInfo()},
        {"TvlCurrencyEditProperties", &TvlCurrencyEditProperties::StaticClassInfo()},
        {"TvlSpinEditProperties", &TvlSpinEditProperties::StaticClassInfo()},
        {"TvlSpinEditButtons", &TvlSpinEditButtons::StaticClassInfo()},
        {"TvlBlobEditProperties", &TvlBlobEditProperties::StaticClassInfo()},
        {"TvlImageProperties", &TvlImageProperties::StaticClassInfo()},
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
    // An entry is taken apart in two steps. From "Font:o=TFont" the colon gives "Font" and
    // "o=TFont", and the equals sign then gives the kind "o" and the class "TFont".
    const QStringList parts = AEntry.split(u':');
    // The lookup goes by the name alone. The pointer is tested before anything else, because the
    // checks in the map below read through it without testing it again.
    const TPropInfo* p = GetPropInfo(AInfo, parts[0]);
    if (p == nullptr)
        return "missing";
    // With no kind given there is nothing more to compare, so a property that exists passes. This
    // return also keeps parts[1] below from being read when there is only one part.
    if (parts.size() < 2)
        return {};
    const QString kind = parts[1].section(u'=', 0, 0);
    // For an entry without an equals sign, such as "Tag:i", this section is empty, and the class
    // check further down is skipped. "GridView:o" thus accepts an object property of whatever
    // class.
    const QString className = parts[1].section(u'=', 1);
    // Each kind letter leads to a test that runs only if it is looked up. Besides the letters
    // described at PublishedLine there is f, for floating-point properties such as MaxValue.
    // Booleans share the enumeration kind, so e has to exclude them; otherwise a Boolean property
    // listed as e would pass.
    const std::map<QString, std::function<bool()>> kinds = {
        {"i", [&] { return p->Kind == tkInteger || p->Kind == tkInt64; }},
        {"b", [&] { return p->IsBoolean(); }},
        {"e", [&] { return p->Kind == tkEnumeration && !p->IsBoolean(); }},
        {"x", [&] { return p->Kind == tkSet; }},
        {"c", [&] { return p->Kind == tkChar || p->Kind == tkWChar; }},
        {"s", [&] { return p->Kind == tkUString || p->Kind == tkString || p->Kind == tkWString; }},
        {"v", [&] { return p->Kind == tkVariant; }},
        {"f", [&] { return p->Kind == tkFloat; }},
        {"o", [&] { return p->Kind == tkClass; }},
        {"bin", [&] { return p->Kind == tkBinary; }},
    };
    // A letter the map does not hold is reported as a fault of its own. A slip in the lists thus
    // fails the test instead of letting the property through unchecked.
    const auto found = kinds.find(kind);
    if (found == kinds.end())
        return "unknown kind in the list";
    // The message gives the actual kind as its number in the type kind enumeration and the
    // expected one as the letter from the list, so the two have to be matched through the map
    // above.
    if (!found->second())
        return "kind " + std::to_string(int(p->Kind)) + ", not " + kind.toStdString();
    // The class is compared by exact name, so a property declared with a descendant of the listed
    // class is a fault too. A property without class information is reported with "none" rather
    // than read through a null pointer.
    if (!className.isEmpty() && (p->ClassInfo() == nullptr || p->ClassInfo()->ClassName != className))
        return "declared class " +
               (p->ClassInfo() != nullptr ? p->ClassInfo()->ClassName.toStdString() : std::string("none")) +
               ", not " + className.toStdString();
    // An empty text means that the entry passed; checkLine tests for just that.
    return {};
}

// Goes through a line's entries and reports each fault separately. The expectation does not stop
// the loop, so one run shows everything that is wrong with a class.
void checkLine(const TClassInfo* AInfo, const PublishedLine& ALine)
{
    for (const QString& entry : QString::fromLatin1(ALine.Names).split(u' ', Qt::SkipEmptyParts)) {
        // The fault is kept in a variable because it is needed twice, once for the check and once
        // for the message, which reads like "TvlRect.Left: missing".
        const std::string fault = checkName(AInfo, entry);
        EXPECT_TRUE(fault.empty()) << ALine.ClassName << "." << entry.toStdString() << ": " << fault;
    }
}

// Registry and list are compared in both directions: each registered class takes its line out of a
// map, and what stays in the map at the end was listed but not registered. The part classes have
// no registry entry to start from, so there the list leads and partTables supplies the tables.
TEST_F(Published, EveryRegisteredClassPublishesWhatItsDocumentationLists)
{
    // The map points into the static array and copies no lines. It is used up by the loop below,
    // so it has to be built anew for each run of the check.
    std::map<QString, const PublishedLine*> lines;
    for (const PublishedLine& line : publishedLines)
        lines[QString::fromLatin1(line.ClassName)] = &line;
    // Every registered class has its line, and every line's class is
    // registered under its name.
    for (const TClassInfo* info : GetRegisteredClasses()) {
        // A line is gone from the map once it has been used. If the registry returned the same
        // class name twice, the second one would therefore be reported as having no line.
        const auto line = lines.find(info->ClassName);
        if (line == lines.end()) {
            ADD_FAILURE() << info->ClassName.toStdString() << " is registered without a line";
            // The iterator is the map's end here and must not be read or erased. The failure is
            // noted, and the loop goes on to the other classes.
            continue;
        }
        checkLine(info, *line->second);
        // This comes after checkLine because erasing makes the iterator invalid. What it leaves
        // behind is the list of classes nobody registered, which the next loop reports.
        lines.erase(line);
    }
    for (const auto& [name, line] : lines)
        ADD_FAILURE() << name.toStdString() << " is listed but not registered";

    const std::map<QString, const TClassInfo*> parts = partTables();
    for (const PublishedLine& line : partLines) {
        const auto table = parts.find(QString::fromLatin1(line.ClassName));
        // This one is an assertion because the iterator is read right after it. A class missing
        // from partTables ends the test here, and the lines that follow it go unchecked.
        ASSERT_NE(table, parts.end()) << line.ClassName;
        // Guards against a pair in partTables whose key and table do not belong together. With
        // such a mix-up the names would be checked against another class's properties.
        EXPECT_EQ(table->second->ClassName, QString::fromLatin1(line.ClassName));
        checkLine(table->second, line);
    }
}

// ---- round trips --------------------------------------------------------------------------------

// A grid with one table view on AOwner.
TvlGridTableView* makeView(TComponent* AOwner)
{
    // Each call makes a grid of its own, so a source view and its copy share neither grid nor
    // level. The level is hung under the root before the view is attached to it, and AOwner owns
    // the grid, the level and the view, so callers free nothing.
    auto* grid = TvlCustomGrid::Create<TvlGrid>(AOwner);
    auto* level = TvlGridLevel::Create<TvlGridLevel>(AOwner);
    grid->RootLevel()->AddChild(level);
    auto* view = TvlCustomGridView::Create<TvlGridTableView>(AOwner, grid);
    // The view was created for the grid but belongs to no level yet. This call ties it to the one
    // level that hangs under the grid's root.
    level->SetGridView(view);
    return view;
}

// The caller owns the bitmap. The tests pass the raw pointer of the returned temporary, which is
// freed at the end of that statement, so whatever receives it has to take the picture during the
// call.
std::unique_ptr<TBitmap> solid(int AWidth, int AHeight, TColor AColor)
{
    auto b = std::make_unique<TBitmap>();
    // The size comes before the painting, because the fill needs the pixels to be there. The
    // rectangle runs from 0 to the width and height, so the whole bitmap gets the colour.
    b->SetSize(AWidth, AHeight);
    b->Canvas()->Brush()->SetColor(AColor);
    b->Canvas()->FillRect(TRect(0, 0, AWidth, AHeight));
    return b;
}

// Each case makes two components in the same way, changes every property of the first and reads
// its stored form into the second. What differs afterwards was lost or altered on the way and is
// reported by its path.
TEST_F(Published, EveryStoredPartComesBackFromTheComponentStream)
{
    TvlStyleRepository* repository = new TvlStyleRepository(Form.get());
    // The factories take the owner as an argument and return the base class, so that one loop
    // serves them all. Those that capture also need the form as a parent or the style repository.
    // A new case must build the same starting state on each call, since source and copy both come
    // from it.
    const struct {
        const char* name;
        std::function<TComponent*(TComponent*)> make;
    } cases[] = {
        {"image list", [](TComponent* o) -> TComponent* { return new TvlImageList(o); }},
        {"tab control",
         [&](TComponent* o) -> TComponent* {
             auto* tabs = new TvlTabControl(o);
             tabs->SetParent(Form.get());
             // The five lines give the tab control five tabs. Source and copy both get them before
             // a property is changed or read, so the two start with the same set of tabs.
             tabs->Tabs()->SetText(QStringLiteral("A\nB\nC\nD\nE"));
             return tabs;
         }},
        {"filter control",
         [&](TComponent* o) -> TComponent* {
             auto* filter = new TvlFilterControl(o);
             filter->SetParent(Form.get());
             return filter;
         }},
        {"text item", [](TComponent* o) -> TComponent* { return new TvlEditRepositoryTextItem(o); }},
        {"button item", [](TComponent* o) -> TComponent* { return new TvlEditRepositoryButtonItem(o); }},
        {"calc item", [](TComponent* o) -> TComponent* { return new TvlEditRepositoryCalcItem(o); }},
        {"currency item", [](TComponent* o) -> TComponent* { return new TvlEditRepositoryCurrencyItem(o); }},
        {"spin item", [](TComponent* o) -> TComponent* { return new TvlEditRepositorySpinItem(o); }},
        {"blob item", [](TComponent* o) -> TComponent* { return new TvlEditRepositoryBlobItem(o); }},
        {"image item", [](TComponent* o) -> TComponent* { return new TvlEditRepositoryImageItem(o); }},
        {"table view", [](TComponent* o) -> TComponent* { return makeView(o); }},
        {"column", [](TComponent* o) -> TComponent* { return makeView(o)->CreateColumn(); }},
        {"level", [](TComponent* o) -> TComponent* { return TvlGridLevel::Create<TvlGridLevel>(o); }},
        {"style", [&](TComponent* o) { return repository->CreateStyleOwned(&TvlStyle::StyleClass, o); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TComponent* source = c.make(Form.get());
        // The copy comes from the same factory as the source and is otherwise untouched. Both get
        // the form as owner, and they are freed with it.
        TComponent* copy = c.make(Form.get());
        // A fresh vector for each case. The paths of the case before name properties of another
        // class, and the count below would no longer speak for this case alone.
        std::vector<String> paths;
        for (const std::string& d : roundTrip(source, copy, paths))
            ADD_FAILURE() << d;
        // Without this check a case would pass if no property had been changed, for then nothing
        // could differ. At least three changed paths are required.
        EXPECT_GT(paths.size(), 2u);
    }
}

// What the job list's form sets on its view options comes back, and the
// empty-view text is stored only while it differs from the resource text.
TEST_F(Published, TheJobListsViewOptionsComeBackFromItsStoredForm)
{
    TvlGridTableView* view = makeView(Form.get());
    // The view has had no text set yet, so this is the starting state that the last lines of the
    // test come back to.
    EXPECT_FALSE(written(view).contains(storedName(QStringLiteral("NoDataToDisplayInfoText"))));
    TvlGridTableOptionsView* options = view->OptionsView();
    options->SetCellEndEllipsis(true);
    // A single blank is a text like any other here. It differs from the resource text, so it has
    // to be stored, and it must come back as a blank and not be trimmed away.
    options->SetNoDataToDisplayInfoText(QStringLiteral(" "));
    options->SetColumnAutoWidth(true);
    options->SetGridLineColor(clSilver);
    options->SetGroupByBox(false);
    options->SetHeaderHeight(24);
    view->OptionsCustomize()->SetColumnHidingOnGrouping(false);
    view->OptionsCustomize()->SetColumnSorting(false);
    view->OptionsData()->SetCancelOnExit(false);
    view->OptionsData()->SetEditing(false);
    view->OptionsSelection()->SetCellSelect(false);
    view->OptionsSelection()->SetInvertSelect(false);

    TvlGridTableView* copy = makeView(Form.get());
    // The copy is a new view with its own grid, so the values expected below can only have come
    // out of the bytes.
    readInto(written(view), copy);
    EXPECT_FALSE(copy->OptionsCustomize()->ColumnHidingOnGrouping());
    EXPECT_FALSE(copy->OptionsCustomize()->ColumnSorting());
    // The one value here that the source never set. It shows that reading the neighbouring
    // customize options leaves alone an option the form does not mention.
    EXPECT_TRUE(copy->OptionsCustomize()->ColumnMoving());
    EXPECT_FALSE(copy->OptionsData()->CancelOnExit());
    EXPECT_FALSE(copy->OptionsData()->Editing());
    EXPECT_FALSE(copy->OptionsSelection()->CellSelect());
    EXPECT_FALSE(copy->OptionsSelection()->InvertSelect());
    EXPECT_TRUE(copy->OptionsView()->CellEndEllipsis());
    EXPECT_EQ(copy->OptionsView()->NoDataToDisplayInfoText(), QStringLiteral(" "));
    EXPECT_TRUE(copy->OptionsView()->ColumnAutoWidth());
    EXPECT_EQ(copy->OptionsView()->GridLineColor(), clSilver);
    EXPECT_FALSE(copy->OptionsView()->GroupByBox());
    EXPECT_EQ(copy->OptionsView()->HeaderHeight(), 24);

    // The text has been set explicitly, but to the same words as the resource. It is expected to
    // go unstored again, so the decision depends on comparing the texts and not on whether the
    // setter was ever called.
    options->SetNoDataToDisplayInfoText(LoadResString(svlGridNoDataInfoText));
    EXPECT_FALSE(written(view).contains(storedName(QStringLiteral("NoDataToDisplayInfoText"))));
}

// A fresh view stores none of its option values: every table's default is
// the value the view starts with. Only the navigator's ConfirmDelete,
// which views start with off, is always written.
TEST_F(Published, AFreshViewsStoredFormHoldsOnlyWhatHasNoDefault)
{
    TvlGridTableView* view = makeView(Form.get());
    std::vector<std::string> stored;
    // The walk calls itself for nested objects. A lambda cannot name itself, so it is held in a
    // std::function that it captures by reference. The path grows by one name and a dot per level,
    // which gives results such as "NavigatorButtons.ConfirmDelete".
    const std::function<void(const TObject*, const String&)> walk = [&](const TObject* AObject, const String& APath) {
        for (const TPropInfo* p : GetPropList(AObject, tkProperties)) {
            // Plain values end the descent. They count as stored if they can be written and their
            // own storing rule says so; a read-only property is passed over, since reading a form
            // could not set it.
            if (p->Kind != tkClass) {
                if (!p->ReadOnly() && IsStoredProp(AObject, p))
                    stored.push_back((APath + p->Name).toStdString());
                continue;
            }
            // An object property can have a function that decides whether it is stored. If it says
            // no, nothing inside the object would reach the form, so the walk does not look there.
            // No function means no condition.
            if (p->StoredFn && !p->StoredFn(AObject))
                continue;
            // Only the view's own parts are entered. A component behind a property is a reference
            // to something that is stored elsewhere, and a collection holds items instead of
            // options; a null object has nothing to walk.
            const TObject* object = GetObjectProp(AObject, p);
            if (object != nullptr && dynamic_cast<const TComponent*>(object) == nullptr &&
                dynamic_cast<const TCollection*>(object) == nullptr)
                walk(object, APath + p->Name + u'.');
        }
    };
    walk(view, String());
    // The whole list is compared, so a new option whose default in the table differs from the
    // view's starting value appears here with its path. Either the default or the starting value
    // then has to be brought into line.
    EXPECT_EQ(stored, std::vector<std::string>{"NavigatorButtons.ConfirmDelete"});
    // The walk above predicts what would be written, while these are the bytes really written. The
    // search asks for the object's name and mark followed at once by the end of its property list,
    // so a single property in between would make it fail.
    const QByteArray bytes = written(view);
    // Bitmaps without a picture are not written at all.
    EXPECT_TRUE(bytes.contains(storedName(QStringLiteral("BackgroundBitmaps")) + '\x05' + QByteArray(4, '\0')));
}

// A picture given to one of the view's background bitmaps comes back.
TEST_F(Published, ABackgroundBitmapComesBackFromTheStoredForm)
{
    TvlGridTableView* view = makeView(Form.get());
    // The bitmap lives only until the end of this statement, so the view's header bitmap must have
    // the picture by the time the setter returns.
    view->BackgroundBitmaps()->SetHeader(solid(4, 3, clRed).get());
    TvlGridTableView* copy = makeView(Form.get());
    readInto(written(view), copy);
    TvlGridTableBackgroundBitmaps* bitmaps = copy->BackgroundBitmaps();
    // An assertion, because the size and pixel checks below say nothing useful about a bitmap that
    // holds no picture.
    ASSERT_FALSE(bitmaps->Header()->Empty());
    EXPECT_EQ(bitmaps->Header()->Width(), 4);
    // The pixel at 1, 1 lies inside the 4 by 3 picture and off its top and left edges. Its colour
    // shows that the contents came back along with the size.
    EXPECT_EQ(bitmaps->Header()->Canvas()->Pixels(1, 1), clRed);
    EXPECT_FALSE(bitmaps->IsBitmapStored(3));
}

namespace older {

// A stored form built by hand, property by property.
QByteArray text(const char* AName, const char* AValue)
{
    // A name, the mark for text, and the value written the same way as a name. Identifiers go into
    // the form like this too, for instance "fpTop" for an enumeration value and "clRed" for a
    // colour.
    return storedName(String::fromLatin1(AName)) + '\x03' + storedName(String::fromLatin1(AValue));
}
// The value takes eight bytes whatever the property's type, so Booleans, counts and colours all go
// through here. The parameter must stay 64 bits wide, because the copy reads eight bytes from its
// address, in the machine's own byte order.
QByteArray ordinal(const char* AName, int64_t AValue)
{
    return storedName(String::fromLatin1(AName)) + '\x01' + QByteArray(reinterpret_cast<const char*>(&AValue), 8);
}
// A nested object is its name, its mark and its properties, closed by four zero bytes. The callers
// join the properties by plain concatenation, since nothing stands between them, and an empty
// AProperties gives an object without any.
QByteArray object(const char* AName, const QByteArray& AProperties)
{
    return storedName(String::fromLatin1(AName)) + '\x05' + AProperties + QByteArray(4, '\0');
}
// The head's length is given as 5, for the four letters and the byte after them. Two names follow,
// the first being the class name, and then come the properties with the same closing zero bytes
// that object() writes.
QByteArray form(const QByteArray& AProperties)
{
    return QByteArray("VLCS\x01", 5) + storedName(QStringLiteral("TvlGridTableView")) + storedName(String()) +
           AProperties + QByteArray(4, '\0');
}

}  // namespace older

// Older forms kept the new-item row's settings in the view options, and the
// filter box's and the column popup's in the filtering options: they are
// read into those objects and written back under their present names.
TEST_F(Published, SettingsOlderFormsKeptElsewhereReachTheirObjects)
{
    using namespace older;
    // The values differ from one another where they can, so one that ends up in the wrong object
    // is noticed. HeaderHeight stands last among the view options on purpose of the check: it is a
    // present name, and it is read correctly only if the old names before it were consumed in
    // full.
    const QByteArray stored =
        form(object("Filtering", ordinal("CustomizeDialog", 0) + text("Position", "fpTop") +
                                     text("Visible", "fvAlways") + ordinal("MRUItemsListDropDownCount", 4) +
                                     ordinal("ColumnPopupMaxDropDownItemCount", 7) + ordinal("DropDownWidth", 90)) +
             object("OptionsView", ordinal("NewItemRow", 1) + text("NewItemRowInfoText", "Add a job") +
                                       text("NewItemRowSeparatorColor", "clRed") +
                                       ordinal("NewItemRowSeparatorWidth", 1) + ordinal("HeaderHeight", 30)));
    TvlGridTableView* view = makeView(Form.get());
    readInto(stored, view);
    TvlGridNewItemRowOptions* row = view->NewItemRow();
    EXPECT_TRUE(row->Visible());
    EXPECT_EQ(row->InfoText(), QStringLiteral("Add a job"));
    EXPECT_EQ(row->SeparatorColor(), clRed);
    // The form holds a width of 1 and the object is expected to have 2, so this value is not taken
    // over as it stands, unlike the header height of 30 just below.
    EXPECT_EQ(row->SeparatorWidth(), 2);
    EXPECT_EQ(view->OptionsView()->HeaderHeight(), 30);
    TvlGridFilterBox* box = view->FilterBox();
    EXPECT_FALSE(box->CustomizeDialog());
    EXPECT_EQ(box->Position(), fpTop);
    EXPECT_EQ(box->Visible(), fvAlways);
    EXPECT_EQ(box->MRUItemsListDropDownCount(), 4);
    EXPECT_EQ(view->Filtering()->ColumnPopup()->MaxDropDownItemCount(), 7);
    EXPECT_EQ(view->Filtering()->ColumnPopup()->DropDownWidth(), 90);

    // From here on the form is the present writer's. Only names that no longer occur can be
    // searched for: NewItemRow and Position, for example, are still names in the present form, for
    // the object and for the filter box's property.
    const QByteArray bytes = written(view);
    for (const char* name : {"NewItemRowSeparatorColor", "NewItemRowInfoText", "ColumnPopupMaxDropDownItemCount"})
        EXPECT_FALSE(bytes.contains(storedName(String::fromLatin1(name)))) << name;
    // The second trip shows that the moved settings are not only accepted from an old form but
    // also kept under the names the view writes now. One value per object is looked at.
    TvlGridTableView* again = makeView(Form.get());
    readInto(bytes, again);
    EXPECT_TRUE(again->NewItemRow()->Visible());
    EXPECT_EQ(again->NewItemRow()->SeparatorColor(), clRed);
    EXPECT_EQ(again->FilterBox()->Visible(), fvAlways);
    EXPECT_EQ(again->Filtering()->ColumnPopup()->MaxDropDownItemCount(), 7);

    // A colour number is read too; an identifier that names no colour or
    // filter box place, and a name no form ever held, are refused.
    readInto(form(object("OptionsView", ordinal("NewItemRowSeparatorColor", 0x123456))), again);
    // The same view held clRed until now, so the number has replaced an earlier colour. It was
    // written as an ordinal, whereas the form above gave the colour as text, and both ways have to
    // lead to the same property.
    EXPECT_EQ(again->NewItemRow()->SeparatorColor(), TColor(0x123456));
    // The last case uses a name that was accepted above. NewItemRow in the view options was an
    // ordinal, so an object under that name must be refused: the kind of the value counts as well
    // as its name.
    const struct {
        QByteArray form;
        const char* error;
    } refused[] = {
        {form(object("OptionsView", text("NewItemRowSeparatorColor", "clNoSuch"))), "Invalid property value"},
        {form(object("Filtering", text("Position", "fpLeft"))), "Invalid property value"},
        {form(object("OptionsView", ordinal("NewItemRowHeight", 3))), "Property NewItemRowHeight does not exist"},
        {form(object("OptionsView", object("NewItemRow", QByteArray()))), "Property NewItemRow does not exist"},
    };
    for (const auto& r : refused) {
        // Each refused form gets a view of its own, because reading may have changed the view
        // before it stopped.
        TvlGridTableView* target = makeView(Form.get());
        try {
            readInto(r.form, target);
            // Reached only if the reading went through without an exception. The message then
            // names the error that should have come.
            ADD_FAILURE() << r.error;
        } catch (const EReadError& e) {
            // The message is compared in full. An exception of another type is not caught here and
            // fails the test by leaving it.
            EXPECT_EQ(e.Message(), String::fromLatin1(r.error));
        }
    }
}

// A stored form and a stored layout of the job list's view, as written
// before the view stored its filtering, date, filter box, special row,
// preview, bitmap and data controller settings.
const char* const formBefore =
    "VkxDUwEQAAAAVAB2AGwARwByAGkAZABUAGEAYgBsAGUAVgBpAGUAdwAJAAAAVABhAGIAbABlAFYAaQBlAHcAEAAAAE4AYQB2AGkAZwBhAHQAbwBy"
    "AEIAdQB0AHQAbwBuAHMABQ0AAABDAG8AbgBmAGkAcgBtAEQAZQBsAGUAdABlAAEBAAAAAAAAAAUAAABGAGkAcgBzAHQABQAAAAAJAAAAUAByAGkA"
    "bwByAFAAYQBnAGUABQAAAAAFAAAAUAByAGkAbwByAAUAAAAABAAAAE4AZQB4AHQABQAAAAAIAAAATgBlAHgAdABQAGEAZwBlAAUAAAAABAAAAEwA"
    "YQBzAHQABQAAAAAGAAAASQBuAHMAZQByAHQABQAAAAAGAAAAQQBwAHAAZQBuAGQABQAAAAAGAAAARABlAGwAZQB0AGUABQAAAAAEAAAARQBkAGkA"
    "dAAFAAAAAAQAAABQAG8AcwB0AAUAAAAABgAAAEMAYQBuAGMAZQBsAAUAAAAABwAAAFIAZQBmAHIAZQBzAGgABQAAAAAMAAAAUwBhAHYAZQBCAG8A"
    "bwBrAG0AYQByAGsABQAAAAAMAAAARwBvAHQAbwBCAG8AbwBrAG0AYQByAGsABQAAAAAGAAAARgBpAGwAdABlAHIABQAAAAAAAAAADwAAAE8AcAB0"
    "AGkAbwBuAHMAQgBlAGgAYQB2AGkAbwByAAUJAAAASQBuAGMAUwBlAGEAcgBjAGgAAQEAAAAAAAAAAAAAABAAAABPAHAAdABpAG8AbgBzAEMAdQBz"
    "AHQAbwBtAGkAegBlAAUPAAAAQwBvAGwAdQBtAG4ARgBpAGwAdABlAHIAaQBuAGcAAQAAAAAAAAAADAAAAEMAbwBsAHUAbQBuAE0AbwB2AGkAbgBn"
    "AAEAAAAAAAAAAAAAAAALAAAATwBwAHQAaQBvAG4AcwBEAGEAdABhAAUIAAAARABlAGwAZQB0AGkAbgBnAAEAAAAAAAAAAAkAAABJAG4AcwBlAHIA"
    "dABpAG4AZwABAAAAAAAAAAAAAAAAEAAAAE8AcAB0AGkAbwBuAHMAUwBlAGwAZQBjAHQAaQBvAG4ABQoAAABDAGUAbABsAFMAZQBsAGUAYwB0AAEA"
    "AAAAAAAAAA0AAABIAGkAZABlAFMAZQBsAGUAYwB0AGkAbwBuAAEBAAAAAAAAAAAAAAALAAAATwBwAHQAaQBvAG4AcwBWAGkAZQB3AAUPAAAAQwBl"
    "AGwAbABFAG4AZABFAGwAbABpAHAAcwBpAHMAAQEAAAAAAAAAFwAAAE4AbwBEAGEAdABhAFQAbwBEAGkAcwBwAGwAYQB5AEkAbgBmAG8AVABlAHgA"
    "dAADAQAAACAADwAAAEMAbwBsAHUAbQBuAEEAdQB0AG8AVwBpAGQAdABoAAEBAAAAAAAAAA0AAABEAGEAdABhAFIAbwB3AEgAZQBpAGcAaAB0AAEY"
    "AAAAAAAAAA0AAABHAHIAaQBkAEwAaQBuAGUAQwBvAGwAbwByAAHAwMAAAAAAAAoAAABHAHIAbwB1AHAAQgB5AEIAbwB4AAEAAAAAAAAAAAwAAABI"
    "AGUAYQBkAGUAcgBIAGUAaQBnAGgAdAABGAAAAAAAAAAAAAAABgAAAFMAdAB5AGwAZQBzAAUAAAAAAAAAAA==";
// Like the form above, this is base64 text in pieces that the compiler joins. Neither may be
// produced anew with the present writer, for the test would then only show that the present format
// can read itself. The layout is read through RestoreFromStream and not through the component
// stream.
const char* const layoutBefore =
    "VkxHTAEJAAAAVABhAGIAbABlAFYAaQBlAHcAEAAAAFQAdgBsAEcAcgBpAGQAVABhAGIAbABlAFYAaQBlAHcABwAAAAYAAABGAG8AbwB0AGUAcgAI"
    "CgAAAEcAcgBvAHUAcABCAHkAQgBvAHgACAwAAABHAHIAbwB1AHAARgBvAG8AdABlAHIAcwACAAoAAABOAGUAdwBJAHQAZQBtAFIAbwB3AAgHAAAA"
    "VgBlAHIAcwBpAG8AbgACAQwAAABGAGkAbAB0AGUAcgBBAGMAdABpAHYAZQAIBgAAAEYAaQBsAHQAZQByABIWAAAASABlAHgAOgBGAEUARgBGAEYA"
    "RgBGAEYAMAAwADAAMAAwADAAMAAwADAAMAACAAAACgAAAEMAbwBsAHUAbQBuAEYAaQBsAGUADQAAAFQAdgBsAEcAcgBpAGQAQwBvAGwAdQBtAG4A"
    "CAAAAAoAAABHAHIAbwB1AHAASQBuAGQAZQB4AAL/BQAAAFcAaQBkAHQAaAADlgANAAAAQQBsAGkAZwBuAG0AZQBuAHQASABvAHIAegACAAUAAABJ"
    "AG4AZABlAHgAAgAHAAAAVgBpAHMAaQBiAGwAZQAJCQAAAFMAbwByAHQATwByAGQAZQByAAIACQAAAFMAbwByAHQASQBuAGQAZQB4AAL/GAAAAFcA"
    "YQBzAFYAaQBzAGkAYgBsAGUAQgBlAGYAbwByAGUARwByAG8AdQBwAGkAbgBnAAgAAAAACgAAAEMAbwBsAHUAbQBuAFMAaQB6AGUADQAAAFQAdgBs"
    "AEcAcgBpAGQAQwBvAGwAdQBtAG4ACAAAAAoAAABHAHIAbwB1AHAASQBuAGQAZQB4AAL/BQAAAFcAaQBkAHQAaAACQA0AAABBAGwAaQBnAG4AbQBl"
    "AG4AdABIAG8AcgB6AAIABQAAAEkAbgBkAGUAeAACAQcAAABWAGkAcwBpAGIAbABlAAgJAAAAUwBvAHIAdABPAHIAZABlAHIAAgIJAAAAUwBvAHIA"
    "dABJAG4AZABlAHgAAgAYAAAAVwBhAHMAVgBpAHMAaQBiAGwAZQBCAGUAZgBvAHIAZQBHAHIAbwB1AHAAaQBuAGcACAAAAAA=";

// The form is read first and the layout afterwards, into the same view. The form brings the
// options, the layout the columns' widths, order of sorting and visibility.
TEST_F(Published, AFormAndALayoutStoredBeforeStillRead)
{
    TvlGridTableView* view = makeView(Form.get());
    // The view and its columns get their names before anything is read. The columns are created in
    // this order because the checks at the end reach them by index, the file column as 0 and the
    // size column as 1.
    view->SetName(QStringLiteral("TableView"));
    for (const char* name : {"ColumnFile", "ColumnSize"})
        view->CreateColumn()->SetName(String::fromLatin1(name));
    // The string constant is decoded to the bytes that readInto expects. The same helper reads the
    // forms written today, so no separate path for old forms is being tested.
    readInto(QByteArray::fromBase64(formBefore), view);
    EXPECT_TRUE(view->NavigatorButtons()->ConfirmDelete());
    EXPECT_TRUE(view->OptionsBehavior()->IncSearch());
    EXPECT_FALSE(view->OptionsCustomize()->ColumnFiltering());
    EXPECT_FALSE(view->OptionsCustomize()->ColumnMoving());
    EXPECT_FALSE(view->OptionsData()->Deleting());
    EXPECT_FALSE(view->OptionsData()->Inserting());
    EXPECT_FALSE(view->OptionsSelection()->CellSelect());
    EXPECT_TRUE(view->OptionsSelection()->HideSelection());
    TvlGridTableOptionsView* options = view->OptionsView();
    EXPECT_TRUE(options->CellEndEllipsis());
    EXPECT_EQ(options->NoDataToDisplayInfoText(), QStringLiteral(" "));
    EXPECT_TRUE(options->ColumnAutoWidth());
    EXPECT_EQ(options->DataRowHeight(), 24);
    EXPECT_EQ(options->GridLineColor(), clSilver);
    EXPECT_FALSE(options->GroupByBox());
    EXPECT_EQ(options->HeaderHeight(), 24);
    // What the form did not hold yet keeps its defaults.
    EXPECT_TRUE(view->FilterBox()->CustomizeDialog());
    // The form says nothing about these objects, so the figures here are the defaults of a new
    // view. Changing such a default also changes what an old form means, and this is where it
    // shows.
    EXPECT_EQ(view->Filtering()->MRUItemsListCount(), 10);
    EXPECT_EQ(view->DateTimeHandling()->Grouping(), dtgByDateAndTime);
    EXPECT_FALSE(view->NewItemRow()->Visible());
    EXPECT_EQ(view->Preview()->MaxLineCount(), 3);
    // The set is compared as a whole: an option that a new view has in addition fails here just as
    // a missing one does.
    EXPECT_EQ(view->DataController()->Options(),
              (TvlDataControllerOptions{dcoAssignGroupingValues, dcoAssignMasterDetailKeys, dcoSaveExpanding}));

    TMemoryStream layout;
    const QByteArray bytes = QByteArray::fromBase64(layoutBefore);
    layout.WriteBuffer(bytes.constData(), bytes.size());
    // Writing leaves the position at the end of the stream. Without going back to the start, the
    // restore would find nothing left to read.
    layout.SetPosition(0);
    view->RestoreFromStream(&layout);
    // One width, one sort order and one visibility are enough to show that both columns were
    // reached, the first by its width and the second by the other two.
    EXPECT_EQ(view->Columns(0)->Width(), 150);
    EXPECT_EQ(view->Columns(1)->SortOrder(), soDescending);
    EXPECT_FALSE(view->Columns(1)->Visible());
}

TEST_F(Published, AnImageListKeepsItsSizeAndItsImages)
{
    auto* source = new TvlImageList(Form.get());
    // The size is set before the images are added, and both bitmaps are made to fit it exactly at
    // 12 by 10. A change to one of these numbers has to be made in all places, including the
    // checks below.
    source->SetWidth(12);
    source->SetHeight(10);
    source->SetBkColor(clYellow);
    source->SetBlendColor(clLime);
    source->SetDrawingStyle(dsTransparent);
    source->SetImageType(itMask);
    source->SetShareImages(true);
    // The null pointer means that no mask is given. The two images have different colours, so they
    // cannot be mistaken for one another after reading.
    source->Add(solid(12, 10, clRed).get(), nullptr);
    source->Add(solid(12, 10, clBlue).get(), nullptr);
    auto* copy = new TvlImageList(Form.get());
    readInto(written(source), copy);
    EXPECT_EQ(copy->Width(), 12);
    EXPECT_EQ(copy->Height(), 10);
    EXPECT_EQ(copy->BkColor(), clYellow);
    EXPECT_EQ(copy->BlendColor(), clLime);
    EXPECT_EQ(copy->DrawingStyle(), dsTransparent);
    EXPECT_EQ(copy->ImageType(), itMask);
    EXPECT_TRUE(copy->ShareImages());
    // Has to hold before the second image is fetched by its index on the next line.
    ASSERT_EQ(copy->Count(), 2);
    // The second image is compared because it depends on more than the first does: it is right
    // only if the images were kept apart and in order.
    EXPECT_EQ(copy->ImageAt(1), source->ImageAt(1));
}

TEST_F(Published, StyleValuesAreStoredOnlyWhileAssigned)
{
    TvlStyleRepository* repository = new TvlStyleRepository(Form.get());
    auto* source = static_cast<TvlStyle*>(repository->CreateStyle());
    // Nothing has been assigned to the new style, so its Color must be absent. The same question
    // is asked again below, once other values have been set.
    EXPECT_FALSE(written(source).contains(storedName(QStringLiteral("Color"))));
    source->SetTextColor(clRed);
    TFont font;
    font.SetName(QStringLiteral("DejaVu Sans"));
    // A negative height is used, so the round trip also has to keep the sign.
    font.SetHeight(-17);
    source->SetFont(&font);
    const QByteArray bytes = written(source);
    // The bytes do hold TextColor at this point. The search is for the name in its stored spelling
    // and not for its bare letters, so TextColor does not count as a find for Color.
    EXPECT_FALSE(bytes.contains(storedName(QStringLiteral("Color"))));
    EXPECT_FALSE(bytes.contains(storedName(QStringLiteral("Bitmap"))));

    auto* copy = static_cast<TvlStyle*>(repository->CreateStyle());
    readInto(bytes, copy);
    // The set must be exactly these two. Reading a form must not mark further values as assigned,
    // or the copy would write them the next time it is stored.
    EXPECT_EQ(copy->AssignedValues(), (TvlStyleValues{svFont, svTextColor}));
    EXPECT_EQ(copy->TextColor(), clRed);
    // A value nobody assigned reads as clDefault, and the copy has to report it the same way as an
    // untouched style.
    EXPECT_EQ(copy->Color(), clDefault);
    EXPECT_EQ(copy->Font()->Height(), -17);
}

// Each reference names a component of the form that holds the control; read
// into a control of another form, it finds that form's namesake.
TEST_F(Published, ReferencesToOtherComponentsAreStoredByNameAndFoundInTheReadingForm)
{
    // The reading form is a local of the test. It is destroyed with its components when the test
    // body ends, which is before the fixture finalizes the units they use.
    TForm other(nullptr);
    // Builds the same page control with the same sheet names on whichever form it is given. Equal
    // names on both sides are the point, since a stored reference is looked up by name in the
    // reading form. The owner also serves as the parent, so it must be a window control.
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
    // The copy has to start on another page than the source. Only then does finding page 1 active
    // after the reading prove anything.
    ASSERT_EQ(readPc->ActivePage(), readPc->Pages(0));
    readInto(written(pc), readPc);
    // The comparison is with the reading control's own page. A pointer to the first form's Sheet1
    // would have the right name and still be wrong.
    EXPECT_EQ(readPc->ActivePage(), readPc->Pages(1));
    EXPECT_EQ(readPc->TabIndex(), 1);

    // The navigator's images, the views' style slots and the column's
    // repository item.
    const auto holders = [](TComponent* AOwner) {
        (new TImageList(AOwner))->SetName(QStringLiteral("NavigatorGlyphs"));
        auto* repository = new TvlStyleRepository(AOwner);
        // The style is owned by the form and not by the repository, and so is the sheet below.
        // FindComponent on a form looks among the components that form owns, and the test fetches
        // both that way.
        repository->CreateStyleOwned(&TvlStyle::StyleClass, AOwner)->SetName(QStringLiteral("HeaderStyle"));
        TvlCustomStyleSheet* sheet =
            repository->CreateSheetOwned([](TComponent* o) -> TvlCustomStyleSheet* {
                return new TvlGridTableViewStyleSheet(o);
            }, AOwner);
        sheet->SetName(QStringLiteral("Sheet"));
        (new TvlEditRepositoryMemoItem(AOwner))->SetName(QStringLiteral("MemoItem"));
        TvlGridTableView* view = makeView(AOwner);
        view->CreateColumn()->SetName(QStringLiteral("FileColumn"));
        return view;
    };
    TvlGridTableView* view = holders(Form.get());
    // The references are set to the first form's components, which are fetched by name because the
    // builder above returns only the view.
    view->NavigatorButtons()->SetImages(static_cast<TImageList*>(Form->FindComponent(QStringLiteral("NavigatorGlyphs"))));
    auto* header = static_cast<TvlCustomStyle*>(Form->FindComponent(QStringLiteral("HeaderStyle")));
    auto* sheet = static_cast<TvlGridTableViewStyleSheet*>(Form->FindComponent(QStringLiteral("Sheet")));
    view->Styles()->SetHeader(header);
    // A slot the sheet fills is the sheet's: the view writes the sheet, not
    // the slot.
    sheet->Styles()->SetIndicator(header);
    view->Styles()->SetStyleSheet(sheet);
    // First it has to be certain that the view does see the style through the sheet. Otherwise the
    // missing name in the stored form would only mean that there was nothing to store.
    ASSERT_EQ(view->Styles()->Indicator(), header);
    EXPECT_FALSE(written(view).contains(storedName(QStringLiteral("Indicator"))));
    TvlGridColumn* column = view->Columns(0);
    column->SetRepositoryItem(static_cast<TvlEditRepositoryItem*>(Form->FindComponent(QStringLiteral("MemoItem"))));
    // A reference from the view to one of its own columns. It too goes by name, so the reading
    // view has to have a column called FileColumn before it is read.
    view->Preview()->SetColumn(column);

    // Everything the stored form refers to is created on the second form first. The names can then
    // be found while the view is being read.
    TvlGridTableView* readView = holders(&other);
    readInto(written(view), readView);
    EXPECT_EQ(readView->NavigatorButtons()->Images(), other.FindComponent(QStringLiteral("NavigatorGlyphs")));
    EXPECT_EQ(readView->Styles()->Header(), other.FindComponent(QStringLiteral("HeaderStyle")));
    EXPECT_EQ(readView->Styles()->StyleSheet(), other.FindComponent(QStringLiteral("Sheet")));
    EXPECT_EQ(readView->Preview()->Column(), readView->Columns(0));
    TvlGridColumn* readColumn = readView->Columns(0);
    // The repository item is a property of the column, which is a component with a stored form of
    // its own, so the column makes a separate trip.
    readInto(written(column), readColumn);
    EXPECT_EQ(readColumn->RepositoryItem(), other.FindComponent(QStringLiteral("MemoItem")));
}

}  // namespace
