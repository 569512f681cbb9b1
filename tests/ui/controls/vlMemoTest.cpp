// Tests of the memo: line breaks made whole, Enter and Tab standalone and
// in a cell, Ctrl+A, the length limit on replaced text, the display text,
// the height for a number of lines, a refusing owner against every way
// text gets in, and the registration.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QWindow>

#include "platform/rtl/Filer.h"
#include "platform/rtl/Startup.h"
#include "tests/harness/XPointer.h"
#include "tests/ui/editors/EditControlFixture.h"
#include "ui/controls/vlEditRepositoryItems.h"
#include "ui/controls/vlMemo.h"

TEST(Memo, LineBreaksAreMadeWhole)
{
    // CR LF is one break and stays as it is, while a lone CR or LF becomes CR LF. In "a\n\rb" the
    // LF comes first, so the two characters are two separate breaks and give an empty line between
    // a and b.
    const std::pair<const char*, const char*> cases[] = {
        {"a\n\rb", "a\r\n\r\nb"},
        {"a\r\nb", "a\r\nb"},
        {"a\nb", "a\r\nb"},
        {"a\rb", "a\r\nb"},
        {"a\r\n\r\n", "a\r\n\r\n"},
        {"\n", "\r\n"},
        {"", ""},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(NormalizeMemoLineBreaks(String::fromLatin1(text)), String::fromLatin1(expected)) << text;
}

TEST(Memo, DisplayTextIsTheFirstLineUnlessTheFullTextIsAsked)
{
    TvlMemoProperties p(nullptr);
    EXPECT_EQ(p.GetDisplayText(Variant(QStringLiteral("one\r\ntwo"))), QStringLiteral("one"));
    // A lone LF ends the first line just as CR LF does.
    EXPECT_EQ(p.GetDisplayText(Variant(QStringLiteral("one\ntwo"))), QStringLiteral("one"));
    EXPECT_EQ(p.GetDisplayText(Variant(QStringLiteral("one\r\ntwo")), true), QStringLiteral("one\r\ntwo"));
    // The short form is also cut at 250 characters, even with no break in the text; asking for the
    // full text lifts both the cut and the first-line rule.
    EXPECT_EQ(p.GetDisplayText(Variant(QString(300, QChar('x')))).size(), 250);
    EXPECT_EQ(p.GetDisplayText(Variant(QString(300, QChar('x'))), true).size(), 300);
}

TEST(Memo, SettingsDefaultsTablesAndDrawFlags)
{
    TvlMemoProperties p(nullptr);
    EXPECT_EQ(p.ScrollBars(), ssNone);
    EXPECT_TRUE(p.WantReturns());
    EXPECT_FALSE(p.WantTabs());
    EXPECT_TRUE(p.WordWrap());
    EXPECT_FALSE(p.AutoSelect());
    EXPECT_EQ(p.Alignment()->Vert(), taTopJustify);
    EXPECT_TRUE(p.IsMultiLine());
    // A negative count is stored as 0.
    p.SetVisibleLineCount(-2);
    EXPECT_EQ(p.VisibleLineCount(), 0);
    p.SetWantTabs(true);
    EXPECT_TRUE(p.HandlesTabKey());

    TvlMemoProperties q(nullptr);
    p.SetScrollBars(ssBoth);
    p.SetVisibleLineCount(4);
    p.SetWordWrap(false);
    // The scroll bars, tabs and wrapping of p were moved off the defaults checked above, so their
    // match in the new q can only come from Assign.
    q.Assign(&p);
    EXPECT_EQ(q.ScrollBars(), ssBoth);
    EXPECT_EQ(q.VisibleLineCount(), 4);
    EXPECT_TRUE(q.WantTabs());
    EXPECT_FALSE(q.WordWrap());

    // Word and character breaks only while the lines wrap at the width.
    struct TCase {
        // A horizontal bar overrides WordWrap: with ssHorizontal or ssBoth a line can run past the
        // width, so no break flags are expected even when WordWrap is true.
        bool WordWrap;
        TScrollStyle Bars;
        bool Breaks;
    } cases[] = {{true, ssNone, true}, {true, ssVertical, true}, {true, ssHorizontal, false},
                 {true, ssBoth, false}, {false, ssNone, false}};
    for (const TCase& c : cases) {
        q.SetWordWrap(c.WordWrap);
        q.SetScrollBars(c.Bars);
        auto data = q.CreateViewData(nullptr, true);
        const uint32_t flags = static_cast<TvlCustomMemoViewData*>(data.get())->GetDrawTextFlags();
        EXPECT_EQ((flags & (vltoWordBreak | vltoCharBreak)) != 0, c.Breaks) << c.WordWrap << c.Bars;
        // These two hold for each combination: the text is not drawn as a single line, and tabs
        // are expanded.
        EXPECT_EQ(flags & vltoSingleLine, 0u);
        EXPECT_NE(flags & vltoExpandTabs, 0u);
    }
}

namespace {

struct TMemoFixture : TEditControlFixture {
    TMemoFixture()
    {
        AddvlFilterControlUtilsUnit(More);
        AddvlMemoUnit(More);
        More.Initialize();
    }
    ~TMemoFixture() override
    {
        // The memos go with the form, before the units they rely on are finalized.
        Form.reset();
        More.Finalize();
    }
    // AInplace builds the memo as a grid cell would hold it. The height of 89 set here is what the
    // line count test later expects a cell to keep.
    TvlMemo* Make(bool AInplace = false)
    {
        TvlMemo* memo = TvlCustomEdit::CreateInplace<TvlMemo>(Form.get(), AInplace);
        memo->SetParent(Form.get());
        memo->SetBounds(10, 10, 185, 89);
        memo->HandleNeeded();
        memo->SetFocus();
        QApplication::processEvents();
        return memo;
    }
    static QPlainTextEdit* Widget(TvlMemo* AMemo)
    {
        // Keys and input method events are sent to this inner widget, not to the memo around it.
        // The cast relies on the inner control being a QPlainTextEdit.
        return static_cast<QPlainTextEdit*>(AMemo->InnerEdit()->GetControl()->Widget());
    }
    // Reads the inner edit, so the text is seen as it stands there, apart from the memo's own
    // EditValue.
    static String Value(TvlMemo* AMemo) { return VarToStr(AMemo->InnerEdit()->GetEditValue()); }
    TStartupList More;
};

}  // namespace

TEST_F(TMemoFixture, EnterAndTabFollowWantReturnsAndWantTabs)
{
    // Each round builds its own memo and deletes it at the end, so the settings of the standalone
    // round do not leak into the cell round.
    for (const bool inplace : {false, true}) {
        TvlMemo* memo = Make(inplace);
        // In a cell the grid takes the Enter that reaches the editor's
        // key handling and ends editing.
        int ended = 0;
        // Zeroing the key marks it as handled, so the memo does nothing more with it. The
        // standalone memo gets no handler and its count stays 0.
        if (inplace)
            memo->OnKeyDown = TKeyEvent::FromFunction([&](TObject*, uint16_t& AKey, TShiftState) {
                if (AKey == VK_RETURN) {
                    ++ended;
                    AKey = 0;
                }
            });
        // Break tells whether Enter should split the text. With WantReturns off, Ctrl+Enter is the
        // way to get a break, standalone and in a cell alike.
        struct TCase {
            bool WantReturns;
            Qt::KeyboardModifiers Modifiers;
            bool Break;
        } cases[] = {{true, Qt::NoModifier, true},
                     {true, Qt::ControlModifier, !inplace},  // in a cell Ctrl+Enter ends editing
                     {false, Qt::NoModifier, false},
                     {false, Qt::ControlModifier, true}};
        for (const TCase& c : cases) {
            SCOPED_TRACE(testing::Message() << inplace << c.WantReturns << int(c.Modifiers));
            memo->Properties()->SetWantReturns(c.WantReturns);
            memo->SetEditValue(Variant(QStringLiteral("ab")));
            memo->SetFocus();
            // The caret stands between a and b, so a break shows up as "a\r\nb".
            memo->SetSelStart(1);
            ended = 0;
            Key(Widget(memo), Qt::Key_Return, c.Modifiers);
            EXPECT_EQ(Value(memo), c.Break ? QStringLiteral("a\r\nb") : QStringLiteral("ab"));
            // In a cell an Enter does exactly one of two things: it makes a break or it ends
            // editing once.
            EXPECT_EQ(ended, inplace && !c.Break ? 1 : 0);
        }
        // Tab is text only with WantTabs.
        memo->SetEditValue(Variant(QStringLiteral("ab")));
        memo->SetSelStart(1);
        Key(Widget(memo), Qt::Key_Tab);
        if (!inplace) {
            EXPECT_EQ(Value(memo), QStringLiteral("ab"));
        }
        memo->Properties()->SetWantTabs(true);
        // The first Tab may have moved the focus away, so focus and caret are set again before the
        // second.
        memo->SetFocus();
        memo->SetSelStart(1);
        Key(Widget(memo), Qt::Key_Tab);
        EXPECT_EQ(Value(memo), QStringLiteral("a\tb"));
        // Deleted while ended still exists, because the key handler refers to it.
        delete memo;
    }
}

// The lines and the settings go through the streams and come back.
TEST_F(TMemoFixture, LinesAndSettingsStreamAndComeBack)
{
    TvlMemo* source = Make();
    source->Lines()->SetText(QStringLiteral("first\r\nsecond"));
    source->Properties()->SetWantTabs(true);
    TMemoryStream stream;
    WriteComponent(&stream, source);
    // Writing leaves the position at the end, and reading starts at the current position.
    stream.SetPosition(0);
    // The new memo starts with no lines and with WantTabs off, so what is checked below has to
    // come from the stream.
    TvlMemo* loaded = Make();
    ReadComponent(&stream, loaded);
    ASSERT_EQ(loaded->Lines()->Count(), 2);
    EXPECT_EQ(loaded->Lines()->Strings(1), QStringLiteral("second"));
    EXPECT_TRUE(loaded->Properties()->WantTabs());
}

TEST_F(TMemoFixture, CtrlASelectsAllOnlyWithText)
{
    TvlMemo* memo = Make();
    int afterKeys = 0;
    memo->OnAfterKeyDown = TKeyEvent::FromFunction([&](TObject*, uint16_t&, TShiftState) { ++afterKeys; });
    // With no text there is nothing to select, and the length stays 0.
    Key(Widget(memo), Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(memo->SelLength(), 0);
    memo->SetEditValue(Variant(QStringLiteral("one\r\ntwo")));
    memo->SetSelStart(2);
    // Reset so that only the Ctrl+A pressed over text is counted.
    afterKeys = 0;
    Key(Widget(memo), Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(memo->SelStart(), 0);
    // "one" and "two" give 3 each and the break 2, which makes 8.
    EXPECT_EQ(memo->SelLength(), 8);  // the break counts as CR LF
    EXPECT_EQ(memo->SelText(), QStringLiteral("one\r\ntwo"));
    // The memo acts on Ctrl+A itself, but the after-key event must still come, and only once.
    EXPECT_EQ(afterKeys, 1);
}

TEST_F(TMemoFixture, ReplacedTextKeepsTheLimitAndWholeBreaks)
{
    TvlMemo* memo = Make();
    memo->Properties()->SetMaxLength(5);
    memo->SetEditValue(Variant(QStringLiteral("abcd")));
    memo->SetFocus();
    memo->SetSelStart(4);
    // Four characters are in and the limit is 5, so only the "x" of "xyz" fits. The replacement is
    // cut, not refused.
    memo->SetSelText(QStringLiteral("xyz"));
    EXPECT_EQ(Value(memo), QStringLiteral("abcdx"));
    // The memo's own value has to follow the inner edit after the replacement.
    EXPECT_EQ(VarToStr(memo->EditValue()), QStringLiteral("abcdx"));
    memo->SetSelText(QStringLiteral("q"));  // no room left
    EXPECT_EQ(Value(memo), QStringLiteral("abcdx"));
    // Typing stops at the limit as well.
    Type(Widget(memo), QStringLiteral("k"));
    EXPECT_EQ(Value(memo), QStringLiteral("abcdx"));

    // A limit of 0 means none. The paste below needs this, as its result of two letters and two
    // whole breaks is 6 characters long.
    memo->Properties()->SetMaxLength(0);
    memo->SetEditValue(Variant(QString()));
    QApplication::clipboard()->setText(QStringLiteral("a\n\rb"));
    Key(Widget(memo), Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(Value(memo), QStringLiteral("a\r\n\r\nb"));
    ASSERT_NE(memo->Lines(), nullptr);
    // The LF and CR in the clipboard text are two breaks, so the lines are "a", an empty one and
    // "b".
    EXPECT_EQ(memo->Lines()->Count(), 3);
}

TEST_F(TMemoFixture, RefusingOwnerKeepsTheText)
{
    TvlMemo* memo = Make();
    memo->SetEditValue(Variant(QStringLiteral("keep")));
    // Set after the value, so "keep" is already in place when the owner begins to refuse.
    memo->OnEditing = TvlEditEditingEvent::FromFunction([](TObject*, bool& ACanEdit) { ACanEdit = false; });
    memo->SetFocus();
    // A composition replaces the selection as it starts.
    memo->SelectAll();
    QInputMethodEvent preedit(QStringLiteral("pre"), {});
    QApplication::sendEvent(Widget(memo), &preedit);
    // An event with neither preedit nor commit text ends the composition.
    QInputMethodEvent cancel;
    QApplication::sendEvent(Widget(memo), &cancel);
    EXPECT_EQ(Value(memo), QStringLiteral("keep"));
    // From here the caret is at the end, so text that slips in would be added to "keep".
    memo->SetSelStart(4);
    QApplication::clipboard()->setText(QStringLiteral("paste"));
    Key(Widget(memo), Qt::Key_V, Qt::ControlModifier);
    Type(Widget(memo), QStringLiteral("t"));
    {
        // Within this scope the replacement counts as the user's own, so the owner's refusal
        // applies to it. The braces end the scope before the next key.
        const TvlCustomEdit::TUserActionScope user(memo);
        memo->SetSelText(QStringLiteral("sel"));
    }
    Key(Widget(memo), Qt::Key_Return);
    // Text committed with no composition before it is a separate way in.
    QInputMethodEvent commit;
    commit.setCommitString(QStringLiteral("ime"));
    QApplication::sendEvent(Widget(memo), &commit);
    QMimeData data;
    data.setText(QStringLiteral("drop"));
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    // Qt delivers drops on a scroll area to its viewport, so the event goes there.
    QApplication::sendEvent(Widget(memo)->viewport(), &drop);
    // One check covers the paste, the typing, the replacement, Enter, the commit and the drop.
    // Each uses its own text, so a failure shows which of them got in.
    EXPECT_EQ(Value(memo), QStringLiteral("keep"));
}

TEST_F(TMemoFixture, VisibleLineCountSetsTheHeight)
{
    TvlMemo* memo = Make();
    memo->SetEditValue(Variant(QString()));
    memo->Properties()->SetVisibleLineCount(3);
    // Gives the new height a chance to be applied before it is read.
    QApplication::processEvents();
    const int three = memo->Height();
    memo->Properties()->SetVisibleLineCount(5);
    QApplication::processEvents();
    const int five = memo->Height();
    const int line = TextExtentForFont(memo->Style()->GetVisibleFont(), QStringLiteral("Zg")).cy;
    // The vertical offsets (1 above, 3 below) and the lines, each counted once.
    EXPECT_EQ(three, 4 + 3 * line);
    EXPECT_EQ(five, 4 + 5 * line);
    // The inner memo shows the lines whole in the client area.
    EXPECT_GE(memo->EditViewInfo()->ClientRect.Height(), 3 * line);
    // In a cell the height is the grid's.
    TvlMemo* cell = Make(true);
    cell->Properties()->SetVisibleLineCount(3);
    QApplication::processEvents();
    // This is the height given by Make; the line count must not change it.
    EXPECT_EQ(cell->Height(), 89);
}

TEST_F(TMemoFixture, AValueEndingInABreakKeepsItWithoutAWindow)
{
    // The first, second and fourth texts end in a break, which is easily lost when text is split
    // into lines and joined again; the others guard against a break being added.
    for (const char* text : {"a\r\nb\r\n", "a\r\n\r\n", "a", "\r\n", ""}) {
        // Created directly because Make would allocate the window at once.
        TvlMemo* memo = TvlCustomEdit::Create<TvlMemo>(Form.get());
        ASSERT_FALSE(memo->InnerEdit()->GetControl()->HandleAllocated());
        memo->SetEditValue(Variant(QString::fromLatin1(text)));
        EXPECT_EQ(Value(memo), QString::fromLatin1(text));
        // The window made later shows the same text.
        memo->SetParent(Form.get());
        memo->HandleNeeded();
        QApplication::processEvents();
        // The text now comes from the widget, so it has passed from the stored value into the
        // window and back without gaining or losing a break.
        EXPECT_EQ(Value(memo), QString::fromLatin1(text));
    }
}

TEST_F(TMemoFixture, RegisteredWithFilterHelperAndRepositoryItem)
{
    const int index = GetRegisteredEditProperties()->IndexOf(&TvlMemoProperties::StaticClassInfo());
    ASSERT_GE(index, 0);
    EXPECT_EQ(GetRegisteredEditProperties()->RegistrationTexts(index),
              QStringLiteral("Memo|Represents an edit control that allows editing memo data"));
    // The result is a set of bits, one for each operator. A memo is offered "like" but not
    // "equal".
    const TvlFilterControlOperators ops = TvlFilterMemoHelper::Instance()->SupportedOperators(nullptr, nullptr, true);
    EXPECT_NE(ops & FilterControlOperatorBit(KindToFilterControlOperator(foLike, false)), 0u);
    EXPECT_EQ(ops & FilterControlOperatorBit(KindToFilterControlOperator(foEqual, false)), 0u);
    TvlEditRepositoryMemoItem item(nullptr);
    std::unique_ptr<TvlCustomEdit> edit(item.Properties()->GetContainerClass()(nullptr, true));
    EXPECT_NE(dynamic_cast<TvlMemo*>(edit.get()), nullptr);
}

namespace {

// Text pasted with the user's own keys on an X server takes the memo's
// letter case, as typed text does, within its length limit.
struct MemoX11 : TMemoFixture {
    void SetUp() override
    {
        if (const QString why = xpointer::Unavailable(); !why.isEmpty())
            GTEST_SKIP() << why.toStdString();
    }
    // These keys go through the X server to whichever window has the focus, so the test has to
    // show the form and click into the memo first.
    static bool Keys(const char* AKeys) { return xpointer::Xdotool({QStringLiteral("key"), QString::fromLatin1(AKeys)}); }
};

TEST_F(MemoX11, PastedTextTakesTheLetterCase)
{
    TvlMemo* memo = Make();
    // "ab" leaves room for three of the four pasted characters, so the W is dropped.
    memo->Properties()->SetMaxLength(5);
    Form->Show();
    QPlainTextEdit* w = Widget(memo);
    // Real clicks and keys reach only a window that is on the screen, so visibility alone is not
    // enough.
    ASSERT_TRUE(xpointer::WaitFor([&] { return w->isVisible() && Form->Widget()->windowHandle()->isExposed(); }));
    ASSERT_TRUE(xpointer::WaitPlaced(Form->Widget()));
    // The value set by code keeps its lower-case "ab" even with ecUpperCase; only the pasted part
    // changes, to XYZ or xyz.
    for (const auto& [charCase, expected] : {std::pair{ecUpperCase, "abXYZ"}, std::pair{ecLowerCase, "abxyz"}}) {
        SCOPED_TRACE(expected);
        memo->Properties()->SetCharCase(charCase);
        memo->SetEditValue(Variant(QStringLiteral("ab")));
        QApplication::clipboard()->setText(QStringLiteral("xYzW"));
        ASSERT_TRUE(xpointer::MoveTo(w->viewport()->mapToGlobal(QPoint(60, 8))));
        ASSERT_TRUE(xpointer::Click());
        ASSERT_TRUE(xpointer::WaitFor([&] { return memo->Focused(); }));
        // The click may put the caret elsewhere in the text; moving it to the end makes the paste
        // append.
        ASSERT_TRUE(Keys("ctrl+End"));
        ASSERT_TRUE(Keys("ctrl+v"));
        // The paste arrives some time after the key is sent. Waiting for exactly 5 characters also
        // fails if the limit is not kept, as the full text would have 6.
        ASSERT_TRUE(xpointer::WaitFor([&] { return Value(memo).size() == 5; }));
        EXPECT_EQ(Value(memo), QString::fromLatin1(expected));
    }
    Form->Hide();
}

}  // namespace
