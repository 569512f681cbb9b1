// ControlTables.cpp - the published properties of the controls, for the
// storage code that reads and writes them by name (form and property storage).
#include "platform/controls/ComCtrls.h"
#include "platform/controls/Forms.h"
#include "platform/controls/Menus.h"
#include "platform/controls/RadioGroup.h"
#include "platform/controls/StdCtrls.h"
#include "platform/graphics/Graphics.h"
#include "platform/graphics/ImgList.h"
#include "platform/rtl/TypInfo.h"

namespace {
// The array holds bare strings with no values beside them, so a name can be matched to its value
// by position alone. Keep the order of the enumeration's own declaration here and in the arrays
// below. The strings are also what a stored form holds, so a changed spelling no longer matches
// forms saved earlier.
constexpr const char* windowStateNames[] = {"wsNormal", "wsMinimized", "wsMaximized"};
constexpr TEnumInfo windowStateInfo{"TWindowState", windowStateNames};
constexpr const char* positionNames[] = {"poDesigned", "poDefault", "poDefaultPosOnly", "poDefaultSizeOnly",
                                         "poScreenCenter", "poDesktopCenter", "poMainFormCenter",
                                         "poOwnerFormCenter"};
constexpr TEnumInfo positionInfo{"TPosition", positionNames};
constexpr const char* checkStateNames[] = {"cbUnchecked", "cbChecked", "cbGrayed"};
constexpr TEnumInfo checkStateInfo{"TCheckBoxState", checkStateNames};
constexpr const char* alignmentNames[] = {"taLeftJustify", "taRightJustify", "taCenter"};
constexpr TEnumInfo alignmentInfo{"TAlignment", alignmentNames};
constexpr const char* borderStyleNames[] = {"bsNone", "bsSingle"};
constexpr TEnumInfo borderStyleInfo{"TBorderStyle", borderStyleNames};
constexpr const char* tabPositionNames[] = {"tpTop", "tpBottom", "tpLeft", "tpRight"};
constexpr TEnumInfo tabPositionInfo{"TTabPosition", tabPositionNames};
constexpr const char* tabStyleNames[] = {"tsTabs", "tsButtons", "tsFlatButtons"};
constexpr TEnumInfo tabStyleInfo{"TTabStyle", tabStyleNames};

// What tab and page controls publish alike.
template <class C>
TClassInfoBuilder<C>& tabControlProperties(TClassInfoBuilder<C>& Builder)
{
    // Works for a class C that has a getter and a setter for Images, Style, TabHeight, TabPosition
    // and TabWidth under exactly these names. It adds to the builder it was handed and returns
    // that same builder, so the caller can finish with Build().
    return Builder.Object("Images", &C::Images, &C::SetImages)
        .Enum("Style", tabStyleInfo, &C::Style, &C::SetStyle, TTabStyle::tsTabs)
        .Int("TabHeight", &C::TabHeight, &C::SetTabHeight, 0)
        .Enum("TabPosition", tabPositionInfo, &C::TabPosition, &C::SetTabPosition, TTabPosition::tpTop)
        .Int("TabWidth", &C::TabWidth, &C::SetTabWidth, 0);
}

// Setter behind the published string lists. It copies the lines into the list the control already
// has and leaves that list object in place, so pointers to it stay good and the caller keeps its
// own Source. Dest must not be null.
void assignStrings(TStrings* Dest, TStrings* Source)
{
    // Writing a null list means an empty one.
    if (Source == nullptr)
        Dest->Clear();
    else
        Dest->Assign(Source);
}
}  // namespace

// Reaches the table from an object. StaticClassInfo gives the same table without one, which the
// derived classes need to name their parent's table.
const TClassInfo* TControl::ClassInfo() const { return &StaticClassInfo(); }
const TClassInfo& TControl::StaticClassInfo()
{
    using C = TControl;
    // Built on the first call and kept for the life of the program, so its address can be handed
    // out. Passing the parent's table as an argument builds the parent first, whatever order the
    // source files are initialised in. Stored(false) speaks of the property just before it.
    // Writing Color or Font by name also ends the control's following of its parent, because
    // SetColor and a reported font change clear FParentColor and FParentFont.
    static const TClassInfo info = TClassInfoBuilder<C>("TControl", &TComponent::StaticClassInfo())
        .Int("Left", &C::Left, &C::SetLeft)
        .Int("Top", &C::Top, &C::SetTop)
        .Int("Width", &C::Width, &C::SetWidth)
        .Int("Height", &C::Height, &C::SetHeight)
        .Bool("Visible", &C::Visible, &C::SetVisible, true)
        .Bool("Enabled", &C::Enabled, &C::SetEnabled, true)
        .Str("Hint", &C::Hint, &C::SetHint)
        .Bool("ShowHint", &C::ShowHint, &C::SetShowHint, false)
        // Read by name by code that handles controls of any class (the
        // skinners); forms store them through their own tables.
        .Int("Color", [](const C& c) { return int(c.Color()); }, [](C& c, int v) { c.SetColor(TColor(v)); })
        .Stored(false)
        .Object("Font", &C::Font, [](C& c, TFont* v) { c.SetFont(v); })
        .Stored(false)
        .Build();
    return info;
}

