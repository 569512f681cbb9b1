// Tests of the recent-items editor: the list order, trimming with its
// event, the stored spelling, the buttons, what commits a text, and the
// registration with its repository item.
#include <gtest/gtest.h>

#include <QApplication>

#include "platform/rtl/Startup.h"
#include "tests/ui/editors/TextEditFixture.h"
#include "ui/controls/vlEditRepositoryItems.h"
#include "ui/controls/vlMRUEdit.h"

namespace {

// Index 0 comes first in the copy, so it reads from the most recent entry to the oldest.
QStringList items(const TvlCustomMRUEditProperties& AProperties)
{
    QStringList result;
    for (int i = 0; i < AProperties.LookupItems()->Count(); ++i)
        result << AProperties.LookupItems()->Strings(i);
    return result;
}

// Logs the properties' events as "new X" and "delete N".
struct TLog {
    // Both handlers capture this, so a log has to stay alive and in place while its properties can
    // still fire.
    explicit TLog(TvlCustomMRUEditProperties& AProperties)
    {
        AProperties.OnNewLookupDisplayText =
            TvlNewLookupDisplayTextEvent::FromFunction([this](TObject*, const String& AText) {
                Events << QStringLiteral("new ") + AText;
            });
        AProperties.OnDeleteLookupItem =
            TvlMRUEditDeleteLookupItemEvent::FromFunction([this](TvlCustomMRUEditProperties*, int AIndex) {
                // The index is logged as received, so a test sees which position went and in what
                // order.
                Events << QStringLiteral("delete %1").arg(AIndex);
            });
    }
    QStringList Events;
};

}  // namespace

TEST(MRUEditProperties, CommittedTextsGoOnTopAndTheListIsTrimmed)
{
    // Before and After list the top entry first; Events is the complete expected log, so an empty
    // one asserts that nothing fired.
    struct TCase {
        int MaxItemCount;
        QStringList Before;
        const char* Text;
        QStringList After;
        QStringList Events;
    };
    // In the first row "d" lands on top of c, b, a and makes four entries; the one at index 3 is
    // over the limit of 3, so "delete 3" follows "new d". A text already in the list, compared
    // without regard to case, only moves to the top and fires nothing, and an empty text changes
    // nothing.
    const TCase cases[] = {
        {3, {"c", "b", "a"}, "d", {"d", "c", "b"}, {"new d", "delete 3"}},
        {3, {"d", "c", "b"}, "b", {"b", "d", "c"}, {}},
        {3, {"b", "d", "c"}, "B", {"b", "d", "c"}, {}},
        {3, {"d", "c", "b"}, "B", {"b", "d", "c"}, {}},  // the stored spelling stays
        {3, {"d", "c", "b"}, "d", {"d", "c", "b"}, {}},
        {3, {"d", "c", "b"}, "", {"d", "c", "b"}, {}},
        {0, {"c", "b", "a"}, "d", {"d", "c", "b", "a"}, {"new d"}},  // no limit
        {0, {}, "x", {"x"}, {"new x"}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Text);
        TvlMRUEditProperties p(nullptr);
        p.SetMaxItemCount(c.MaxItemCount);
        p.LookupItems()->SetText(c.Before.join(QLatin1Char('\n')));
        // Attached after the list is filled, so the log holds only what AddItem causes.
        TLog log(p);
        p.AddItem(String::fromUtf8(c.Text), true);
        EXPECT_EQ(items(p), c.After);
        EXPECT_EQ(log.Events, c.Events);
    }
}

TEST(MRUEditProperties, LoweringTheLimitDropsTheOldestFirst)
{
    TvlMRUEditProperties p(nullptr);
    p.LookupItems()->SetText(QStringLiteral("a\nb\nc\nd\ne"));
    TLog log(p);
    p.SetMaxItemCount(2);
    EXPECT_EQ(items(p), (QStringList{"a", "b"}));
    // Five entries against a limit of 2 drop indexes 4, 3 and 2. Working from the end keeps each
    // reported index valid, since the entries above it have not moved.
    EXPECT_EQ(log.Events, (QStringList{"delete 4", "delete 3", "delete 2"}));
    // A negative limit is stored as 0, which means no limit, so the four entries set next are not
    // trimmed until the limit is 2 again.
    p.SetMaxItemCount(-5);
    EXPECT_EQ(p.MaxItemCount(), 0);
    // A handler that shortens the list itself does not cost another entry.
    p.LookupItems()->SetText(QStringLiteral("a\nb\nc\nd"));
    // The handler removes the entry it is told about, first index 3, then 2. A trim that deleted
    // again after the event without looking at the count would go past the limit, so both "a" and
    // "b" must still be there.
    p.OnDeleteLookupItem = TvlMRUEditDeleteLookupItemEvent::FromFunction(
        [](TvlCustomMRUEditProperties* AProperties, int AIndex) { AProperties->LookupItems()->Delete(AIndex); });
    p.SetMaxItemCount(2);
    EXPECT_EQ(items(p), (QStringList{"a", "b"}));
}

