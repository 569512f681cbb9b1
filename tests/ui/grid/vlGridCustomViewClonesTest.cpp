// Detail views: a level makes one clone of its pattern view per master
// record, and a setting changed on any of them reaches the others, at once
// or, for a hidden clone, when it is shown.
#include <algorithm>

#include <gtest/gtest.h>

#include "GridRecorder.h"
#include "ui/grid/vlGridLevel.h"
#include "ui/grid/vlGridTableView.h"

using namespace gridtest;

namespace {

// A view that can be cloned.
class DetailView : public RecordingView {
public:
    using RecordingView::RecordingView;
    String ClassName() const override { return String::fromLatin1("DetailView"); }

protected:
    TvlCustomGridView* NewTransient(TComponent* AOwner) const override { return new DetailView(AOwner); }  // AOwner frees it
};

// A master view that shows the details named in `shown`.
class MasterView : public RecordingView {
public:
    using RecordingView::RecordingView;
    bool IsDetailVisible(const TvlCustomGridView* ADetail) const override
    {
        return std::find(shown.begin(), shown.end(), ADetail) != shown.end();
    }
    std::vector<const TvlCustomGridView*> shown;
};

// A grid whose top level shows a master view, with one detail level whose
// pattern view has two clones, for master records 0 and 1.
struct MasterDetail {
    MasterDetail()
    {
        grid = TvlCustomGrid::Create<TvlGrid>(&form);
        top = TvlGridLevel::Create<TvlGridLevel>(&form);
        grid->RootLevel()->AddChild(top);
        master = TvlCustomGridView::Create<MasterView>(&form, grid);
        top->SetGridView(master);
        detail = TvlGridLevel::Create<TvlGridLevel>(&form);
        top->AddChild(detail);
        pattern = TvlCustomGridView::Create<DetailView>(&form, grid);
        pattern->SetName(QStringLiteral("Pattern"));
        detail->SetGridView(pattern);
        for (int i = 0; i < 2; ++i)
            clones.push_back(detail->CreateDetailView(detail->DataRelation(), i));
    }
    TvlCustomStyle* background(const TvlCustomGridView* AView) const { return AView->Styles()->Background(); }

    TComponent form{nullptr};
    TvlStyleRepository repository{nullptr};
    TvlGrid* grid = nullptr;
    TvlGridLevel* top = nullptr;
    TvlGridLevel* detail = nullptr;
    MasterView* master = nullptr;
    DetailView* pattern = nullptr;
    std::vector<TvlCustomGridView*> clones;
};

TEST(GridDetailView, AClonePerMasterRecordCopiesThePattern)
{
    MasterDetail f;
    ASSERT_TRUE(f.pattern->IsPattern());
    ASSERT_EQ(f.clones.size(), 2u);
    for (int i = 0; i < 2; ++i) {
        TvlCustomGridView* clone = f.clones[size_t(i)];
        ASSERT_NE(clone, nullptr);
        EXPECT_EQ(clone->ClassName(), String::fromLatin1("DetailView"));
        EXPECT_TRUE(clone->IsTransient());
        EXPECT_FALSE(clone->IsPattern());
        EXPECT_EQ(clone->PatternGridView(), f.pattern);
        EXPECT_EQ(f.pattern->Clones(i), clone);
        EXPECT_EQ(clone->Level(), f.detail);
        EXPECT_EQ(clone->Control(), f.grid);
        EXPECT_EQ(clone->Owner(), &f.form);
        EXPECT_EQ(clone->MasterGridView(), f.master);
        EXPECT_EQ(clone->MasterRecordIndex(), i);
    }
    EXPECT_FALSE(f.pattern->IsTransient());
    // The pattern's settings at creation time are the clone's.
    TvlCustomStyle* style = f.repository.CreateStyle();
    f.pattern->SetSynchronization(false);
    f.pattern->Styles()->SetBackground(style);
    std::unique_ptr<TvlCustomGridView> third(f.detail->CreateDetailView(f.detail->DataRelation(), 2));
    EXPECT_EQ(f.background(third.get()), style);
    EXPECT_EQ(f.background(f.clones[0]), nullptr);
    // A clone that goes leaves its pattern's list.
    third.reset();
    EXPECT_EQ(f.pattern->CloneCount(), 2);
}

TEST(GridDetailView, NoneForAHiddenLevelOrWhenTheEventChoosesNone)
{
    MasterDetail f;
    TvlCustomGridView* chosen = nullptr;
    TvlGridLevel* sender = nullptr;
    f.detail->OnGetGridView = TvlGridLevelGetGridViewEvent::FromFunction(
        [&](TvlGridLevel* level, TvlCustomGridRecord*, TvlCustomGridView*& view) {
            sender = level;
            view = chosen;
        });
    EXPECT_EQ(f.detail->CreateDetailView(f.detail->DataRelation(), 3), nullptr);
    EXPECT_EQ(sender, f.detail);
    // Another view chosen for this record: the clone is that view's.
    auto* other = TvlCustomGridView::Create<DetailView>(&f.form, f.grid);
    chosen = other;
    std::unique_ptr<TvlCustomGridView> clone(f.detail->CreateDetailView(f.detail->DataRelation(), 3));
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->PatternGridView(), other);
    EXPECT_EQ(clone->MasterRecordIndex(), 3);
    EXPECT_EQ(f.pattern->CloneCount(), 2);
    clone.reset();