const TClassInfo* TEdit::ClassInfo() const { return &StaticClassInfo(); }
const TClassInfo& TEdit::StaticClassInfo()
{
    using C = TEdit;
    // The control keeps its border as a yes or no, while the property is an enumeration. Reading
    // therefore gives bsSingle or bsNone and nothing else, and writing a style other than bsNone
    // turns the border on.
    static const TClassInfo info = TClassInfoBuilder<C>("TEdit", &TControl::StaticClassInfo())
        .Str("Text", &C::Text, &C::SetText)
        .Bool("ReadOnly", &C::ReadOnly, &C::SetReadOnly, false)
        .Int("MaxLength", &C::MaxLength, &C::SetMaxLength, 0)
        .Enum("BorderStyle", borderStyleInfo, [](const C& c) { return c.HasBorder() ? bsSingle : bsNone; },
              [](C& c, TFormBorderStyle v) { c.SetHasBorder(v != bsNone); }, bsSingle)
        .Build();
    return info;
}

const TClassInfo* TCheckBox::ClassInfo() const { return &StaticClassInfo(); }
const TClassInfo& TCheckBox::StaticClassInfo()
{
    using C = TCheckBox;
    // Checked and State are two views of one setting. With State left out of storage, a form holds
    // a single entry for it and the two cannot contradict each other when it is read back.
    static const TClassInfo info = TClassInfoBuilder<C>("TCheckBox", &TControl::StaticClassInfo())
        .Str("Caption", &C::Caption, &C::SetCaption)
        .Bool("Checked", &C::Checked, &C::SetChecked, false)
        .Enum("State", checkStateInfo, &C::State, &C::SetState, cbUnchecked)
        .Stored(false)  // Checked says it
        .Enum("Alignment", alignmentInfo, &C::Alignment, &C::SetAlignment, taRightJustify)
        .Build();
    return info;
}

const TClassInfo* TRadioButton::ClassInfo() const { return &StaticClassInfo(); }
const TClassInfo& TRadioButton::StaticClassInfo()
{
    using C = TRadioButton;
    static const TClassInfo info = TClassInfoBuilder<C>("TRadioButton", &TControl::StaticClassInfo())
        .Str("Caption", &C::Caption, &C::SetCaption)
        .Bool("Checked", &C::Checked, &C::SetChecked, false)
        .Enum("Alignment", alignmentInfo, &C::Alignment, &C::SetAlignment, taRightJustify)
        .Build();
    return info;
}

const TClassInfo* TButton::ClassInfo() const { return &StaticClassInfo(); }
const TClassInfo& TButton::StaticClassInfo()
{
    using C = TButton;
    // ModalResult is published as a plain number, not as a named value, so a stored form holds the
    // integer itself.
    static const TClassInfo info = TClassInfoBuilder<C>("TButton", &TControl::StaticClassInfo())
        .Str("Caption", &C::Caption, &C::SetCaption)
        .Bool("Default", &C::Default, &C::SetDefault, false)
        .Bool("Cancel", &C::Cancel, &C::SetCancel, false)
        .Int("ModalResult", &C::ModalResult, &C::SetModalResult, mrNone)
        .Build();
    return info;
}

const TClassInfo* TComboBox::ClassInfo() const { return &StaticClassInfo(); }
const TClassInfo& TComboBox::StaticClassInfo()
{
    using C = TComboBox;
    // Items goes through assignStrings, so a write fills the combo box's own list. Items stands
    // ahead of ItemIndex: code that writes properties in table order then has the lines in place
    // before it picks one of them. Keep that order when adding properties.
    static const TClassInfo info = TClassInfoBuilder<C>("TComboBox", &TControl::StaticClassInfo())
        .Object("Items", &C::Items, [](C& c, TStrings* v) { assignStrings(c.Items(), v); })
        .Int("ItemIndex", &C::ItemIndex, &C::SetItemIndex, -1)
        .Str("Text", &C::Text, &C::SetText)
        .Build();
    return info;
}