TEST(MRUEditProperties, EllipsisButtonAndGlyphFollowShowEllipsis)
{
    TvlMRUEditProperties p(nullptr);
    // Asserted rather than expected, because the lines below index both buttons.
    ASSERT_EQ(p.Buttons()->Count(), 2);
    EXPECT_EQ(p.Buttons()->Items(0)->Kind(), bkDown);
    EXPECT_EQ(p.Buttons()->Items(1)->Kind(), bkEllipsis);
    EXPECT_TRUE(p.Buttons()->Items(1)->Default());
    EXPECT_EQ(p.GlyphButtonIndex(), 1);
    EXPECT_EQ(p.DropDownListStyle(), lsEditList);
    EXPECT_TRUE(p.ExactLookupMatch());

    TBitmap glyph;
    // With the ellipsis shown, the glyph belongs to button 1 and turns its kind from bkEllipsis to
    // bkGlyph.
    glyph.SetSize(8, 8);
    p.SetButtonGlyph(&glyph);
    EXPECT_EQ(p.Buttons()->Items(1)->Kind(), bkGlyph);
    int changes = 0;
    // Attached after the glyph is set, so it counts the switch alone. Hiding the ellipsis changes
    // a visibility and two button kinds, yet listeners must hear of it once.
    p.OnPropertiesChanged = TNotifyEvent::FromFunction([&](TObject*) { ++changes; });
    p.SetShowEllipsis(false);
    EXPECT_EQ(changes, 1);
    EXPECT_FALSE(p.Buttons()->Items(1)->Visible());
    // The glyph moves to the down button while the ellipsis is hidden, and the hidden button gets
    // its own kind back. Showing it again has to undo both, or two buttons would end up with the
    // glyph.
    EXPECT_EQ(p.GlyphButtonIndex(), 0);
    EXPECT_EQ(p.Buttons()->Items(0)->Kind(), bkGlyph);
    EXPECT_EQ(p.Buttons()->Items(1)->Kind(), bkEllipsis);
    p.SetShowEllipsis(true);
    EXPECT_TRUE(p.Buttons()->Items(1)->Visible());
    EXPECT_EQ(p.Buttons()->Items(0)->Kind(), bkDown);
    EXPECT_EQ(p.Buttons()->Items(1)->Kind(), bkGlyph);

    // Assign takes the limit and the switch; Update hands the list on.
    TvlMRUEditProperties q(nullptr);
    p.SetMaxItemCount(4);
    p.SetShowEllipsis(false);
    p.LookupItems()->SetText(QStringLiteral("x\ny"));
    q.Assign(&p);
    EXPECT_EQ(q.MaxItemCount(), 4);
    EXPECT_FALSE(q.ShowEllipsis());
    // Emptied first, so "x" and "y" can only have come from Update.
    q.LookupItems()->Clear();
    p.Update(&q);
    EXPECT_EQ(items(q), (QStringList{"x", "y"}));
}

namespace {

struct TMRUFixture : TTextEditFixture {
    TMRUFixture()
    {
        // These units go into a startup list of their own, initialized once the base fixture is
        // built.
        AddvlFilterControlUtilsUnit(More);
        AddvlMRUEditUnit(More);
        More.Initialize();
    }
    ~TMRUFixture() override
    {
        // The form and its editors must go while the units are still initialized. The base
        // destructor runs after this body, which would be too late.
        Form.reset();
        More.Finalize();
    }
    TvlMRUEdit* Make(const QStringList& AItems)
    {
        auto* edit = TvlCustomEdit::Create<TvlMRUEdit>(Form.get());
        edit->Properties()->LookupItems()->SetText(AItems.join(QLatin1Char('\n')));
        edit->SetParent(Form.get());
        edit->SetBounds(10, 40, 140, 21);
        edit->HandleNeeded();
        edit->PopupWindow()->LockDeactivate(true);
        edit->SetFocus();
        // Lets the focus change settle before a test sends keys.
        QApplication::processEvents();
        return edit;
    }
    static QWidget* Inner(TvlCustomEdit* AEdit) { return AEdit->InnerEdit()->GetControl()->Widget(); }
    TStartupList More;
};

}  // namespace

