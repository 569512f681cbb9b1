// Levels: their tree, clamped settings, display captions, view binding and
// tab styles, and the details site that shows a level's active view.
#include "ui/grid/vlGridLevel.h"

#include <gtest/gtest.h>

#include <QLocale>

#include "FramedLook.h"
#include "GridRecorder.h"

using namespace gridtest;

namespace {

// A maximum of 0 means no limit, so 250 passes unchanged under it, while under 100 the same 250 is
// cut to 100. A negative height is raised to 0, as the -5 case shows.
TEST(GridLevel, CheckHeightClampsToTheMaximum)
{
    TvlGridLevel* level = TvlGridLevel::Create<TvlGridLevel>(nullptr);
    // The level is created without an owner component, so this pointer frees it when the test
    // ends, also after a failed check.
    std::unique_ptr<TvlGridLevel> owner(level);
    struct Case {
        int max, height, expected;
    } cases[] = {{100, 250, 100}, {100, 80, 80}, {100, -5, 0}, {0, 250, 250}};
    for (const Case& c : cases) {
        level->SetMaxDetailHeight(c.max);
        int height = c.height;
        level->CheckHeight(height);
        EXPECT_EQ(height, c.expected) << c.max << " " << c.height;
    }
    // Negative settings are corrected when they are assigned, not when they are read by the
    // layout: the height and the frame width stop at 0, the image index at -1. A maximum of -3 is
    // therefore stored as 0, which CheckHeight takes as no limit.
    level->SetMaxDetailHeight(-3);
    EXPECT_EQ(level->MaxDetailHeight(), 0);
    level->SetImageIndex(-7);
    EXPECT_EQ(level->ImageIndex(), -1);
    level->Options()->SetDetailFrameWidth(-2);
    EXPECT_EQ(level->Options()->DetailFrameWidth(), 0);
}

TEST(GridLevel, DisplayCaptionDropsAcceleratorMarkers)
{
    std::unique_ptr<TvlGridLevel> level(TvlGridLevel::Create<TvlGridLevel>(nullptr));
    // A single marker disappears, a doubled one leaves one literal ampersand ("A&&B" gives "A&B"),
    // and a marker at the very end, with no character after it, is dropped as well.
    const std::pair<const char*, const char*> cases[] = {
        {"&Files", "Files"}, {"Save &As", "Save As"}, {"A&&B", "A&B"}, {"end&", "end"}, {"", ""}, {"plain", "plain"},
    };
    for (const auto& [caption, expected] : cases) {
        level->SetCaption(QString::fromUtf8(caption));
        EXPECT_EQ(level->GetDisplayCaption(), QString::fromUtf8(expected)) << caption;
    }
    // The character after the marker takes four bytes in UTF-8 and so two code units in a QString.
    // Both must survive when the marker goes, or the caption would hold half a character.
    level->SetCaption(QString::fromUtf8("&\xF0\x9F\x8E\xAC clips"));
    EXPECT_EQ(level->GetDisplayCaption(), QString::fromUtf8("\xF0\x9F\x8E\xAC clips"));
}

// On a Chinese, Japanese or Korean system a "(&X)" accelerator goes whole;
// elsewhere only its marker goes.
TEST(GridLevel, DisplayCaptionDropsABracketedAcceleratorOnEastAsianSystems)
{
    std::unique_ptr<TvlGridLevel> level(TvlGridLevel::Create<TvlGridLevel>(nullptr));
    // The default locale belongs to the whole process. It is kept here because the loop replaces
    // it for each case.
    const QLocale saved;
    struct Case {
        QLocale::Language Language;
        const char* Caption;
        const char* Expected;
    };
    // A bracketed accelerator goes whole only when it is complete and holds exactly one character,
    // which may span two code units. "(&F" lacks its closing bracket and "(&FG)" holds two
    // letters, so these lose just the marker. Spaces around the bracket stay, hence the double
    // space in "Files  here".
    const Case cases[] = {
        {QLocale::Japanese, "\xE3\x83\x95\xE3\x82\xA1\xE3\x82\xA4\xE3\x83\xAB(&F)", "\xE3\x83\x95\xE3\x82\xA1\xE3\x82\xA4\xE3\x83\xAB"},
        {QLocale::Chinese, "Files (&F) here", "Files  here"},
        {QLocale::Korean, "(&\xF0\x9F\x8E\xAC)clips", "clips"},
        {QLocale::Korean, "(&F", "(F"},
        {QLocale::Korean, "(&FG)", "(FG)"},
        {QLocale::English, "Files(&F)", "Files(F)"},
    };
    for (const Case& c : cases) {
        QLocale::setDefault(QLocale(c.Language));
        level->SetCaption(QString::fromUtf8(c.Caption));
        EXPECT_EQ(level->GetDisplayCaption(), QString::fromUtf8(c.Expected)) << c.Caption;
    }
    // Failed EXPECT checks do not leave the test, so this line is reached after a mismatch too and
    // later tests see the locale they started with.
    QLocale::setDefault(saved);
}

// With three levels the valid positions are 0 to 2: a move to 10 lands on 2 and a move to -4 on 0.
TEST(GridLevel, MoveChildClampsTheIndex)
{
    GridFixture f(3);
    TvlGridRootLevel* root = f.grid->RootLevel();
    root->MoveChild(f.levels[0], 10);
    EXPECT_EQ(root->Items(2), f.levels[0]);
    EXPECT_EQ(f.levels[0]->Index(), 2);
    root->MoveChild(f.levels[0], -4);
    EXPECT_EQ(root->Items(0), f.levels[0]);
    // The two moves have restored the starting order, so hiding the middle level makes visible
    // index 1 stand for the item at index 2. Visible indexes and plain indexes must not be mixed.
    f.levels[1]->SetVisible(false);
    EXPECT_EQ(root->VisibleCount(), 2);
    EXPECT_EQ(root->VisibleItems(1), f.levels[2]);
}

// A view and a level are bound one to one. Giving views[0] to the second level empties the first
// and displaces views[1], which still exists but has no level.
TEST(GridLevel, AViewMovesBetweenLevels)
{
    GridFixture f(2);
    f.levels[1]->SetGridView(f.views[0]);
    EXPECT_EQ(f.levels[0]->GridView(), nullptr);
    EXPECT_EQ(f.levels[1]->GridView(), f.views[0]);
    EXPECT_EQ(f.views[0]->Level(), f.levels[1]);
    EXPECT_EQ(f.views[1]->Level(), nullptr);
    EXPECT_FALSE(f.views[0]->IsPattern());
}

TEST(GridLevel, ChangesReachTheGridAsSizeChanges)
{
    GridFixture f;
    // An open update holds the changes back so that they can be counted: one for the caption, one
    // for the frame colour.
    f.grid->BeginUpdate();
    f.levels[0]->SetCaption(QStringLiteral("Jobs"));
    f.levels[0]->Options()->SetDetailFrameColor(clRed);
    EXPECT_EQ(f.grid->PendingChangeCount(), 2);
    // Assigning the value a level already has is no change, so the count stays at 2.
    f.levels[0]->SetCaption(QStringLiteral("Jobs"));
    EXPECT_EQ(f.grid->PendingChangeCount(), 2);
    f.grid->CancelUpdate();
    EXPECT_EQ(f.grid->RootLevelOptions()->DetailFrameWidth(), 0);
    EXPECT_EQ(f.levels[0]->Options()->DetailFrameWidth(), 1);
    EXPECT_EQ(f.levels[0]->Options()->GetDetailFrameColor(), clRed);
}

TEST(GridLevel, TabStylesResolveWithTheEvents)
{
    GridFixture f(2);
    TvlStyleRepository repository(nullptr);
    auto* red = static_cast<TvlStyle*>(repository.CreateStyle());
    red->SetColor(clRed);
    TvlGridLevelStyles* styles = f.grid->RootLevelStyles();
    TvlViewParams params;
    styles->GetDefaultTabParams(params);
    EXPECT_EQ(params.Color, clBtnFace);
    EXPECT_EQ(params.Font, f.grid->Font());
    // The handler may leave the style null. The tab then falls back to its default colour, as the
    // levels[0] check below shows.
    styles->OnGetTabStyle = TvlGridLevelGetTabStyleEvent::FromFunction(
        [&](TvlGridLevel*, TvlGridLevel* tab, TvlCustomStyle*& style) { style = tab == f.levels[1] ? red : nullptr; });
    styles->GetTabParams(nullptr, f.levels[1], params);
    EXPECT_EQ(params.Color, clRed);
    styles->GetTabParams(nullptr, f.levels[0], params);
    EXPECT_EQ(params.Color, clBtnFace);
    // With no style set the strip's background resolves to clDefault, unlike a tab, which gets a
    // real colour.
    TvlViewParams background;
    styles->ResolveViewParams(TvlGridLevelStyles::lsTabsBackground, nullptr, nullptr, background);
    EXPECT_EQ(background.Color, clDefault);
}

// Unset, a tab's face and a detail's frame take the colours of the grid's
// look: the face paired with the tab text colour, the text slot beside the
// frame face. The built-in looks share that slot, so a look of its own
// shows that the frame asks the look and holds no colour of its own.
TEST(GridLevel, TheDefaultTabAndFrameColoursFollowTheGridsLook)
{
    GridFixture f(2);
    TvlGridLevelStyles* styles = f.grid->RootLevelStyles();
    TvlGridLevelOptions* options = f.levels[0]->Options();
    std::vector<TColor> tabs;
    for (const TvlLookAndFeelKind kind : {lfStandard, lfOffice11}) {
        SCOPED_TRACE(int(kind));
        f.grid->LookAndFeel()->SetNativeStyle(false);
        f.grid->LookAndFeel()->SetKind(kind);
        TvlLookAndFeelPainterClass painter = f.grid->LookAndFeelPainter();
        TvlViewParams params;
        styles->GetDefaultTabParams(params);
        EXPECT_EQ(params.Color, painter->DefaultViewColorK());
        EXPECT_EQ(params.TextColor, painter->DefaultTabTextColor());
        tabs.push_back(params.Color);
    }
    // The entries follow the loop's order, lfStandard and then lfOffice11. That they differ shows
    // the face was asked from the painter again after the switch.
    EXPECT_EQ(tabs[0], clBtnFace);
    EXPECT_NE(tabs[1], clBtnFace);
    f.grid->LookAndFeel()->SetKind(lfStandard);
    EXPECT_EQ(options->GetDetailFrameColor(), clBtnText);

    static const FramedLook framed;
    {
        const RegisteredLook registered(QStringLiteral("Framed"), &framed);
        f.grid->LookAndFeel()->SetSkinName(QStringLiteral("Framed"));
        ASSERT_EQ(f.grid->LookAndFeelPainter(), &framed);
        EXPECT_EQ(options->GetDetailFrameColor(), FramedLook::Frame);
        options->SetDetailFrameColor(clRed);
        EXPECT_EQ(options->GetDetailFrameColor(), clRed);
        // clDefault is the unset value: assigning it removes the red and lets the look decide
        // again.
        options->SetDetailFrameColor(clDefault);
        EXPECT_EQ(options->GetDetailFrameColor(), FramedLook::Frame);
        // The skin name is cleared while the registration object is still alive, so the grid is
        // back on the lfStandard look before the block ends.
        f.grid->LookAndFeel()->SetSkinName(String());
    }
    EXPECT_EQ(options->GetDetailFrameColor(), clBtnText);
}

TEST(GridDetailsSite, TheTopSiteFillsTheGrid)
{
    GridFixture f;
    f.grid->SetBounds(0, 0, 250, 200);
    f.grid->LayoutChanged();
    TvlGridTopDetailsSiteViewInfo* site = f.grid->ViewInfo()->DetailsSiteViewInfo();
    ASSERT_NE(site, nullptr);
    const TRect client = f.grid->GetClientBounds();
    EXPECT_EQ(site->Bounds(), client);
    EXPECT_EQ(site->GetActiveGridView(), f.views[0]);
    EXPECT_EQ(f.views[0]->GetSiteBounds(), client);

    // Without a view the site still covers the grid and reports no view.
    f.levels[0]->SetGridView(nullptr);
    f.grid->LayoutChanged();
    // The site is fetched again after the layout instead of reusing the pointer from the earlier
    // one.
    site = f.grid->ViewInfo()->DetailsSiteViewInfo();
    EXPECT_EQ(site->GetActiveGridView(), nullptr);
    TRect siteClient;
    site->GetClientBounds(siteClient);
    EXPECT_EQ(siteClient, client);
    EXPECT_EQ(site->GetHitTest(TPoint{5, 5}), nullptr);
}

// With neither a view nor an active level, the height rests on the empty client's size, the frame
// on both sides and the maximum: 100 + 2 * 2 = 104.
TEST(GridDetailsSite, HeightFollowsTheFrameAndTheMaximum)
{
    // A detail-style site of fixed maximum size, with no view.
    class Site : public TvlCustomGridDetailsSiteViewInfo {
    public:
        using TvlCustomGridDetailsSiteViewInfo::TvlCustomGridDetailsSiteViewInfo;
        int GetMaxHeight() const override { return MaxHeight; }
        int GetMaxWidth() const override { return 300; }
        TvlCustomGridView* GetActiveGridViewValue() const override { return nullptr; }
        TvlGridLevel* GetActiveLevel() const override { return nullptr; }
        TvlLookAndFeelPainterClass GetLookAndFeelPainter() const override { return TvlStandardLookAndFeelPainter::Instance(); }
        void ActivateLevel(TvlGridLevel*, bool) override {}
        bool HasData(TvlGridLevel*) const override { return false; }
        TvlCanvas* GetCanvas() const override { return nullptr; }
        TWinControl* GetContainer() const override { return nullptr; }
        void InitTabHitTest(TvlGridDetailsSiteTabHitTest*) override {}
        TvlCustomGridRecord* GetMasterRecord() const override { return nullptr; }
        // Left changeable so that the test can lower the limit between two calculations on the
        // same site.
        int MaxHeight = 500;
    };
    std::unique_ptr<TvlGridLevel> level(TvlGridLevel::Create<TvlGridLevel>(nullptr));
    level->Options()->SetDetailFrameWidth(2);
    Site site(level.get());
    EXPECT_EQ(site.CalculateHeight(), 104);  // empty client 100 plus the frame
    EXPECT_TRUE(site.FullyVisible());
    site.MaxHeight = 50;
    EXPECT_EQ(site.CalculateHeight(), 50);
    // The normal height keeps the uncapped 104 even though the calculated height was cut to 50.
    EXPECT_EQ(site.NormalHeight(), 104);
    EXPECT_EQ(site.CalculateWidth(), 300);  // at least the minimum width, the maximum here
    site.Calculate(10, 20);
    TRect client;
    site.GetClientBounds(client);
    // The site starts at (10, 20) and measures 300 x 50, so it ends at (310, 70). The frame of 2
    // is taken off each side, giving 12, 22, 308, 68.
    EXPECT_EQ(client, (TRect{12, 22, 308, 68}));
    EXPECT_FALSE(site.IsTabVisible(level.get()) && !level->Options()->TabsForEmptyDetails());
    // HasData returns false and no level is active, so once tabs for empty details are off nothing
    // keeps this tab.
    level->Options()->SetTabsForEmptyDetails(false);
    EXPECT_FALSE(site.IsTabVisible(level.get()));
}

}  // namespace
