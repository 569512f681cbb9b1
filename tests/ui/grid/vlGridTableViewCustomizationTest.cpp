// The job list's customization form: where it opens, the hidden columns it
// lists in order, headers dragged onto it and entries dragged back out,
// and its end when the grid goes out of sight or the user closes it.
#include <gtest/gtest.h>

#include <algorithm>

#include "TableInputFixture.h"
#include "ui/grid/vlGridCustomTableViewDragAndDrop.h"
#include "ui/grid/vlGridTableViewCustomization.h"

using namespace gridtest;

namespace {

// Counts the components it watches as they are freed.
struct FreeWatch : TComponent {
    FreeWatch() : TComponent(nullptr) {}
    void Notification(TComponent* AComponent, TOperation Operation) override
    {
        TComponent::Notification(AComponent, Operation);
        if (Operation == opRemove)
            ++freed;
    }
    int freed = 0;
};

struct Customization : TableInput {
    Customization()
    {
        addJobs(3);
        f.view->OptionsCustomize()->SetColumnMoving(true);
        f.grid->LayoutChanged();
        f.view->OnCustomization = TNotifyEvent::FromFunction([this](TObject*) { ++customizationEvents; });
    }
    // The form closes when the grid goes, after this fixture's own part:
    // the handler counting into it goes first.
    ~Customization() override { f.view->OnCustomization = {}; }
    TvlCustomGridCustomizationForm* form() const { return controller()->CustomizationForm(); }
    TvlCustomGridItemsListBox* list() const { return form()->ItemsListBox(); }
    std::vector<String> entries() const
    {
        std::vector<String> result;
        for (int i = 0; i < list()->Count(); ++i)
            result.push_back(list()->Items()->Strings(i));
        return result;
    }
    void send(UINT AMsg, int X, int Y) { site()->Perform(AMsg, AMsg == WM_LBUTTONUP ? WPARAM(0) : WPARAM(MK_LBUTTON), MakeLParam(X, Y)); }
    // Presses on header AIndex and drags it to P (site coordinates).
    void dragHeader(int AIndex, const TPoint& P)
    {
        const TRect h = header()->Items(AIndex)->Bounds;
        send(WM_LBUTTONDOWN, h.Left + h.Width() / 2, h.Top + 5);
        send(WM_MOUSEMOVE, P.X, P.Y);
        send(WM_MOUSEMOVE, P.X, P.Y);
        send(WM_LBUTTONUP, P.X, P.Y);
    }
    TPoint formCentreInSite() const
    {
        const TRect r = form()->BoundsRect();
        return site()->ScreenToClient(TPoint{r.Left + r.Width() / 2, r.Top + r.Height() / 2});
    }
    void processMessages() { Application->ProcessMessages(); }
    int customizationEvents = 0;
};

TEST_F(Customization, TheFormOpensAtTheSitesCornerBelowTheHeader)
{
    // The site's corner on the screen (the screen is 800 pixels wide).
    setClientWidth(700, 300);
    controller()->SetCustomization(true);
    ASSERT_NE(form(), nullptr);
    EXPECT_EQ(customizationEvents, 1);
    EXPECT_TRUE(form()->Visible());
    EXPECT_EQ(form()->Caption(), String::fromLatin1("Customization"));
    EXPECT_EQ(form()->BorderStyle(), bsSizeToolWin);
    EXPECT_EQ(form()->PageControl()->ActivePage()->Caption(), String::fromLatin1("Columns"));

    const TRect r = form()->BoundsRect();
    const TPoint corner = site()->ClientToScreen(site()->ClientRect().BottomRight());
    const int headerBottom = site()->ClientToScreen(TPoint{0, header()->Bounds.Bottom}).Y;
    EXPECT_EQ(r.Width(), 180);
    EXPECT_EQ(r.Height(), 300);
    EXPECT_EQ(r.Right, corner.X);
    // 300 pixels up from the site's bottom is above the header: the form
    // is moved down to the header's bottom edge.
    ASSERT_LT(corner.Y - 300, headerBottom);
    EXPECT_EQ(r.Top, headerBottom);

    // The list and the tabs are drawn as the grid is; the list has no
    // border or hot tracking of its own.
    EXPECT_EQ(list()->GetStyle()->LookAndFeel()->MasterLookAndFeel(), f.grid->LookAndFeel());
    EXPECT_EQ(form()->PageControl()->LookAndFeel()->MasterLookAndFeel(), f.grid->LookAndFeel());
    EXPECT_EQ(list()->GetStyle()->BorderStyle(), cbsNone);
    EXPECT_EQ(list()->GetStyleFocused()->BorderStyle(), cbsNone);
    EXPECT_FALSE(list()->GetStyle()->HotTrack());

    // With the site's corner past the screen's edge the form opens at the
    // edge, wholly on the screen.
    controller()->SetCustomization(false);
    processMessages();
    setClientWidth(812, 300);
    ASSERT_GT(site()->ClientToScreen(site()->ClientRect().BottomRight()).X, Screen->Width());
    controller()->SetCustomization(true);
    EXPECT_EQ(form()->BoundsRect().Right, Screen->Width());
    EXPECT_EQ(form()->Width(), 180);

    // Stored bounds win over the default place.
    controller()->SetCustomization(false);
    processMessages();
    controller()->SetCustomizationFormBounds(TRect{40, 500, 240, 700});
    controller()->SetCustomization(true);
    EXPECT_EQ(form()->BoundsRect(), (TRect{40, 500, 240, 700}));
}

TEST_F(Customization, HiddenColumnsAreListedInOrderAndADroppedHeaderJoinsThem)
{
    f.columns[JobListFixture::colFullPath]->SetCaption(QStringLiteral("Path"));
    controller()->SetCustomization(true);
    EXPECT_EQ(entries(), (std::vector<String>{QStringLiteral("Output File"), QStringLiteral("Path")}));

    TvlGridColumn* column = f.columns[JobListFixture::colTotalTime];
    dragHeader(1, formCentreInSite());
    EXPECT_FALSE(column->Visible());
    EXPECT_EQ(entries(),
              (std::vector<String>{QStringLiteral("Output File"), QStringLiteral("Path"), QStringLiteral("Total Time")}));
    EXPECT_NE(list()->IndexOfItem(column), -1);

    // A column that is not visible for customization is never listed.
    f.columns[JobListFixture::colOutput]->SetVisibleForCustomization(false);
    EXPECT_EQ(entries(), (std::vector<String>{QStringLiteral("Path"), QStringLiteral("Total Time")}));
}

TEST_F(Customization, AnEntryDraggedOntoTheHeaderShowsItsColumnAgain)
{
    controller()->SetCustomization(true);
    TvlGridColumn* column = f.columns[JobListFixture::colOutput];
    const int index = list()->IndexOfItem(column);
    ASSERT_NE(index, -1);
    TvlInnerListBox* inner = list()->InnerListBox();
    const TRect item = list()->ItemRect(index);
    const TPoint press{item.Left + 5 - inner->Left(), item.Top + 2 - inner->Top()};
    // Inside the drag-detect area nothing starts.
    inner->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(press.X, press.Y));
    inner->Perform(WM_MOUSEMOVE, MK_LBUTTON, MakeLParam(press.X + 1, press.Y));
    EXPECT_FALSE(controller()->IsDragging());
    EXPECT_EQ(list()->PressedIndex(), index);
    inner->Perform(WM_MOUSEMOVE, MK_LBUTTON, MakeLParam(press.X + 40, press.Y));
    ASSERT_TRUE(controller()->IsDragging());
    EXPECT_EQ(list()->PressedIndex(), -1);
    // The dragged image is the entry's.
    auto* object = dynamic_cast<TvlGridColumnHeaderMovingObject*>(controller()->DragAndDropObject());
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->SourceItem(), column);
    TRect source;
    object->GetSourceItemBounds(source);
    EXPECT_EQ(source.Width(), item.Width());
    EXPECT_EQ(source.Height(), item.Height());

    const TRect first = header()->Items(0)->Bounds;
    send(WM_MOUSEMOVE, first.Left + 2, first.Top + 5);
    send(WM_MOUSEMOVE, first.Left + 2, first.Top + 5);
    send(WM_LBUTTONUP, first.Left + 2, first.Top + 5);
    EXPECT_TRUE(column->Visible());
    EXPECT_EQ(f.view->VisibleColumns(0), column);
    EXPECT_EQ(list()->IndexOfItem(column), -1);
}