    f.detail->OnGetGridView = {};
    f.detail->SetVisible(false);
    EXPECT_EQ(f.detail->CreateDetailView(f.detail->DataRelation(), 3), nullptr);
    EXPECT_EQ(f.pattern->CloneCount(), 2);
    // A view class that cannot be copied gives no detail.
    f.detail->SetVisible(true);
    f.detail->SetGridView(TvlCustomGridView::Create<RecordingView>(&f.form, f.grid));
    EXPECT_EQ(f.detail->CreateDetailView(f.detail->DataRelation(), 3), nullptr);
}

TEST(GridDetailView, AChangeOnOneCloneReachesThePatternAndTheOthers)
{
    struct Case {
        bool synchronization;
        bool changeOnPattern;
    } cases[] = {{true, false}, {true, true}, {false, false}, {false, true}};
    for (const Case& c : cases) {
        MasterDetail f;
        f.pattern->OptionsBehavior()->SetPostponedSynchronization(false);
        f.pattern->SetSynchronization(c.synchronization);
        TvlCustomStyle* style = f.repository.CreateStyle();
        TvlCustomGridView* changed = c.changeOnPattern ? f.pattern : f.clones[0];
        changed->Styles()->SetBackground(style);
        for (TvlCustomGridView* view : {static_cast<TvlCustomGridView*>(f.pattern), f.clones[0], f.clones[1]}) {
            TvlCustomStyle* expected = c.synchronization || view == changed ? style : nullptr;
            EXPECT_EQ(f.background(view), expected) << c.synchronization << c.changeOnPattern << view->Name().toStdString();
        }
    }
}

TEST(GridDetailView, AChangeInsideALockReachesTheClonesAtItsEnd)
{
    MasterDetail f;
    f.pattern->OptionsBehavior()->SetPostponedSynchronization(false);
    TvlCustomStyle* style = f.repository.CreateStyle();
    f.clones[1]->BeginUpdate();
    f.clones[1]->Styles()->SetBackground(style);
    EXPECT_EQ(f.background(f.pattern), nullptr);
    f.clones[1]->EndUpdate();
    EXPECT_EQ(f.background(f.pattern), style);
    EXPECT_EQ(f.background(f.clones[0]), style);
    // A cancelled lock forgets the synchronization.
    TvlCustomStyle* other = f.repository.CreateStyle();
    f.clones[1]->BeginUpdate();
    f.clones[1]->Styles()->SetBackground(other);
    f.clones[1]->CancelUpdate();
    EXPECT_EQ(f.background(f.pattern), style);
}

TEST(GridDetailView, AHiddenCloneGetsAPostponedChangeWhenShown)
{
    MasterDetail f;
    ASSERT_TRUE(f.pattern->OptionsBehavior()->PostponedSynchronization());
    f.master->shown = {f.clones[0]};
    ASSERT_TRUE(f.clones[0]->IsVisible());
    ASSERT_FALSE(f.clones[1]->IsVisible());
    TvlCustomStyle* style = f.repository.CreateStyle();
    f.clones[0]->Styles()->SetBackground(style);
    EXPECT_EQ(f.background(f.pattern), style);
    EXPECT_EQ(f.background(f.clones[1]), nullptr);
    EXPECT_TRUE(f.clones[1]->IsSynchronizationAssignNeeded());

    // While its copy is pending the hidden clone's own settings are stale:
    // a change there spreads nowhere and is replaced when it is shown.
    TvlCustomStyle* stale = f.repository.CreateStyle();
    f.clones[1]->Styles()->SetBackground(stale);
    EXPECT_EQ(f.background(f.pattern), style);
    EXPECT_EQ(f.background(f.clones[0]), style);

    f.master->shown.push_back(f.clones[1]);
    f.clones[1]->ApplyPendingSynchronization();
    EXPECT_EQ(f.background(f.clones[1]), style);
    EXPECT_FALSE(f.clones[1]->IsSynchronizationAssignNeeded());
    EXPECT_FALSE(f.clones[1]->IsUpdateLocked());
    // Shown, it takes changes at once again.
    TvlCustomStyle* next = f.repository.CreateStyle();
    f.clones[0]->Styles()->SetBackground(next);
    EXPECT_EQ(f.background(f.clones[1]), next);
}

}  // namespace

namespace {

TEST(GridDetailView, ATableViewsCloneIsATableView)
{
    MasterDetail f;
    auto* table = TvlCustomGridView::Create<TvlGridTableView>(&f.form, f.grid);
    f.detail->SetGridView(table);
    auto* clone = dynamic_cast<TvlGridTableView*>(f.detail->CreateDetailView(f.detail->DataRelation(), 0));
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->PatternGridView(), table);
    EXPECT_TRUE(clone->IsTransient());
    EXPECT_EQ(clone->MasterGridView(), f.master);
}

}  // namespace
