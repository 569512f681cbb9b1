// The tab strips of details sites: the grid's top-level tabs laid out on
// top or on the left of its client, their accelerators, clicks and hit
// tests, the first visible tab kept across layouts, tabs of empty details,
// row tabs without accelerators, a master row's tabs closing with the grid
// line, and opening a tab by resting a drag on it (on a clock the test
// drives).
#include "ui/grid/vlGridLevelTabs.h"

#include <QImage>
#include <gtest/gtest.h>

#include "GridRecorder.h"
#include "JobListFixture.h"
#include "tests/ui/foundation/ControlFixtures.h"
#include "ui/controls/vlPCPainters.h"
#include "ui/foundation/vxCore.h"
#include "ui/grid/vlGrid.h"
#include "ui/grid/vlGridTableViewInfoDetailsTabs.h"

using namespace gridtest;

namespace {

struct LevelTabs : TControlUnitFixture {
    LevelTabs()
    {
        AddvxCoreUnit(More);
        AddvlPCUnit(More);
        AddvlPCPaintersUnit(More);
        More.Initialize();
        Form->Font()->SetName(QStringLiteral("DejaVu Sans"));
        Form->Font()->SetHeight(-11);
    }
    ~LevelTabs() override
    {
        delete grid;
        App->ProcessMessages();  // tab controls retired inside their own handlers go now
        sharedLog().clear();
        More.Finalize();
    }

    // A 300 x 200 grid on the form with one top level per caption.
    void make(std::initializer_list<const char*> ACaptions, TvlGridDetailTabsPosition APosition = dtpTop, int AWidth = 300)
    {
        grid = TvlCustomGrid::Create<TvlGrid>(&owner);
        grid->SetParent(Form.get());
        grid->SetBounds(0, 0, AWidth, 200);
        grid->RootLevelOptions()->SetDetailTabsPosition(APosition);
        grid->OnActiveTabChanged = TvlGridActiveTabChangedEvent::FromFunction([this](TvlCustomGrid*, TvlGridLevel*) { ++tabChanges; });
        int i = 0;
        for (const char* caption : ACaptions) {
            auto* level = TvlGridLevel::Create<TvlGridLevel>(&owner);
            level->SetCaption(QString::fromUtf8(caption));
            grid->RootLevel()->AddChild(level);
            auto* view = TvlCustomGridView::Create<RecordingView>(&owner, grid);
            view->SetName(QStringLiteral("View%1").arg(++i));
            level->SetGridView(view);
            levels.push_back(level);
            views.push_back(view);
        }
        grid->LayoutChanged();
        tabChanges = 0;
    }
    TvlGridTopDetailsSiteViewInfo* site() const { return grid->ViewInfo()->DetailsSiteViewInfo(); }
    TvlCustomGridDetailsSiteTabsViewInfo* tabs() const { return site()->TabsViewInfo(); }
    TvlGridLevelTabControl* tabControl() const { return tabs()->TabControl(); }
    // The middle of a tab, in the grid's coordinates.
    TPoint tabPoint(int ATabIndex) const
    {
        const TRect r = tabControl()->Tabs()->GetTab(ATabIndex)->VisibleBounds();
        return TPoint{tabControl()->Left() + (r.Left + r.Right) / 2, tabControl()->Top() + (r.Top + r.Bottom) / 2};
    }
    // A plain tab control with the same tabs and settings measures the strip.
    TRect plainDisplayRect(std::initializer_list<const char*> ACaptions, TvlTabPosition APosition)
    {
        TvlTabControl plain(nullptr);
        plain.SetParent(Form.get());
        plain.SetBounds(0, 0, 300, 200);
        plain.Font()->Assign(grid->Font());
        plain.SetIsTabsContainer(true);
        plain.SetRotate(APosition == tpLeft);
        plain.SetTabPosition(APosition);
        for (const char* caption : ACaptions)
            plain.Tabs()->Add(QString::fromUtf8(caption));
        return plain.GetDisplayRect();
    }
    void dragOver(TPoint P, TDragState AState = dsDragMove)
    {
        bool accept = false;
        grid->DragOver(nullptr, P.X, P.Y, AState, accept);
    }