TEST_F(Customization, HidingTheSiteOrClosingTheFormEndsCustomization)
{
    controller()->SetCustomization(true);
    ASSERT_NE(form(), nullptr);
    TvlTimer* timer = form()->VisibilityTimer();
    EXPECT_TRUE(timer->Enabled());
    FreeWatch watch;
    form()->FreeNotification(&watch);

    // The check runs in the form's own timer tick; the form goes only after
    // the tick returned.
    f.grid->SetVisible(false);
    timer->TimeOut();
    EXPECT_FALSE(controller()->Customization());
    EXPECT_EQ(form(), nullptr);
    EXPECT_EQ(customizationEvents, 2);
    EXPECT_EQ(watch.freed, 0);
    EXPECT_FALSE(timer->Enabled());
    processMessages();
    EXPECT_EQ(watch.freed, 1);

    f.grid->SetVisible(true);
    f.grid->LayoutChanged();
    controller()->SetCustomization(true);
    ASSERT_NE(form(), nullptr);
    form()->Close();
    processMessages();
    EXPECT_FALSE(controller()->Customization());
    EXPECT_EQ(form(), nullptr);
    EXPECT_EQ(customizationEvents, 4);
}

// The entries sit inside a one-pixel frame: a single dark line under a
// look with thick borders, a sunken edge under a flat one.
TEST_F(Customization, TheListFramesItsEntriesByTheGridsLook)
{
    controller()->SetCustomization(true);
    ASSERT_NE(list(), nullptr);
    const TRect inner = list()->InnerList()->BoundsRect();
    EXPECT_EQ(inner, Rect(1, 1, list()->Width() - 1, list()->Height() - 1));
    struct Case {
        TvlLookAndFeelKind kind;
        TColor topLeft, bottomRight;
    };
    for (const Case& c : {Case{lfStandard, clWindowFrame, clWindowFrame}, Case{lfUltraFlat, clBtnShadow, clBtnHighlight}}) {
        SCOPED_TRACE(int(c.kind));
        f.grid->LookAndFeel()->SetKind(c.kind);
        f.grid->LookAndFeel()->SetNativeStyle(false);
        QImage image(list()->Width(), list()->Height(), QImage::Format_RGB32);
        list()->PaintTo(image);
        EXPECT_EQ(image.pixel(0, list()->Height() / 2), TableJobList::rgb(ColorToRGB(c.topLeft)));
        EXPECT_EQ(image.pixel(list()->Width() / 2, 0), TableJobList::rgb(ColorToRGB(c.topLeft)));
        EXPECT_EQ(image.pixel(list()->Width() - 1, list()->Height() / 2), TableJobList::rgb(ColorToRGB(c.bottomRight)));
    }
}