TEST_F(TMRUFixture, EnterCommitsTheTypedTextButNotOverAHighlightedItem)
{
    TvlMRUEdit* edit = Make({"one", "two"});
    QStringList news;
    edit->Properties()->OnNewLookupDisplayText =
        TvlNewLookupDisplayTextEvent::FromFunction([&](TObject* Sender, const String& AText) {
            // The handler sits on the properties, but the sender it gets is the editor.
            EXPECT_EQ(Sender, edit);
            news << AText;
        });
    // Keeps the list closed while "zed" is typed, so Enter commits the text instead of taking a
    // list item.
    edit->Properties()->SetImmediateDropDown(false);
    Type(Inner(edit), QStringLiteral("zed"));
    Key(Inner(edit), Qt::Key_Return);
    EXPECT_EQ(items(*edit->Properties()), (QStringList{"zed", "one", "two"}));
    EXPECT_EQ(news, QStringList{"zed"});

    // Open, highlight "one" and press Enter: the item is taken, the text
    // typed before is not added.
    edit->SetEditValue(Variant(QStringLiteral("typed")));
    Key(Inner(edit), Qt::Key_F4);
    QApplication::processEvents();
    ASSERT_TRUE(edit->DroppedDown());
    Key(Inner(edit), Qt::Key_Down);
    // With nothing highlighted, Enter would be the plain commit already tested above.
    ASSERT_GE(edit->ListBox()->ItemIndex(), 0);
    Key(Inner(edit), Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_FALSE(edit->DroppedDown());
    EXPECT_FALSE(items(*edit->Properties()).contains(QStringLiteral("typed")));
    // Taking an item also moves it to the top, so the first entry and the editor's text must
    // agree.
    EXPECT_EQ(items(*edit->Properties()).first(), edit->Text());
}

TEST_F(TMRUFixture, ClickKeyPressesTheEllipsisOnly)
{
    TvlMRUEdit* edit = Make({"one"});
    std::vector<TObject*> senders;
    edit->Properties()->OnButtonClick = TNotifyEvent::FromFunction([&](TObject* Sender) { senders.push_back(Sender); });
    TvlEditRepositoryMRUItem item(nullptr);
    item.Properties()->OnButtonClick = TNotifyEvent::FromFunction([&](TObject* Sender) { senders.push_back(Sender); });
    Key(Inner(edit), Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(senders, std::vector<TObject*>{edit});
    senders.clear();
    edit->SetRepositoryItem(&item);
    Key(Inner(edit), Qt::Key_Return, Qt::ControlModifier);
    // With a repository item attached, the item's handler and the editor's own both fire, and each
    // gets the editor as sender.
    EXPECT_EQ(senders, (std::vector<TObject*>{edit, edit}));
    // Detached so that the editor's own properties, changed below, are the ones in force.
    edit->SetRepositoryItem(nullptr);
    // Without the ellipsis the default button is hidden: nothing fires.
    senders.clear();
    edit->Properties()->SetShowEllipsis(false);
    Key(Inner(edit), Qt::Key_Return, Qt::ControlModifier);
    // The down button is still visible but must not stand in for the hidden default.
    EXPECT_TRUE(senders.empty());
}

TEST_F(TMRUFixture, RegisteredWithItsRepositoryItem)
{
    const int index = GetRegisteredEditProperties()->IndexOf(&TvlMRUEditProperties::StaticClassInfo());
    ASSERT_GE(index, 0);
    EXPECT_TRUE(GetRegisteredEditProperties()->RegistrationTexts(index).startsWith(QStringLiteral("MRUEdit|")));
    TvlEditRepositoryMRUItem item(nullptr);
    EXPECT_NE(dynamic_cast<TvlMRUEditProperties*>(item.Properties()), nullptr);
    // The container class is called as a factory. No owner is passed, so the unique_ptr is what
    // frees the editor.
    std::unique_ptr<TvlCustomEdit> edit(item.Properties()->GetContainerClass()(nullptr, true));
    EXPECT_NE(dynamic_cast<TvlMRUEdit*>(edit.get()), nullptr);
}