    TStartupList More;
    TComponent owner{nullptr};
    TvlGrid* grid = nullptr;
    std::vector<TvlGridLevel*> levels;
    std::vector<RecordingView*> views;
    int tabChanges = 0;
};

TEST_F(LevelTabs, TopTabsGiveTheStripHeightAndTheClientBelow)
{
    make({"&Alpha", "&Beta"});
    ASSERT_NE(tabs(), nullptr);
    const int strip = plainDisplayRect({"&Alpha", "&Beta"}, tpTop).Top;
    ASSERT_GT(strip, 10);
    const TRect c = grid->GetClientBounds();
    EXPECT_EQ(tabs()->Bounds(), (TRect{c.Left, c.Top, c.Right, c.Top + strip}));
    EXPECT_EQ(tabControl()->Parent(), grid);
    EXPECT_EQ(tabControl()->BoundsRect(), tabs()->Bounds());
    ASSERT_EQ(tabControl()->Tabs()->Count(), 2);
    EXPECT_EQ(tabControl()->Tabs()->GetTab(0)->Caption(), QStringLiteral("&Alpha"));
    EXPECT_EQ(tabControl()->TabLevel(1), levels[1]);
    EXPECT_EQ(tabControl()->TabIndex(), 0);
    TRect client;
    site()->GetClientBounds(client);
    EXPECT_EQ(client, (TRect{c.Left, c.Top + strip, c.Right, c.Bottom}));
    EXPECT_EQ(views[0]->GetSiteBounds(), client);
    EXPECT_EQ(site()->NonClientHeight(), strip);
}

TEST_F(LevelTabs, LeftTabsTurnAndPushTheClientRight)
{
    make({"&Alpha", "&Beta"}, dtpLeft);
    ASSERT_NE(tabs(), nullptr);
    EXPECT_TRUE(tabControl()->Rotate());
    EXPECT_EQ(tabControl()->TabPosition(), tpLeft);
    const int strip = plainDisplayRect({"&Alpha", "&Beta"}, tpLeft).Left;
    ASSERT_GT(strip, 10);
    const TRect c = grid->GetClientBounds();
    EXPECT_EQ(tabs()->Bounds(), (TRect{c.Left, c.Top, c.Left + strip, c.Bottom}));
    EXPECT_EQ(views[0]->GetSiteBounds(), (TRect{c.Left + strip, c.Top, c.Right, c.Bottom}));
}

TEST_F(LevelTabs, WithoutTabsTheViewTakesTheWholeGrid)
{
    make({"&Alpha", "&Beta"}, dtpNone);
    EXPECT_EQ(tabs(), nullptr);
    EXPECT_EQ(views[0]->GetSiteBounds(), grid->GetClientBounds());
    for (int i = 0; i < grid->ControlCount(); ++i)
        EXPECT_EQ(dynamic_cast<TvlGridLevelTabControl*>(grid->Controls(i)), nullptr);
}

TEST_F(LevelTabs, AltLetterActivatesTheLevelOnce)
{
    make({"&Alpha", "&Beta", "Gamma"});
    Form->Show();  // accelerators reach only what can be used
    EXPECT_NE(Form->Perform(CM_DIALOGCHAR, WPARAM(u'b'), 0), 0);
    EXPECT_EQ(grid->ActiveLevel(), levels[1]);
    EXPECT_EQ(grid->FocusedView(), views[1]);
    EXPECT_EQ(tabChanges, 1);
    // The strip made for the new layout shows the level as selected.
    EXPECT_EQ(tabControl()->TabIndex(), 1);
    EXPECT_EQ(views[1]->GetSiteBounds().Top, tabs()->Bounds().Bottom);

    // No tab answers to a letter that is not an accelerator, nor the tab
    // control to the character on its own.
    for (const char16_t c : {u'g', u'x'})
        EXPECT_EQ(Form->Perform(CM_DIALOGCHAR, WPARAM(c), 0), 0) << char(c);
    EXPECT_EQ(tabControl()->Perform(CM_DIALOGCHAR, WPARAM(u'a'), 0), 0);
    EXPECT_EQ(grid->ActiveLevel(), levels[1]);
    EXPECT_EQ(tabChanges, 1);
}

TEST_F(LevelTabs, TheAcceleratorIsUnderlinedNotShown)
{
    make({"&Alpha", "&Beta"});
    auto draw = [this](const char* AText) {
        QImage image(80, 20, QImage::Format_RGB32);
        image.fill(QColor(0x12, 0x34, 0x56));  // a colour the text never paints
        TDeviceContext dc(&image);
        TCanvas canvas;
        canvas.SetHandle(&dc);
        TvlCanvas vlCanvas(&canvas);
        vlCanvas.SetFont(grid->Font());
        vlCanvas.Font()->SetColor(clBlack);
        tabControl()->Painter()->DrawTabText(&vlCanvas, QString::fromLatin1(AText), 0, TRect{0, 0, 80, 20});
        canvas.SetHandle(nullptr);
        return image;
    };
    // Columns and rows that hold ink.
    auto ink = [](const QImage& AImage, bool ARows) {
        std::vector<int> result;
        for (int a = 0; a < (ARows ? AImage.height() : AImage.width()); ++a)
            for (int b = 0; b < (ARows ? AImage.width() : AImage.height()); ++b)
                if ((AImage.pixel(ARows ? b : a, ARows ? a : b) & 0xFFFFFF) != 0x123456) {
                    result.push_back(a);
                    break;
                }
        return result;
    };
    const QImage marked = draw("&Beta");
    const QImage plain = draw("Beta");
    // The text ends where the plain text does (no ampersand drawn) and
    // gains a row of ink below it: the underline.
    ASSERT_FALSE(ink(plain, false).empty());
    EXPECT_EQ(ink(marked, false).back(), ink(plain, false).back());
    EXPECT_GT(ink(marked, true).back(), ink(plain, true).back());
}

TEST_F(LevelTabs, AClickOnATabSelectsItsLevelAndReachesTheGrid)
{
    make({"&Alpha", "&Beta"});
    TPoint down{-1, -1};
    grid->OnMouseDown = TMouseEvent::FromFunction([&down](TObject*, TMouseButton, TShiftState, int X, int Y) { down = TPoint{X, Y}; });
    const TPoint p = tabPoint(1);
    TvlGridLevelTabControl* control = tabControl();
    const TPoint local{p.X - control->Left(), p.Y - control->Top()};
    control->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(local.X, local.Y));
    EXPECT_EQ(grid->ActiveLevel(), levels[1]);
    EXPECT_EQ(down, p);
    // The control that took the press is gone from the grid; the new one
    // gets the release.
    EXPECT_NE(tabControl(), control);
    tabControl()->Perform(WM_LBUTTONUP, 0, MakeLParam(local.X, local.Y));
    App->ProcessMessages();
    EXPECT_EQ(grid->ActiveLevel(), levels[1]);
}