// Below its entries the list shows the header face of the grid's look, and
// takes the new look's face when the look changes while it is open.
TEST_F(Customization, TheListsEmptyPartHasTheLooksHeaderFace)
{
    controller()->SetCustomization(true);
    ASSERT_NE(list(), nullptr);
    std::vector<QRgb> faces;
    for (const TvlLookAndFeelKind kind : {lfStandard, lfFlat, lfUltraFlat, lfOffice11}) {
        SCOPED_TRACE(int(kind));
        f.grid->LookAndFeel()->SetKind(kind);
        f.grid->LookAndFeel()->SetNativeStyle(false);
        const QRgb face = TableJobList::rgb(ColorToRGB(list()->LookAndFeelPainter()->DefaultHeaderColor()));
        QImage image(list()->Width(), list()->Height(), QImage::Format_RGB32);
        image.fill(Qt::black);
        list()->PaintTo(image);
        ASSERT_LT(list()->Count() * list()->ItemHeight(), list()->Height() - 8) << "room below the entries";
        EXPECT_EQ(image.pixel(list()->Width() / 2, list()->Height() - 4), face);
        faces.push_back(face);
    }
    EXPECT_EQ(faces[0], TableJobList::rgb(ColorToRGB(clBtnFace)));
    EXPECT_NE(faces[3], faces[0]) << "the Office 11 look has a face of its own";
}

// A look whose headers have wider borders than the standard one.
struct WideHeaderLook : TvlStandardLookAndFeelPainter {
    int HeaderBorderWidth() const override { return 4; }
};

// The list's entries are drawn as headers: when the grid's look changes
// while the form is open, they are measured again.
TEST_F(Customization, TheListMeasuresItsEntriesAgainWhenTheGridsLookChanges)
{
    controller()->SetCustomization(true);
    ASSERT_NE(list(), nullptr);
    const int before = list()->ItemHeight();
    static const WideHeaderLook wide;
    TvlExtendedStylePainters* registry = GetSkinPainterRegistry();
    ASSERT_NE(registry, nullptr);
    auto* entry = new TvlExtendedStylePainter(QStringLiteral("WideHeaderLook"), &wide);  // freed below
    registry->Add(entry);
    f.grid->LookAndFeel()->SetSkinName(QStringLiteral("WideHeaderLook"));
    EXPECT_EQ(list()->ItemHeight(), before + 2 * (4 - 1));
    f.grid->LookAndFeel()->SetSkinName(String());
    EXPECT_EQ(list()->ItemHeight(), before);
    registry->Remove(entry);
    delete entry;
}

TEST_F(Customization, WithoutColumnMovingTheColumnsTabIsHidden)
{
    f.view->OptionsCustomize()->SetColumnMoving(false);
    controller()->SetCustomization(true);
    auto* tableForm = dynamic_cast<TvlCustomGridTableCustomizationForm*>(form());
    ASSERT_NE(tableForm, nullptr);
    EXPECT_FALSE(tableForm->ItemsPage()->TabVisible());
    // Nothing can move: nothing is listed.
    EXPECT_EQ(list()->Count(), 0);
}

}  // namespace