const TClassInfo* TRadioGroup::ClassInfo() const { return &StaticClassInfo(); }
const TClassInfo& TRadioGroup::StaticClassInfo()
{
    using C = TRadioGroup;
    // As in the combo box, the lines come ahead of the index that points into them.
    static const TClassInfo info = TClassInfoBuilder<C>("TRadioGroup", &TControl::StaticClassInfo())
        .Str("Caption", &C::Caption, &C::SetCaption)
        .Object("Items", &C::Items, [](C& c, TStrings* v) { assignStrings(c.Items(), v); })
        .Int("ItemIndex", &C::ItemIndex, &C::SetItemIndex, -1)
        .Int("Columns", &C::Columns, &C::SetColumns, 1)
        .Build();
    return info;
}

const TClassInfo* TCustomForm::ClassInfo() const { return &StaticClassInfo(); }
const TClassInfo& TCustomForm::StaticClassInfo()
{
    using C = TCustomForm;
    // The parent named here is TControl's table, as for the other windowed controls of this file.
    // A property meant for windowed controls in general has no table of its own between the two.
    static const TClassInfo info = TClassInfoBuilder<C>("TCustomForm", &TControl::StaticClassInfo())
        .Str("Caption", &C::Caption, &C::SetCaption)
        .Enum("Position", positionInfo, &C::Position, &C::SetPosition, poDesigned)
        .Enum("WindowState", windowStateInfo, &C::WindowState, &C::SetWindowState, wsNormal)
        .Build();
    return info;
}

const TClassInfo* TMenuItem::ClassInfo() const { return &StaticClassInfo(); }
const TClassInfo& TMenuItem::StaticClassInfo()
{
    using C = TMenuItem;
    // A menu item is a component and no control, so its table hangs under TComponent's. That is
    // why Enabled and Visible are listed again here, and why there is no Left, Width, Color or
    // Font to be found by name.
    static const TClassInfo info = TClassInfoBuilder<C>("TMenuItem", &TComponent::StaticClassInfo())
        .Str("Caption", &C::Caption, &C::SetCaption)
        .Bool("Checked", &C::Checked, &C::SetChecked, false)
        .Bool("Enabled", &C::Enabled, &C::SetEnabled, true)
        .Bool("Visible", &C::Visible, &C::SetVisible, true)
        .Build();
    return info;
}

const TClassInfo* TTabSheet::ClassInfo() const { return &StaticClassInfo(); }
const TClassInfo& TTabSheet::StaticClassInfo()
{
    using C = TTabSheet;
    // PageIndex can be read and written by name, and writing it moves the page, but a form does
    // not store it.
    static const TClassInfo info = TClassInfoBuilder<C>("TTabSheet", &TControl::StaticClassInfo())
        .Str("Caption", &C::Caption, &C::SetCaption)
        .Int("PageIndex", &C::PageIndex, &C::SetPageIndex)
        .Stored(false)  // the order of the pages says it
        .Bool("TabVisible", &C::TabVisible, &C::SetTabVisible, true)
        .Build();
    return info;
}

const TClassInfo* TPageControl::ClassInfo() const { return &StaticClassInfo(); }
const TClassInfo& TPageControl::StaticClassInfo()
{
    using C = TPageControl;
    // The shared helper takes a builder by reference, so the chain is split over a named builder.
    // The lambda runs once, on the first call, and the builder is gone when the finished table is
    // returned. The page control's own property goes in ahead of the shared ones.
    static const TClassInfo info = [] {
        TClassInfoBuilder<C> builder("TPageControl", &TControl::StaticClassInfo());
        builder.Int("ActivePageIndex", &C::ActivePageIndex, &C::SetActivePageIndex, -1);
        return tabControlProperties(builder).Build();
    }();
    return info;
}

const TClassInfo* TTabControl::ClassInfo() const { return &StaticClassInfo(); }
const TClassInfo& TTabControl::StaticClassInfo()
{
    using C = TTabControl;
    // Built as for the page control. The tabs here are plain strings, so Tabs is published as a
    // list and copied by assignStrings, where a page control has page objects instead.
    static const TClassInfo info = [] {
        TClassInfoBuilder<C> builder("TTabControl", &TControl::StaticClassInfo());
        builder.Int("TabIndex", &C::TabIndex, &C::SetTabIndex, -1)
            .Object("Tabs", &C::Tabs, [](C& c, TStrings* v) { assignStrings(c.Tabs(), v); });
        return tabControlProperties(builder).Build();
    }();
    return info;
}