TEST_F(LevelTabs, ATabHitTestNamesItsLevelAndTheGrid)
{
    make({"&Alpha", "&Beta"});
    const std::unique_ptr<TvlCustomGridHitTest> onTab = grid->ViewInfo()->GetHitTest(tabPoint(1).X, tabPoint(1).Y);
    ASSERT_EQ(onTab->HitTestCode(), 50);
    const auto* tab = static_cast<const TvlGridDetailsSiteTabHitTest*>(onTab.get());
    EXPECT_EQ(tab->Level, levels[1]);
    EXPECT_EQ(tab->Grid, grid);
    EXPECT_EQ(tab->HitPoint, (TPoint{tabPoint(1).X, tabPoint(1).Y}));
    const std::unique_ptr<TvlCustomGridHitTest> copy = onTab->Clone();
    EXPECT_EQ(static_cast<const TvlGridDetailsSiteTabHitTest*>(copy.get())->Level, levels[1]);
    // Beside the tabs in the strip, and in the view below, there is no tab.
    EXPECT_NE(grid->ViewInfo()->GetHitTest(290, 5)->HitTestCode(), 50);
    EXPECT_NE(grid->ViewInfo()->GetHitTest(150, 150)->HitTestCode(), 50);
}

TEST_F(LevelTabs, RelayoutKeepsTheFirstVisibleTab)
{
    make({"First level", "Second level", "Third level", "Fourth level", "Fifth level", "Sixth level"}, dtpTop, 160);
    ASSERT_FALSE(tabControl()->IsLastTabFullyVisible());
    tabs()->SetFirstVisibleTab(2);
    ASSERT_EQ(tabs()->GetFirstVisibleTab(), 2);
    const int calculations = grid->ViewInfo()->CalculationCount();
    grid->LayoutChanged();
    ASSERT_GT(grid->ViewInfo()->CalculationCount(), calculations);
    EXPECT_EQ(tabs()->GetFirstVisibleTab(), 2);
}

