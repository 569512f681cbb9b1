// Tests of the container unit: how a style resolves its values, the style
// controller (chains, cycles, pixels per inch, streaming), the painted
// border and shadow, the container's focus, keys, colour and context menu
// rules on an offscreen form, and the container routines.
#include <QAbstractScrollArea>
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QWidget>
#include <cstdio>
#include <gtest/gtest.h>

#include "ControlFixtures.h"
#include "SentinelSurface.h"
#include "ThemedLibrary.h"
#include "platform/controls/Menus.h"
#include "platform/controls/StdCtrls.h"
#include "platform/rtl/Filer.h"
#include "platform/rtl/Stream.h"
#include "platform/rtl/Types.h"
#include "ui/foundation/vlContainer.h"
#include "ui/foundation/vxOffice11.h"

namespace {

// The alpha byte is forced to 0xFF so that the result compares equal with pixels read back from an
// image, which the tests mask the same way.
QRgb rgbOf(TColor c) { return ColorToQColor(c).rgb() | 0xFF000000; }

// Opens the protected parts the tests drive directly.
class TTestContainer : public TvlContainer {
public:
    using TvlContainer::TvlContainer;
    using TvlContainer::KeyDown;
    using TvlContainer::GetWindowRegion;
    using TvlContainer::GetShadowBounds;
    using TvlContainer::CalculateViewInfo;
    using TvlContainer::GetBackgroundColor;
    // Answer of DefaultParentColor below. A test flips it to see whether a disabled style keeps
    // its face colour or takes the colour of the normal style.
    bool DefaultParent = false;

protected:
    bool DefaultParentColor() const override { return DefaultParent; }
};

// A style controller that publishes its styles, as the editors' one does.
class TTestStyleController : public TvlStyleController {
public:
    using TvlStyleController::TvlStyleController;
    String ClassName() const override { return String::fromLatin1("TTestStyleController"); }
    // Publishes the styles by state on top of the properties of the base controller, so that
    // streaming a controller reaches the styles nested in it. The info is a function static: it is
    // built on the first call and the returned pointer stays valid afterwards.
    const TClassInfo* ClassInfo() const override
    {
        using C = TTestStyleController;
        static const TClassInfo info =
            TClassInfoBuilder<C>("TTestStyleController", &TvlStyleController::StaticClassInfo())
                .Object("Style", [](const C& S) { return S.GetStyle(csNormal); })
                .Object("StyleFocused", [](const C& S) { return S.GetStyle(csActive); })
                .Object("StyleDisabled", [](const C& S) { return S.GetStyle(csDisabled); })
                .Object("StyleHot", [](const C& S) { return S.GetStyle(csHotTrack); })
                .Build();
        return &info;
    }
};

// Puts one container on the form of the base fixture. The size of 120 by 24 matters: the client
// rectangle and window regions expected further down are worked out from it.
struct Container : TControlUnitFixture {
    Container()
    {
        Box = new TTestContainer(Form.get());
        Box->SetParent(Form.get());
        Box->SetBounds(10, 10, 120, 24);
    }
    // Counts notifications and ignores the sender. It counts only from the moment a test installs
    // it with SetChangeHandler, so earlier setup does not show in Changes.
    void changed(TObject*) { ++Changes; }
    TTestContainer* Box;
    int Changes = 0;
};

// ------------------------------------------------------------ style values

TEST_F(Container, StyleValuesResolveThroughStateParentControllerAndDefaults)
{
    TvlContainerStyle* normal = Box->GetStyle();
    TvlContainerStyle* focused = Box->GetStyleFocused();
    TvlContainerStyle* disabled = Box->GetStyleDisabled();
    TvlContainerStyle* hot = Box->GetStyleHot();

    // The base style's border follows the look's kind.
    const std::pair<TvlLookAndFeelKind, TvlContainerBorderStyle> kinds[] = {
        {lfFlat, cbsFlat}, {lfStandard, cbs3D}, {lfUltraFlat, cbsUltraFlat}, {lfOffice11, cbsOffice11}};
    for (const auto& [kind, border] : kinds) {
        // Only the look of the normal style is changed. The disabled style has no border of its
        // own at this point and has to arrive at the same one.
        normal->LookAndFeel()->SetKind(kind);
        EXPECT_EQ(normal->BorderStyle(), border) << kind;
        EXPECT_EQ(disabled->BorderStyle(), border) << kind;
    }

    // A disabled style of its own paints with shadow text and border on a
    // face-coloured background.
    EXPECT_EQ(disabled->GetTextColor(), clBtnShadow);
    EXPECT_EQ(disabled->BorderColor(), clBtnShadow);
    EXPECT_EQ(disabled->GetColor(), clBtnFace);
    EXPECT_EQ(focused->GetColor(), clWindow);
    EXPECT_EQ(hot->BorderColor(), clWindowFrame);
    // With the parent colour as default, the disabled style gives up clBtnFace and resolves to the
    // colour of the normal style. The flag is put back so that the checks after it run with the
    // usual rule.
    Box->DefaultParent = true;
    EXPECT_EQ(disabled->GetColor(), normal->GetColor());
    Box->DefaultParent = false;

    // With hot tracking a single border thickens when focused or hot;
    // without it the focused style keeps the normal border.
    normal->SetBorderStyle(cbsSingle);
    // The derived border depends on the normal one: single becomes thick for the focused and hot
    // styles, and none becomes flat for the focused style. The disabled style takes part in
    // neither and stays single.
    EXPECT_EQ(focused->BorderStyle(), cbsThick);
    EXPECT_EQ(hot->BorderStyle(), cbsThick);
    EXPECT_EQ(disabled->BorderStyle(), cbsSingle);
    normal->SetBorderStyle(cbsNone);
    EXPECT_EQ(focused->BorderStyle(), cbsFlat);
    focused->SetHotTrack(false);  // a value of the whole container
    EXPECT_FALSE(normal->HotTrack());
    normal->SetBorderStyle(cbsSingle);
    // The same single border that gave cbsThick above now stays single, because hot tracking has
    // been switched off in between.
    EXPECT_EQ(focused->BorderStyle(), cbsSingle);

    // Font belongs to the base style.
    TFont big;
    big.SetHeight(-20);
    // The font is set through the focused style but is stored, and marked as assigned, in the
    // normal one. AssignedValues shows only the marks a style holds itself, while IsValueAssigned
    // follows the value to where it is kept, hence the different answers for csvFont.
    focused->SetFont(&big);
    EXPECT_EQ(normal->Font()->Height(), -20);
    EXPECT_TRUE(normal->AssignedValues().Contains(csvFont));
    EXPECT_FALSE(focused->AssignedValues().Contains(csvFont));
    EXPECT_TRUE(focused->IsValueAssigned(csvFont));
}

TEST_F(Container, ControllersLendUnassignedValuesAndRefuseCycles)
{
    // The chain built here runs from the container's normal style to second and from there to
    // first. Colour and text colour are set in first and the shadow in second, so each check shows
    // how far the lookup had to go.
    TvlStyleController first(nullptr), second(nullptr);
    TvlContainerStyle* normal = Box->GetStyle();
    first.Style()->SetColor(clYellow);
    first.GetStyle(csActive)->SetTextColor(clRed);
    second.Style()->SetStyleController(&first);
    second.Style()->SetShadow(true);
    normal->SetStyleController(&second);

    // Through two controllers, state by state.
    EXPECT_EQ(normal->GetColor(), clYellow);
    EXPECT_EQ(Box->GetStyleFocused()->GetTextColor(), clRed);
    EXPECT_TRUE(normal->Shadow());
    // The shadow was set on the normal style of second only. The hot style of the container finds
    // it all the same, so the lookup falls back from the state to the normal style.
    EXPECT_TRUE(Box->GetStyleHot()->Shadow());
    // IsValueAssigned searches the controllers as well, AssignedValues reports only what this
    // style holds itself. Yellow comes from first, so the two disagree.
    EXPECT_TRUE(normal->IsValueAssigned(csvColor));
    EXPECT_FALSE(normal->AssignedValues().Contains(csvColor));
    // The own value wins.
    normal->SetColor(clAqua);
    EXPECT_EQ(normal->GetColor(), clAqua);

    // TransparentBorder answers like every other value.
    EXPECT_FALSE(normal->IsValueAssigned(csvTransparentBorder));
    first.Style()->SetTransparentBorder(false);
    EXPECT_TRUE(normal->IsValueAssigned(csvTransparentBorder));
    EXPECT_FALSE(normal->TransparentBorder());
    // A direct-access style reports bits 0 to 9 as assigned (0x3FF, tested further down). The
    // index 10 lies past them and has to answer false.
    EXPECT_FALSE(normal->IsValueAssigned(10));

    // A controller whose chain leads back is refused, silently.
    first.Style()->SetStyleController(&second);
    EXPECT_EQ(first.Style()->StyleController(), nullptr);
    EXPECT_EQ(second.ListenerCount(), 1);

    // A controller change reaches the container as one style change.
    Box->Styles()->SetChangeHandler(TNotifyEvent(this, &Container::changed));
    first.Style()->SetEdges({bLeft});
    EXPECT_EQ(Changes, 1);
    EXPECT_EQ(Box->GetStyleFocused()->Edges(), TvlBorders{bLeft});
}

TEST_F(Container, NilControllerIsTheDefaultOneAndAGoneControllerFallsBack)
{
    TvlStyleController fallback(nullptr);
    // The default controller is a local of this test. It has to be withdrawn at the end, before
    // fallback is destroyed, or the default would point to a dead object.
    SetContainerDefaultStyleController(&fallback);
    {
        // The styles live in an inner block so that they are gone when the listener count of the
        // fallback is read after it.
        TvlContainerStyles styles(nullptr, &vlCreateContainerStyle<TvlContainerStyle>);
        TvlContainerStyle* normal = styles.GetStyleNormal();
        // GetActiveStyleController names the controller that values really come from, here the
        // default one. StyleController names only one that was set explicitly and therefore stays
        // nil.
        EXPECT_EQ(normal->GetActiveStyleController(), &fallback);
        EXPECT_EQ(normal->StyleController(), nullptr);
        fallback.Style()->SetBorderColor(clLime);
        EXPECT_EQ(normal->BorderColor(), clLime);
        {
            TvlStyleController own(nullptr);
            normal->SetStyleController(&own);
            EXPECT_EQ(normal->StyleController(), &own);
            normal->SetStyleController(nullptr);
            EXPECT_EQ(normal->StyleController(), nullptr);
            // Set again after the explicit nil, so that own is destroyed while the style still
            // uses it. Setting nil and losing the controller are two separate ways back to the
            // default.
            normal->SetStyleController(&own);
        }
        // The destroyed controller handed the style back.
        EXPECT_EQ(normal->GetActiveStyleController(), &fallback);
        EXPECT_EQ(normal->BorderColor(), clLime);
    }
    // Destroying the styles has to sign them off from the controller; a listener left behind would
    // be notified after its death.
    EXPECT_EQ(fallback.ListenerCount(), 0);
    SetContainerDefaultStyleController(nullptr);
}

TEST_F(Container, BatchedAndDirectAccessStyles)
{
    TvlContainerStyle* normal = Box->GetStyle();
    Box->Styles()->SetChangeHandler(TNotifyEvent(this, &Container::changed));
    // Updates nest. Two calls raise the level to 2, the first EndUpdate only lowers it to 1 and
    // reports nothing, and the second reaches 0 and sends one change for both colours set in
    // between.
    normal->BeginUpdate();
    normal->BeginUpdate();
    normal->SetBorderColor(clRed);
    normal->SetBorderColor(clBlue);
    normal->EndUpdate();
    EXPECT_EQ(Changes, 0);
    normal->EndUpdate();
    EXPECT_EQ(Changes, 1);
    normal->SetBorderColor(clBlue);  // the same assigned value: nothing
    EXPECT_EQ(Changes, 1);

    // Assign copies the values with their assigned marks, in one change.
    TvlStyleController copy(nullptr);
    // Set first so that Assign has something to remove. Afterwards only csvBorderColor is marked,
    // which shows that Assign replaces the set of assigned values and does not merge into it.
    copy.Style()->SetTextColor(clRed);
    copy.Style()->Assign(normal);
    EXPECT_EQ(copy.Style()->AssignedValues(), TvlContainerStyleValues{csvBorderColor});
    EXPECT_EQ(copy.Style()->BorderColor(), clBlue);
    // Changes stands at 1 here. Setting the shadow makes it 2 and RestoreDefaults makes it 3,
    // although that call clears both the border colour and the shadow. Assigning from this style
    // to the copy added nothing.
    normal->SetShadow(true);
    normal->RestoreDefaults();
    EXPECT_TRUE(normal->AssignedValues().Empty());
    EXPECT_FALSE(normal->Shadow());
    EXPECT_TRUE(Box->ParentFont());
    EXPECT_EQ(Changes, 3);

    // The last argument turns on direct access: setters store the value without calling OnChanged,
    // and the style counts all ten values as assigned (0x3FF is bits 0 to 9), whether they were
    // set or not.
    TvlContainerStyle direct(nullptr, csNormal, nullptr, true);
    int directChanges = 0;
    struct Counter {
        int* N;
        void changed(TObject*) { ++*N; }
    } counter{&directChanges};
    direct.OnChanged = TNotifyEvent(&counter, &Counter::changed);
    TFont font;
    font.SetStyle({fsBold});
    direct.SetFont(&font);
    direct.SetColor(clRed);
    direct.SetBorderStyle(cbsThick);
    EXPECT_EQ(directChanges, 0);
    EXPECT_EQ(direct.AssignedValues().Bits(), 0x3FFu);
    // Direct access keeps the caller's font object itself, as the equal address shows, so that
    // font must stay alive for as long as the style's font is read.
    EXPECT_EQ(direct.Font(), &font);
    EXPECT_EQ(direct.GetTextStyle(), TFontStyles{fsBold});
    EXPECT_EQ(direct.BorderStyle(), cbsThick);
    // Values that were not set still answer with a default, even though their bits are marked as
    // assigned.
    EXPECT_EQ(direct.BorderColor(), clDefault);
    EXPECT_TRUE(direct.TransparentBorder());
    EXPECT_FALSE(direct.Shadow());
}

TEST_F(Container, StyleControllerStreamsAssignedValuesAndRescalesFonts)
{
    TTestStyleController source(nullptr);
    source.Style()->SetBorderStyle(cbsFlat);
    source.GetStyle(csActive)->SetColor(clYellow);
    // Worth streaming because false differs from the default: a direct style without a value
    // answers true for it. A reader that skipped the property would be noticed.
    source.Style()->SetTransparentBorder(false);
    TFont font;
    font.SetHeight(-16);
    source.Style()->SetFont(&font);
    TMemoryStream stream;
    WriteComponent(&stream, &source);

    TTestStyleController target(nullptr);
    // Writing leaves the stream position behind the last byte, so it has to go back to the start
    // before the component can be read.
    stream.SetPosition(0);
    ReadComponent(&stream, &target);
    // Compares the marks as well as the values. Otherwise a value that was streamed needlessly,
    // but equals the default, would go unnoticed.
    EXPECT_EQ(target.Style()->AssignedValues(), source.Style()->AssignedValues());
    EXPECT_EQ(target.GetStyle(csActive)->AssignedValues(), TvlContainerStyleValues{csvColor});
    EXPECT_EQ(target.GetStyle(csActive)->GetColor(), clYellow);
    EXPECT_EQ(target.Style()->BorderStyle(), cbsFlat);
    EXPECT_FALSE(target.Style()->TransparentBorder());
    EXPECT_EQ(target.Style()->Font()->Height(), -16);
    EXPECT_EQ(target.PixelsPerInch(), 96);  // written at this screen's 96: no change

    // Unassigned values stay unassigned, the font included.
    TTestStyleController plain(nullptr), plainCopy(nullptr);
    TMemoryStream plainStream;
    WriteComponent(&plainStream, &plain);
    plainStream.SetPosition(0);
    ReadComponent(&plainStream, &plainCopy);
    // Walks the states from csNormal to csHotTrack as integers, which relies on their enumerators
    // being consecutive.
    for (int state = csNormal; state <= csHotTrack; ++state)
        EXPECT_TRUE(plainCopy.GetStyle(TvlContainerStateItem(state))->AssignedValues().Empty()) << state;

    // A form written at another resolution: assigned fonts are scaled once
    // to the screen's 96 pixels per inch.
    target.SetPixelsPerInch(120);
    // -16 * 96 / 120 is -12.8, which MulDiv rounds to -13. Were the second call below to scale
    // again, -13 would become -10, so the repeated check proves that an equal resolution is
    // ignored.
    EXPECT_EQ(target.Style()->Font()->Height(), MulDiv(-16, 96, 120));
    target.SetPixelsPerInch(120);  // the same value again: nothing
    EXPECT_EQ(target.Style()->Font()->Height(), MulDiv(-16, 96, 120));
}

// --------------------------------------------------------------- painting

// The border of a view info of 10 x 8 with a 2-pixel transparent band,
// on yellow ground.
std::string borderMap(TvlContainerBorderStyle ABorderStyle, TvlBorders AEdges = vlBordersAll, bool AShadow = false)
{
    // Larger than the 10 by 8 bounds by two columns and three rows, to leave room for a shadow
    // that is shifted by three pixels. Pixels that Paint does not touch appear as dots in the map.
    Surface s(12, 11);
    TvlContainerViewInfo vi;
    vi.Bounds = TRect{0, 0, 10, 8};
    // The bounds less two pixels on each side. The border is drawn outward from this rectangle
    // into the band: a single border takes columns 1 and 8, a thick one fills columns 0, 1, 8 and
    // 9.
    vi.BorderRect = TRect{2, 2, 8, 6};
    vi.BorderStyle = ABorderStyle;
    vi.BorderWidth = GetContainerBorderWidth(ABorderStyle);
    vi.BorderColor = clBlack;
    vi.Edges = AEdges;
    vi.Shadow = AShadow;
    // The ground needs a colour that no border uses, so that in the map the letter y can only mean
    // the filled inside.
    vi.SetBackgroundColor(clYellow);
    vi.Paint(&s.Vl);
    // The face and the 3-D light share one colour in the system table.
    return s.map({{rgbOf(clBlack), 'k'}, {rgbOf(clYellow), 'y'}, {rgbOf(clBtnShadow), 's'},
                  {rgbOf(clBtnHighlight), 'h'}, {rgbOf(cl3DDkShadow), 'd'}, {rgbOf(clBtnFace), 'f'}});
}

TEST(ContainerViewInfo, BorderPixelMaps)
{
    // The map has one letter, f, for both colours. If the system table gave them different values,
    // the inner light line of the 3-D border would no longer come out as f.
    ASSERT_EQ(rgbOf(clBtnFace), rgbOf(cl3DLight));
    struct Case {
        TvlContainerBorderStyle Style;
        const char* Map;
    };
    // Flat: a sunken edge, then a line of face colour; 3-D: the sunken edge,
    // then dark shadow and light. The view info draws ultra-flat and Office 11
    // only as the single border the container turns them into.
    const char* const noBorder = "............\n"
                                 "............\n"
                                 "..yyyyyy....\n"
                                 "..yyyyyy....\n"
                                 "..yyyyyy....\n"
                                 "..yyyyyy....\n"
                                 "............\n"
                                 "............\n"
                                 "............\n"
                                 "............\n"
                                 "............\n";
    // In the two-line borders the corners show the drawing order. The right and bottom lines own
    // both corners they share with the top and left ones: in the flat map the top row ends in h
    // and the bottom row is h throughout.
    const Case cases[] = {
        {cbsNone, noBorder},
        {cbsSingle,
            "............\n"
            ".kkkkkkkk...\n"
            ".kyyyyyyk...\n"
            ".kyyyyyyk...\n"
            ".kyyyyyyk...\n"
            ".kyyyyyyk...\n"
            ".kkkkkkkk...\n"
            "............\n"
            "............\n"
            "............\n"
            "............\n"},
        {cbsThick,
            "kkkkkkkkkk..\n"
            "kkkkkkkkkk..\n"
            "kkyyyyyykk..\n"
            "kkyyyyyykk..\n"
            "kkyyyyyykk..\n"
            "kkyyyyyykk..\n"
            "kkkkkkkkkk..\n"
            "kkkkkkkkkk..\n"
            "............\n"
            "............\n"
            "............\n"},
        {cbsFlat,
            "sssssssssh..\n"
            "sffffffffh..\n"
            "sfyyyyyyfh..\n"
            "sfyyyyyyfh..\n"
            "sfyyyyyyfh..\n"
            "sfyyyyyyfh..\n"
            "sffffffffh..\n"
            "hhhhhhhhhh..\n"
            "............\n"
            "............\n"
            "............\n"},
        {cbs3D,
            "sssssssssh..\n"
            "sdddddddfh..\n"
            "sdyyyyyyfh..\n"
            "sdyyyyyyfh..\n"
            "sdyyyyyyfh..\n"
            "sdyyyyyyfh..\n"
            "sffffffffh..\n"
            "hhhhhhhhhh..\n"
            "............\n"
            "............\n"
            "............\n"},
        {cbsUltraFlat, noBorder},
    };
    for (const Case& c : cases)
        EXPECT_EQ(borderMap(c.Style), c.Map) << c.Style;
}

TEST(ContainerViewInfo, ShadowStartsThreePixelsInAndMissingEdgesLeaveNoLine)
{
    // The single border covers columns 1 to 8 and rows 1 to 6. Shifted by three that gives columns
    // 4 to 11 and rows 4 to 9, and the shadow colour shows only where the border and its inside do
    // not cover it.
    EXPECT_EQ(borderMap(cbsSingle, vlBordersAll, true),
            "............\n"
            ".kkkkkkkk...\n"
            ".kyyyyyyk...\n"
            ".kyyyyyyk...\n"
            ".kyyyyyyksss\n"
            ".kyyyyyyksss\n"
            ".kkkkkkkksss\n"
            "....ssssssss\n"
            "....ssssssss\n"
            "....ssssssss\n"
            "............\n");
    // Without a right edge the sunken edge has no right line and the face
    // line stops short of the control's side.
    EXPECT_EQ(borderMap(cbsFlat, {bLeft, bTop, bBottom}),
            "ssssssssss..\n"
            "sffffffff...\n"
            "sfyyyyyy....\n"
            "sfyyyyyy....\n"
            "sfyyyyyy....\n"
            "sfyyyyyy....\n"
            "sffffffff...\n"
            "hhhhhhhhhh..\n"
            "............\n"
            "............\n"
            "............\n");
}

// A disabled native container without a colour of its own takes the theme's
// fill colour for its part and state; a colour of its own, or being
// enabled, keeps the style's colour.
TEST_F(Container, ADisabledNativeContainerTakesTheThemesFillColour)
{
    // A named local, because the theme has to stay in place for all the cases below.
    const Themed themed;
    // Lime is used by no style in this test, so finding it as the background proves that the
    // colour came from the theme.
    themed.fake()->Color = clLime;
    struct Case {
        bool Enabled;
        bool OwnColor;
        // Whether the theme's fill colour is expected as the background in this case.
        bool Fill;
    };
    for (const Case c : {Case{false, false, true}, Case{false, true, false}, Case{true, false, false}}) {
        SCOPED_TRACE(testing::Message() << "enabled " << c.Enabled << " own colour " << c.OwnColor);
        // The cases share one container, so each has to set or clear the disabled style's colour
        // itself. Without RestoreDefaults the aqua of the second case would carry over into the
        // third.
        if (c.OwnColor)
            Box->GetStyleDisabled()->SetColor(clAqua);
        else
            Box->GetStyleDisabled()->RestoreDefaults();
        Box->GetStyle()->LookAndFeel()->SetNativeStyle(true);
        Box->SetEnabled(c.Enabled);
        // Calculates the view info directly for a point outside the container, so the check does
        // not depend on where the pointer really is.
        Box->CalculateViewInfo(TPoint{-1, -1}, false);
        // Fatal, because without native painting the cases that expect the style's colour would
        // pass without testing anything.
        ASSERT_TRUE(Box->ViewInfo()->NativeStyle);
        if (c.Fill)
            EXPECT_EQ(Box->GetBackgroundColor(), clLime);
        else {
            EXPECT_EQ(Box->GetBackgroundColor(), Box->GetActiveStyle()->GetColor());
            // Equality with the style's colour alone would also hold if the style itself answered
            // with the theme's colour; this check rules that out.
            EXPECT_NE(Box->GetBackgroundColor(), clLime);
        }
    }
}

// ------------------------------------------------------------- container

// A form shown offscreen with: an edit, a container with an inner edit
// that hands its keys to the container (as the editors' inner edits do),
// and another edit.
struct ContainerOnForm : Container {
    ContainerOnForm()
    {
        First = new TEdit(Form.get());
        First->SetParent(Form.get());
        First->SetBounds(10, 50, 80, 20);
        First->SetTabStop(true);
        Box->SetTabOrder(1);
        Inner = new TEdit(Box);
        Inner->SetParent(Box);
        // The inner edit has the focus and so receives the keys. Without this handler Tab would
        // never reach the container's KeyDown, which decides where the focus goes.
        Inner->OnKeyDown = TKeyEvent(this, &ContainerOnForm::innerKeyDown);
        Box->SetInnerControl(Inner);
        Last = new TEdit(Form.get());
        Last->SetParent(Form.get());
        Last->SetBounds(10, 80, 80, 20);
        Last->SetTabStop(true);
        // The tab order is set once all three controls are on the form: First, Box, Last. The Tab
        // and Shift+Tab test depends on exactly this order.
        First->SetTabOrder(0);
        Box->SetTabOrder(1);
        Last->SetTabOrder(2);
        Form->Show();
        // Qt gives keyboard focus only to widgets of the active window. Without activating the
        // offscreen form and processing the events, the focus checks and the key helper would find
        // no focused widget.
        QApplication::setActiveWindow(Form->Widget());
        QApplication::processEvents();
        // Recalculates the view info and fits the inner control into the client rectangle now that
        // the form is shown.
        Box->ShortRefreshContainer(false);
    }
    // Key is passed on by reference, so whatever the container does to it is also seen by the
    // inner edit that raised the event.
    void innerKeyDown(TObject*, uint16_t& Key, TShiftState Shift) { Box->KeyDown(Key, Shift); }
    // Sends the key to whichever widget has the focus, as real input would arrive, and not to a
    // fixed control. The fatal check leaves only this helper; the calling test goes on.
    void key(Qt::Key AKey, Qt::KeyboardModifiers AModifiers)
    {
        QWidget* target = QApplication::focusWidget();
        ASSERT_NE(target, nullptr);
        QKeyEvent press(QEvent::KeyPress, AKey, AModifiers);
        QApplication::sendEvent(target, &press);
        QApplication::processEvents();
    }
    TEdit* First;
    TEdit* Inner;
    TEdit* Last;
};

TEST_F(ContainerOnForm, InnerControlSitsInsideTheBorderAndKeepsTheFocus)
{
    EXPECT_EQ(Inner->BoundsRect(), Box->ViewInfo()->ClientRect);
    // Two pixels of border on each side of 120 by 24: 120 - 2 = 118 and 24 - 2 = 22.
    EXPECT_EQ(Box->ViewInfo()->ClientRect, (TRect{2, 2, 118, 22}));
    Box->SetFocus();
    // Focusing the container passes the focus on to its inner control, yet the container still
    // counts as focused and takes the active state. Both have to answer true at once.
    EXPECT_TRUE(Inner->Focused());
    EXPECT_TRUE(Box->Focused());
    EXPECT_TRUE(Box->ViewInfo()->ContainerState.Contains(csActive));

    // A click on the border of the focused container leaves the focus where it is.
    QWidget* w = Box->Widget();
    // (1, 1) lies outside the client rectangle, which starts at (2, 2), so the click hits the
    // container and not the inner edit. The release names no button as held, since the left one
    // has just gone up.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(1, 1), w->mapToGlobal(QPointF(1, 1)), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(1, 1), w->mapToGlobal(QPointF(1, 1)), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(w, &press);
    QApplication::sendEvent(w, &release);
    QApplication::processEvents();
    EXPECT_TRUE(Inner->Focused());
}

TEST_F(ContainerOnForm, TabAndShiftTabMoveOnButCtrlTabDoesNot)
{
    Box->SetFocus();
    key(Qt::Key_Tab, Qt::NoModifier);
    EXPECT_TRUE(Last->Focused());

    // Every move is tried from the container again, because the Tab before it has taken the focus
    // away.
    Box->SetFocus();
    key(Qt::Key_Tab, Qt::ShiftModifier);
    EXPECT_TRUE(First->Focused());

    Box->SetFocus();
    // With Ctrl or Alt held the container must not treat Tab as a move to the next control. The
    // second key needs no new SetFocus because the first one left the focus in place.
    key(Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_TRUE(Inner->Focused());
    key(Qt::Key_Tab, Qt::AltModifier);
    EXPECT_TRUE(Inner->Focused());
}

TEST_F(ContainerOnForm, ColorGoesIntoTheStyleAndParentColorTakesItBack)
{
    TvlContainerStyle* normal = Box->GetStyle();
    EXPECT_FALSE(normal->AssignedValues().Contains(csvColor));
    Box->SetColor(clYellow);
    EXPECT_TRUE(normal->AssignedValues().Contains(csvColor));
    EXPECT_EQ(normal->GetColor(), clYellow);
    // The inner control has to follow, or it would stand as a patch of another colour inside the
    // container.
    EXPECT_EQ(Inner->Color(), clYellow);

    // The form gets a colour of its own first, so that aqua on the container can only have come
    // from the parent.
    Form->SetColor(clAqua);
    Box->SetParentColor(true);
    EXPECT_TRUE(Box->ParentColor());
    EXPECT_FALSE(normal->AssignedValues().Contains(csvColor));
    EXPECT_EQ(Box->Color(), clAqua);
    EXPECT_EQ(Box->ViewInfo()->BackgroundColor(), clAqua);

    // A style colour given from outside reaches the control.
    normal->SetColor(clLime);
    EXPECT_EQ(Box->Color(), clLime);
    EXPECT_FALSE(Box->ParentColor());
}

TEST_F(ContainerOnForm, FontFollowsTheParentUntilTheStyleAssignsOne)
{
    TvlContainerStyle* normal = Box->GetStyle();
    TFont parentFont;
    parentFont.SetHeight(-15);
    // The form's font passes through the container into the normal style, but it must not be
    // marked as assigned there. A mark would cut the container off from later font changes of the
    // parent.
    Form->SetFont(&parentFont);
    EXPECT_EQ(Box->Font()->Height(), -15);
    EXPECT_EQ(normal->Font()->Height(), -15);
    EXPECT_FALSE(normal->AssignedValues().Contains(csvFont));
    EXPECT_TRUE(Box->ParentFont());

    TFont own;
    own.SetHeight(-18);
    // A font set on the style is a real assignment. It ends the link to the parent and goes on to
    // the inner control as well.
    normal->SetFont(&own);
    EXPECT_EQ(Box->Font()->Height(), -18);
    EXPECT_FALSE(Box->ParentFont());
    EXPECT_EQ(Inner->Font()->Height(), -18);
}

TEST_F(ContainerOnForm, LockedPopupMenusAnswerTheRightClickThemselves)
{
    TPopupMenu menu(nullptr);
    Box->SetPopupMenu(&menu);
    // WM_CONTEXTMENU carries a screen position packed into its long parameter.
    const LPARAM outside = MakeLParam(200, 200);
    Box->SetPopupMenuLockCount(1);
    // A result of 1 means that the message was handled. While the lock count is above zero the
    // container answers it without showing the menu, so nothing else puts up a menu in its place.
    EXPECT_EQ(Box->Perform(WM_CONTEXTMENU, 0, outside), 1);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    Box->SetPopupMenuLockCount(0);
    EXPECT_EQ(Box->Perform(WM_CONTEXTMENU, 0, outside), 1);  // the menu is shown
    // Closes the menu again so that it does not stay open and take the input of later tests.
    if (QWidget* shown = QApplication::activePopupWidget())
        shown->close();
    // The menu is a local of this test while the container belongs to the fixture and outlives it,
    // so the link has to be cut first.
    Box->SetPopupMenu(nullptr);
}

TEST_F(ContainerOnForm, VeryLongCaptionIsStillTheWindowText)
{
    // One character more than a 16-bit length can hold (65535), so a length cut to 16 bits would
    // come out as 0.
    const String caption(65536, QChar(u'x'));
    Box->SetCaption(caption);
    EXPECT_EQ(Box->Caption().size(), 65536);
    EXPECT_EQ(Box->Text(), caption);
}

TEST_F(ContainerOnForm, UltraFlatBorderTurnsToHighlightWhenFocused)
{
    Box->GetStyle()->LookAndFeel()->SetKind(lfUltraFlat);
    Box->ShortRefreshContainer(false);
    // The look asks for ultra-flat, but the view info gets the single border, since that is what
    // it can draw; only the colour tells the states apart.
    EXPECT_EQ(Box->ViewInfo()->BorderStyle, cbsSingle);
    EXPECT_EQ(Box->ViewInfo()->BorderColor, clBtnShadow);
    QImage before(Box->Width(), Box->Height(), QImage::Format_RGB32);
    Box->PaintTo(before);
    // Column 1 is the border line: the transparent band is two pixels wide and the single border
    // takes the inner one of them.
    EXPECT_EQ(before.pixel(1, 5) | 0xFF000000, rgbOf(clBtnShadow));

    Box->SetFocus();
    // No refresh is called after SetFocus. The focus change itself has to recalculate the view
    // info, or the old colour would still be there.
    EXPECT_EQ(Box->ViewInfo()->BorderColor, clHighlight);
    QImage after(Box->Width(), Box->Height(), QImage::Format_RGB32);
    Box->PaintTo(after);
    EXPECT_EQ(after.pixel(1, 5) | 0xFF000000, rgbOf(clHighlight));

    // Changed while the container has the focus, so the look takes effect at once and gives the
    // Office 11 colour for the hot border.
    Box->GetStyle()->LookAndFeel()->SetKind(lfOffice11);
    EXPECT_EQ(Box->ViewInfo()->BorderColor, Office11HotBorderColor);
}

TEST_F(ContainerOnForm, PointerOverTheContainerMakesItHot)
{
    // Parks the cursor far from the form, so that the messages sent below decide the hot state and
    // not the place where the pointer happens to be.
    Mouse->SetCursorPos(TPoint{1000, 1000});
    Box->GetStyle()->LookAndFeel()->SetKind(lfUltraFlat);
    Box->Perform(WM_MOUSEMOVE, 0, MakeLParam(50, 10));
    EXPECT_TRUE(Box->ViewInfo()->ContainerState.Contains(csHotTrack));
    EXPECT_EQ(Box->GetActiveStyle(), Box->GetStyleHot());
    // HotState has three values here: 2 with the pointer over the container, 1 when it has left,
    // and 0 when hot tracking is off.
    EXPECT_EQ(Box->ViewInfo()->HotState, 2);
    EXPECT_EQ(Box->ViewInfo()->BorderColor, clHighlight);
    EXPECT_TRUE(Box->IsTrackingMouse());

    Box->Perform(CM_MOUSELEAVE);
    EXPECT_FALSE(Box->ViewInfo()->ContainerState.Contains(csHotTrack));
    EXPECT_EQ(Box->ViewInfo()->HotState, 1);
    EXPECT_EQ(Box->ViewInfo()->BorderColor, clBtnShadow);
    EXPECT_FALSE(Box->IsTrackingMouse());

    // Without hot tracking the pointer changes nothing.
    Box->GetStyle()->SetHotTrack(false);
    // The same message that made the container hot above. With hot tracking off it must leave the
    // normal style active and the border in its plain colour.
    Box->Perform(WM_MOUSEMOVE, 0, MakeLParam(50, 10));
    EXPECT_EQ(Box->ViewInfo()->HotState, 0);
    EXPECT_EQ(Box->GetActiveStyle(), Box->GetStyle());
    EXPECT_EQ(Box->ViewInfo()->BorderColor, clBtnShadow);
}

TEST_F(ContainerOnForm, ShadowWidensTheWindowRegionByThreePixels)
{
    Box->GetStyle()->SetBorderStyle(cbsSingle);
    // Without the transparent band the border rectangle fills the whole control, which gives a
    // mask of the full 120 by 24.
    Box->GetStyle()->SetTransparentBorder(false);
    Box->ShortRefreshContainer(false);
    EXPECT_EQ(QRegion(Box->Widget()->mask()), QRegion(0, 0, 120, 24));  // the border rectangle, no shadow

    Box->GetStyle()->SetShadow(true);
    TRect visible;
    Box->GetVisibleBounds(visible);
    // The shadow takes its three pixels from inside the control: 120 - 3 = 117 and 24 - 3 = 21.
    // The control does not grow, only its visible part shrinks.
    EXPECT_EQ(visible, (TRect{0, 0, 117, 21}));
    const QRegion mask = Box->Widget()->mask();
    // Two rectangles of equal size, the second shifted by (3, 3), so their union ends exactly at
    // (120, 24). The corners at the top right and bottom left belong to neither and are cut out of
    // the window.
    EXPECT_EQ(mask, QRegion(0, 0, 117, 21) + QRegion(3, 3, 117, 21));
    EXPECT_TRUE(mask.contains(QPoint(119, 23)));
    EXPECT_FALSE(mask.contains(QPoint(118, 1)));  // the shadow starts three pixels down
    EXPECT_FALSE(mask.contains(QPoint(1, 22)));

    Box->GetStyle()->SetShadow(false);
    EXPECT_EQ(QRegion(Box->Widget()->mask()), QRegion(0, 0, 120, 24));
}

class TScrollingContainer : public TTestContainer {
public:
    using TTestContainer::TTestContainer;
    using TTestContainer::UpdateScrollBars;

protected:
    // Makes this container provide scroll bars of its own; the plain test container has none.
    bool HasScrollBars() const override { return true; }
};

// A container with scroll bars around a memo of 60 lines, on the form.
TScrollingContainer* memoBox(TWinControl* AParent, TMemo*& AMemo)
{
    auto* box = new TScrollingContainer(AParent);
    box->SetParent(AParent);
    // 90 pixels are far too low for 60 lines, so there is always something to scroll vertically.
    // The box stands to the right of the other controls and does not cover them.
    box->SetBounds(150, 10, 160, 90);
    AMemo = new TMemo(box);
    AMemo->SetParent(box);
    box->SetInnerControl(AMemo);
    for (int i = 0; i < 60; ++i)
        AMemo->Lines()->Add(QStringLiteral("line %1").arg(i));
    // The order matters: the memo has to lay out its new lines first, then the container fits it
    // in, and only then do the bars read a range that is up to date.
    QApplication::processEvents();
    box->ShortRefreshContainer(false);
    box->UpdateScrollBars();
    return box;
}

TEST_F(ContainerOnForm, MirroredBarsTakeTheInnerControlsRangePageAndPosition)
{
    TMemo* memo = nullptr;
    TScrollingContainer* box = memoBox(Form.get(), memo);

    auto* area = qobject_cast<QAbstractScrollArea*>(memo->Widget());
    ASSERT_NE(area, nullptr);
    // The memo's own bar is switched off because the container shows one in its place. It still
    // keeps the range and position that the checks below compare with.
    EXPECT_EQ(area->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    const QScrollBar* own = area->verticalScrollBar();
    ASSERT_GT(own->maximum(), 0);
    own = area->verticalScrollBar();
    // Scrolls the memo itself. The container's bar learns of it through
    // PostSetScrollBarsParameters, which only queues the update, so the events have to be
    // processed before the position is read.
    area->verticalScrollBar()->setValue(5);
    box->PostSetScrollBarsParameters();
    QApplication::processEvents();

    TvlScrollBar* bar = box->VScrollBar();
    EXPECT_TRUE(bar->Visible());
    EXPECT_EQ(bar->Min(), own->minimum());
    EXPECT_EQ(bar->PageSize(), own->pageStep());
    // The two bars count differently. Qt's maximum is the last position that can be reached, while
    // the container's includes the last page: with a maximum of 50 and a page of 10 it is 59, and
    // 59 - 10 + 1 leads back to 50.
    EXPECT_EQ(bar->Max(), own->maximum() + own->pageStep() - 1);
    EXPECT_EQ(bar->Position(), 5);
    // Along the inner control's right side, inside the container.
    EXPECT_EQ(bar->Left() + bar->Width(), memo->Left() + memo->Width());
    EXPECT_FALSE(box->HScrollBar()->Visible());
    EXPECT_FALSE(box->SizeGripData().Visible);

    // No more to scroll: the bar goes.
    memo->Lines()->Clear();
    QApplication::processEvents();
    box->UpdateScrollBars();
    EXPECT_FALSE(bar->Visible());
}

TEST_F(ContainerOnForm, APressOnTheContainersScrollBarLeavesTheFocusWhereItIs)
{
    TMemo* memo = nullptr;
    TScrollingContainer* box = memoBox(Form.get(), memo);
    box->PostSetScrollBarsParameters();
    QApplication::processEvents();
    TvlScrollBar* bar = box->VScrollBar();
    ASSERT_TRUE(bar->Visible());

    // The focus is put outside the box on purpose; a press that moved it to the memo would then
    // show.
    First->SetFocus();
    QApplication::processEvents();
    ASSERT_TRUE(First->Focused());
    // A press on the bar's page area scrolls; the focus stays in the edit.
    const QPoint p(bar->Width() / 2, bar->Height() - bar->Width() - 4);
    QWidget* w = bar->Widget();
    QMouseEvent down(QEvent::MouseButtonPress, p, w->mapToGlobal(p), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &down);
    QMouseEvent up(QEvent::MouseButtonRelease, p, w->mapToGlobal(p), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(w, &up);
    QApplication::processEvents();
    EXPECT_TRUE(First->Focused());
    EXPECT_FALSE(memo->Focused());
    // Shows that the press really reached the bar. Without it, the focus checks would also pass
    // for a click that went nowhere.
    EXPECT_GT(bar->Position(), 0);
}

// --------------------------------------------------------------- services

TEST(ContainerServices, BorderWidthTables)
{
    // Indexed by the border style from cbsNone to cbsOffice11, so a change in the order of the
    // enumerators has to be followed here and in the skinned table below.
    const int widths[] = {0, 1, 2, 2, 2, 1, 1};
    for (int s = cbsNone; s <= cbsOffice11; ++s)
        EXPECT_EQ(GetContainerBorderWidth(TvlContainerBorderStyle(s)), widths[s]) << s;
    EXPECT_EQ(GetLookAndFeelBorderWidth(lfFlat), 2);
    EXPECT_EQ(GetLookAndFeelBorderWidth(lfStandard), 2);
    EXPECT_EQ(GetLookAndFeelBorderWidth(lfUltraFlat), 1);
    EXPECT_EQ(GetLookAndFeelBorderWidth(lfOffice11), 1);
    // Any skin painter draws one-pixel borders but a thick two and none none.
    const TvlLookAndFeelPainterClass skin = TvlCustomLookAndFeelPainter::Instance();
    const int skinned[] = {0, 1, 2, 1, 1, 1, 1};
    for (int s = cbsNone; s <= cbsOffice11; ++s) {
        EXPECT_EQ(GetSkinContainerBorderWidth(TvlContainerBorderStyle(s), skin), skinned[s]) << s;
        // Without a painter the skinned function has to fall back to the plain table. The two
        // tables differ only at indexes 3 and 4, where a skin draws one pixel instead of two.
        EXPECT_EQ(GetSkinContainerBorderWidth(TvlContainerBorderStyle(s), nullptr), widths[s]) << s;
    }
    EXPECT_EQ(ButtonToCxMouseButton(mbLeft), cxmbLeft);
    EXPECT_EQ(ButtonToCxMouseButton(mbRight), cxmbRight);
    EXPECT_EQ(ButtonToCxMouseButton(mbMiddle), cxmbMiddle);
}

TEST(ContainerServices, RectanglesByEdges)
{
    struct Case {
        TvlBorders Edges;
        // Extending moves the edges that are present outward, deflating moves the missing ones
        // inward. With left and bottom by 2, left goes from 10 to 8 and bottom from 20 to 22,
        // while deflating takes top to 12 and right to 18.
        TRect Extended, Deflated;
    };
    const Case cases[] = {
        {{bLeft, bBottom}, {8, 10, 20, 22}, {10, 12, 18, 20}},
        {vlBordersAll, {8, 8, 22, 22}, {10, 10, 20, 20}},
        {{}, {10, 10, 20, 20}, {12, 12, 18, 18}},
    };
    for (const Case& c : cases) {
        TRect r{10, 10, 20, 20};
        ExtendRectByBorders(r, 2, c.Edges);
        EXPECT_EQ(r, c.Extended);
        // Both routines change the rectangle in place, so it has to be set up again before the
        // second one.
        r = TRect{10, 10, 20, 20};
        DeflateRectByMissingEdges(r, 2, c.Edges);
        EXPECT_EQ(r, c.Deflated);
    }
}

TEST(ContainerServices, ShadowRegions)
{
    // No region is built when the first flag is off, nor when the second one is on; only true
    // followed by false gives one.
    EXPECT_EQ(BuildShadowRegion(nullptr, TRect{0, 0, 100, 20}, TRect{}, TRect{}, false, false), nullptr);
    EXPECT_EQ(BuildShadowRegion(nullptr, TRect{0, 0, 100, 20}, TRect{}, TRect{}, true, true), nullptr);
    auto region = BuildShadowRegion(nullptr, TRect{0, 0, 100, 20}, TRect{}, TRect{}, true, false);
    ASSERT_NE(region, nullptr);
    EXPECT_EQ(region->Region(), QRegion(0, 0, 100, 20) + QRegion(3, 3, 100, 20));
    // The extent shrinks the shadow rectangle; the excluded rectangle is cut out.
    region = BuildShadowRegion(nullptr, TRect{0, 0, 100, 20}, TRect{1, 2, 3, 4}, TRect{10, 0, 20, 5}, true, false);
    ASSERT_NE(region, nullptr);
    EXPECT_EQ(region->Region(),
              (QRegion(0, 0, 100, 20) + QRegion(4, 5, 100 - 1 - 3, 20 - 2 - 4)) - QRegion(10, 0, 10, 5));
}

TEST(ContainerServices, Bands)
{
    Surface s(10, 8);
    FillRectBands(&s.Vl, TRect{0, 0, 10, 8}, TRect{2, 3, 7, 5}, clRed);
    // An empty symmetric difference means that both regions cover the same pixels. The inner
    // rectangle from (2, 3) to (7, 5) is 5 by 2, so 70 of the 80 pixels have to be red.
    EXPECT_TRUE((s.of(rgbOf(clRed)) ^ (QRegion(0, 0, 10, 8) - QRegion(2, 3, 5, 2))).isEmpty());
    Surface t(10, 8);
    FillRectBands(&t.Vl, TRect{0, 0, 10, 8}, TRect{0, 0, 10, 8}, clRed);  // nothing between them
    FillRectBands(&t.Vl, TRect{0, 0, 4, 4}, TRect{}, clBlue);                // all of it
    EXPECT_EQ(t.of(rgbOf(clRed)), QRegion());
    EXPECT_EQ(t.of(rgbOf(clBlue)), QRegion(0, 0, 4, 4));
}

TEST(ContainerServices, CompareStrings)
{
    // In upper case the sharp s becomes SS, so words of five and six letters have to compare
    // equal. A comparison letter by letter, or one that checks the lengths first, would fail here.
    EXPECT_TRUE(InternalCompareString(QStringLiteral("Größe"), QStringLiteral("GRÖSSE"), false));
    EXPECT_TRUE(InternalCompareString(QStringLiteral("abc"), QStringLiteral("ABC"), false));
    EXPECT_FALSE(InternalCompareString(QStringLiteral("abc"), QStringLiteral("ABC"), true));
    EXPECT_TRUE(InternalCompareString(QStringLiteral("abc"), QStringLiteral("abc"), true));
    EXPECT_FALSE(InternalCompareString(QStringLiteral("abc"), QStringLiteral("abd"), false));
}

TEST_F(Container, KillMessagesTakesPostedMessagesOfOneWindowOutOfTheQueue)
{
    std::vector<UINT> received;
    struct Receiver {
        std::vector<UINT>* Log;
        // Both windows write into one log, so the order of delivery across them can be checked as
        // well.
        void wndProc(TMessage& M) { Log->push_back(M.Msg); }
    } receiver{&received};
    auto window = AllocateHWnd(TWndMethod(&receiver, &Receiver::wndProc));
    auto other = AllocateHWnd(TWndMethod(&receiver, &Receiver::wndProc));
    const HWND wnd = window->ReceiverHandle();

    EXPECT_FALSE(KillMessages(wnd, WM_APP, WM_APP + 10, true));  // nothing waits
    // Two equal messages, so that removing one can be told from removing all. The message outside
    // the range and the one for the other window must survive each removal.
    PostMessage(wnd, WM_APP + 1, 0, 0);
    PostMessage(wnd, WM_APP + 1, 0, 0);
    PostMessage(wnd, WM_APP + 20, 0, 0);
    PostMessage(other->ReceiverHandle(), WM_APP + 1, 0, 0);
    EXPECT_TRUE(IsMessageInQueue(wnd, WM_APP + 1));
    EXPECT_FALSE(IsMessageInQueue(wnd, WM_APP + 2));

    // Both ends of the range count, so equal bounds name a single message. With the last argument
    // false the removal stops after the first hit and the second copy stays queued.
    EXPECT_TRUE(KillMessages(wnd, WM_APP + 1, WM_APP + 1, false));  // one of the two
    EXPECT_TRUE(IsMessageInQueue(wnd, WM_APP + 1));
    EXPECT_TRUE(KillMessages(wnd, WM_APP, WM_APP + 10, true));
    EXPECT_FALSE(IsMessageInQueue(wnd, WM_APP + 1));
    EXPECT_TRUE(IsMessageInQueue(wnd, WM_APP + 20));  // outside the range
    EXPECT_TRUE(IsMessageInQueue(other->ReceiverHandle(), WM_APP + 1));

    QApplication::processEvents();
    // Only the survivors are delivered, in the order in which they were posted, and the removed
    // messages never reach the window procedure.
    EXPECT_EQ(received, (std::vector<UINT>{WM_APP + 20, WM_APP + 1}));
    EXPECT_FALSE(IsMessageInQueue(wnd, WM_APP + 20));

    // A quit request ends the removal and stays.
    PostMessage(wnd, WM_QUIT, 0, 0);
    PostMessage(wnd, WM_APP + 1, 0, 0);
    // Bounds of 0 and 0 set no filter, so the quit request at the head of the queue is met first
    // and ends the call with nothing removed. The message behind it is still there, as the next
    // successful removal shows.
    EXPECT_FALSE(KillMessages(wnd, 0, 0, true));
    EXPECT_TRUE(IsMessageInQueue(wnd, WM_QUIT));
    EXPECT_TRUE(KillMessages(wnd, WM_APP + 1));
    // Even when asked for by its number, the quit request is not taken out; swallowing it would
    // keep the application from ending.
    EXPECT_FALSE(KillMessages(wnd, WM_QUIT));
    EXPECT_TRUE(IsMessageInQueue(wnd, WM_QUIT));
}

TEST_F(ContainerOnForm, WindowRegionsAndChildWindows)
{
    // A region equal to the current one is not applied again; none on a
    // window without one changes nothing.
    EXPECT_FALSE(WindowRegionDiffers(First, nullptr));
    ApplyWindowRegion(First, nullptr);
    EXPECT_TRUE(First->Widget()->mask().isEmpty());
    auto region = std::make_unique<TRegion>(CreateRectRgn(0, 0, 5, 5));
    EXPECT_TRUE(WindowRegionDiffers(First, region.get()));
    // Hands the region over to the control, so it cannot be used for the comparison below. An
    // equal one is built anew, which also shows that regions are compared by shape and not by
    // identity.
    ApplyWindowRegion(First, std::move(region));
    EXPECT_EQ(First->Widget()->mask(), QRegion(0, 0, 5, 5));
    const TRegion same = CreateRectRgn(0, 0, 5, 5);
    EXPECT_FALSE(WindowRegionDiffers(First, &same));
    EXPECT_TRUE(WindowRegionDiffers(First, nullptr));

    EXPECT_TRUE(IsChildWindow(Box, Inner->Handle()));
    // A window does not count as its own child, and a sibling on the same form does not count
    // either.
    EXPECT_FALSE(IsChildWindow(Box, Box->Handle()));
    EXPECT_FALSE(IsChildWindow(Box, First->Handle()));
    // The last argument includes the windows of child controls. HasWindowHandle looks only at the
    // control's own handle and therefore says no to the same question.
    EXPECT_TRUE(HasNativeHandle(Box, Inner->Handle(), true));
    EXPECT_FALSE(HasWindowHandle(Box, Inner->Handle()));
    EXPECT_EQ(FindTopLevelWindow(Inner), Form.get());
    EXPECT_EQ(GetvlContainer(Box), Box);
    // Inner is a child of the container but a plain edit that does not implement the inner control
    // interface, and being a child is not enough to be assigned to a container.
    EXPECT_EQ(GetvlContainer(Inner), nullptr);
}

// An inner control that names its container.
class TTestInnerEdit : public TEdit, public IvlContainerInnerControl {
public:
    // The container serves both as owner of the edit and as the answer of GetControlContainer. It
    // is therefore not owned here, and it lives at least as long as the edit it frees.
    explicit TTestInnerEdit(TvlContainer* AContainer) : TEdit(AContainer), FContainer(AContainer) {}
    TWinControl* GetControl() override { return this; }
    TvlContainer* GetControlContainer() override { return FContainer; }

private:
    TvlContainer* FContainer;
};

TEST_F(ContainerOnForm, SizeGripCornerNeedsBothBars)
{
    // A container with scroll bars of its own, where Box has none.
    auto* box = new TScrollingContainer(Form.get());
    box->SetParent(Form.get());
    box->SetBoundsRect(Box->BoundsRect());
    auto* inner = new TTestInnerEdit(box);
    inner->SetParent(box);
    // The offset of (2, 2) matters for the last check, where the grip rectangle is expected
    // relative to this control.
    inner->SetBounds(2, 2, 116, 60);
    box->SetHeight(64);
    EXPECT_EQ(GetvlContainer(inner), box);
    ASSERT_NE(box->HScrollBar(), nullptr);
    // The bars are placed by hand so that they meet in a corner: the horizontal one ends at x =
    // 101, where the vertical one begins, and the vertical one ends at y = 45, where the
    // horizontal one begins.
    box->HScrollBar()->SetBounds(2, 45, 99, 17);
    box->VScrollBar()->SetBounds(101, 2, 17, 43);
    box->HScrollBar()->SetVisible(true);
    box->VScrollBar()->SetVisible(false);
    // Both bars already have their bounds, so the empty result comes from the hidden vertical bar
    // alone.
    EXPECT_TRUE(GetContainerSizeGripRect(inner).IsEmpty());
    box->VScrollBar()->SetVisible(true);
    // In the container the corner runs from (101, 45) to (118, 62): the vertical bar's columns and
    // the horizontal bar's rows. Less the inner control's origin of (2, 2) this gives (99, 43) to
    // (116, 60).
    EXPECT_EQ(GetContainerSizeGripRect(inner), (TRect{99, 43, 116, 60}));
}

}  // namespace