TEST_F(LevelTabs, EmptyDetailsGetNoTabUnlessActive)
{
    make({"&Alpha", "&Beta", "&Gamma"});
    grid->RootLevelOptions()->SetTabsForEmptyDetails(false);
    grid->LayoutChanged();
    // The recording views hold no records: only the active level keeps its tab.
    ASSERT_EQ(tabControl()->Tabs()->Count(), 1);
    EXPECT_EQ(tabControl()->TabLevel(0), levels[0]);
    levels[2]->SetVisible(false);
    grid->RootLevelOptions()->SetTabsForEmptyDetails(true);
    grid->LayoutChanged();
    EXPECT_EQ(tabControl()->Tabs()->Count(), 2);
}

// A details site that does not underline accelerators, as a master row's
// tabs are unless the row is focused.
class RowSite : public TvlCustomGridDetailsSiteViewInfo {
public:
    RowSite(TvlGridLevel* ALevel, TWinControl* AContainer) : TvlCustomGridDetailsSiteViewInfo(ALevel), FContainer(AContainer) {}
    int GetMaxHeight() const override { return 200; }
    int GetMaxWidth() const override { return 300; }
    TvlCustomGridView* GetActiveGridViewValue() const override { return nullptr; }
    TvlGridLevel* GetActiveLevel() const override { return Level()->VisibleCount() > 0 ? Level()->VisibleItems(0) : nullptr; }
    TvlLookAndFeelPainterClass GetLookAndFeelPainter() const override { return TvlStandardLookAndFeelPainter::Instance(); }
    void ActivateLevel(TvlGridLevel* ALevel, bool) override { Activated = ALevel; }
    bool HasData(TvlGridLevel*) const override { return true; }
    TvlCanvas* GetCanvas() const override { return nullptr; }
    TWinControl* GetContainer() const override { return FContainer; }
    void InitTabHitTest(TvlGridDetailsSiteTabHitTest*) override {}
    TvlCustomGridRecord* GetMasterRecord() const override { return nullptr; }
    bool SupportsTabAccelerators() const override { return Accelerators; }
    TTabsViewInfoClass GetTabsViewInfoClass() const override
    {
        if (MasterRowTabs && Level()->Options()->DetailTabsPosition() == dtpLeft)
            return &vlGridCreate<TvlGridMasterDataRowDetailsSiteLeftTabsViewInfo, TvlCustomGridDetailsSiteTabsViewInfo,
                                 TvlCustomGridDetailsSiteViewInfo*>;
        return TvlCustomGridDetailsSiteViewInfo::GetTabsViewInfoClass();
    }
    bool Accelerators = false;
    bool MasterRowTabs = false;
    TvlGridLevel* Activated = nullptr;

private:
    TWinControl* FContainer;
};

TEST_F(LevelTabs, RowTabsDropTheAmpersandAndShowALiteralOne)
{
    std::unique_ptr<TvlGridLevel> master(TvlGridLevel::Create<TvlGridLevel>(nullptr));
    master->Options()->SetDetailTabsPosition(dtpTop);
    TvlGridLevel* orders = TvlGridLevel::Create<TvlGridLevel>(master.get());
    orders->SetCaption(QStringLiteral("&Orders"));
    master->AddChild(orders);
    TvlGridLevel* research = TvlGridLevel::Create<TvlGridLevel>(master.get());
    research->SetCaption(QStringLiteral("R&&D &Notes"));
    master->AddChild(research);

    RowSite site(master.get(), Form.get());
    site.AfterConstruction();
    ASSERT_NE(site.TabsViewInfo(), nullptr);
    TvlGridLevelTabControl* control = site.TabsViewInfo()->TabControl();
    EXPECT_FALSE(control->ShowAccelerators());
    EXPECT_EQ(control->Tabs()->GetTab(0)->Caption(), QStringLiteral("Orders"));
    EXPECT_EQ(control->Tabs()->GetTab(1)->Caption(), QStringLiteral("R&&D Notes"));
    site.Calculate(0, 0);
    EXPECT_FALSE(site.ProcessDialogChar(u'n'));
    EXPECT_EQ(site.Activated, nullptr);

    // The focused row shows them, and then its accelerators work.
    Form->Show();
    site.Accelerators = true;
    site.RefreshTabCaptions();
    EXPECT_EQ(control->Tabs()->GetTab(1)->Caption(), QStringLiteral("R&&D &Notes"));
    EXPECT_TRUE(site.ProcessDialogChar(u'n'));
    EXPECT_EQ(site.Activated, research);

    // A level that goes takes its tab with it.
    delete orders;
    ASSERT_EQ(control->Tabs()->Count(), 1);
    EXPECT_EQ(control->TabLevel(0), research);
}

// The left tabs of a master row of the job list's view: with horizontal
// grid lines they end in a line of the grid-line colour.
TEST_F(LevelTabs, MasterRowTabsCloseWithTheGridLine)
{
    JobListFixture jobs;
    TvlGridLevel* detail = TvlGridLevel::Create<TvlGridLevel>(&jobs.form);
    detail->SetCaption(QStringLiteral("&Orders"));
    jobs.level->AddChild(detail);
    jobs.level->Options()->SetDetailTabsPosition(dtpLeft);
    jobs.grid->LayoutChanged();

    struct Measure {
        int height;
        TRect control;
        TRect strip;
    };
    auto measure = [&](TvlGridLines ALines, bool AMasterRow) {
        jobs.view->OptionsView()->SetGridLines(ALines);
        RowSite site(jobs.level, Form.get());
        site.MasterRowTabs = AMasterRow;
        site.AfterConstruction();
        site.Calculate(0, 0);
        return Measure{site.TabsViewInfo()->Height(), site.TabsViewInfo()->TabControl()->BoundsRect(), site.TabsViewInfo()->Bounds()};
    };
    const Measure plain = measure(glBoth, false);
    const Measure both = measure(glBoth, true);
    const Measure vertical = measure(glVertical, true);
    EXPECT_EQ(both.height, plain.height + 1);
    EXPECT_EQ(vertical.height, plain.height);
    EXPECT_EQ(both.control.Bottom, both.strip.Bottom - 1);
    EXPECT_EQ(vertical.control, vertical.strip);

    // The line is painted across the strip's last pixel row.
    jobs.view->OptionsView()->SetGridLines(glHorizontal);
    RowSite site(jobs.level, Form.get());
    site.MasterRowTabs = true;
    site.AfterConstruction();
    site.Calculate(0, 0);
    QImage image(site.Width(), site.Height(), QImage::Format_RGB32);
    image.fill(Qt::magenta);
    TDeviceContext dc(&image);
    TCanvas canvas;
    canvas.SetHandle(&dc);
    TvlCanvas vlCanvas(&canvas);
    site.TabsViewInfo()->Paint(&vlCanvas);
    canvas.SetHandle(nullptr);
    const TRect strip = site.TabsViewInfo()->Bounds();
    const TColor silver = ColorToRGB(clSilver);
    EXPECT_EQ(image.pixel(strip.Left + 2, strip.Bottom - 1) & 0xFFFFFF, qRgb(GetRValue(silver), GetGValue(silver), GetBValue(silver)) & 0xFFFFFF);
    EXPECT_EQ(image.pixel(strip.Left + 2, strip.Bottom - 2) & 0xFFFFFF, qRgb(255, 0, 255) & 0xFFFFFF);
}

// ---- drag opening ---------------------------------------------------------------------------------

TEST_F(LevelTabs, ADragRestingOnATabSwitchesOnce)
{
    make({"&Alpha", "&Beta", "&Gamma"});
    ASSERT_EQ(grid->DragOpeningWaitTime(), 800);
    dragOver(tabPoint(1));
    Clock.Advance(400);
    dragOver(TPoint{tabPoint(1).X + 2, tabPoint(1).Y});  // moving on the same tab does not restart
    Clock.Advance(399);
    EXPECT_EQ(grid->ActiveLevel(), levels[0]);
    Clock.Advance(1);
    EXPECT_EQ(grid->ActiveLevel(), levels[1]);
    EXPECT_EQ(tabChanges, 1);
    // The timer stopped in its own tick: no further switch.
    Clock.Advance(5000);
    EXPECT_EQ(tabChanges, 1);
    ASSERT_NE(grid->Controller()->DragOpenTimer(), nullptr);
    EXPECT_FALSE(Clock.IsRunning(grid->Controller()->DragOpenTimer()->EventID()));
    grid->DoEndDrag(nullptr, 0, 0);
    EXPECT_EQ(grid->Controller()->DragOpenTimer(), nullptr);
}

TEST_F(LevelTabs, LeavingEarlyDoesNotSwitchAndAnotherTabRestartsTheWait)
{
    make({"&Alpha", "&Beta", "&Gamma"});
    dragOver(tabPoint(1));
    Clock.Advance(700);
    dragOver(TPoint{150, 150});  // over the view: the wait ends
    Clock.Advance(1000);
    dragOver(tabPoint(1));
    Clock.Advance(700);
    dragOver(tabPoint(1), dsDragLeave);
    Clock.Advance(1000);
    EXPECT_EQ(grid->ActiveLevel(), levels[0]);
    EXPECT_EQ(tabChanges, 0);

    // Through the tab control, as the drag finds it under the pointer.
    TvlGridLevelTabControl* control = tabControl();
    bool accept = false;
    control->DragOver(nullptr, tabPoint(1).X - control->Left(), tabPoint(1).Y - control->Top(), dsDragMove, accept);
    Clock.Advance(700);
    dragOver(tabPoint(2));
    Clock.Advance(700);
    EXPECT_EQ(grid->ActiveLevel(), levels[0]);
    Clock.Advance(100);
    EXPECT_EQ(grid->ActiveLevel(), levels[2]);
    EXPECT_EQ(tabChanges, 1);
}

TEST_F(LevelTabs, ALevelThatGoesDuringTheWaitIsNotOpened)
{
    make({"&Alpha", "&Beta", "&Gamma"});
    dragOver(tabPoint(2));
    Clock.Advance(400);
    delete levels[2];
    EXPECT_EQ(grid->Controller()->DragOpenInfo(), nullptr);
    Clock.Advance(1000);
    EXPECT_EQ(grid->ActiveLevel(), levels[0]);
    EXPECT_EQ(tabChanges, 0);
}

TEST_F(LevelTabs, WithoutDragOpeningTabsNeverOpen)
{
    make({"&Alpha", "&Beta"});
    grid->SetDragOpening(false);
    dragOver(tabPoint(1));
    Clock.Advance(2000);
    EXPECT_EQ(grid->ActiveLevel(), levels[0]);
    EXPECT_EQ(grid->Controller()->DragOpenTimer(), nullptr);
}

}  // namespace
