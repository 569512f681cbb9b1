// The text editor on a real X server, typed into with real keys: a value
// longer than any widget default stays whole when the user edits it.
#include <QLineEdit>
#include <QWindow>

#include "EditControlFixture.h"
#include "tests/harness/XPointer.h"
#include "ui/editors/vlTextEdit.h"

namespace {

// Types and points at a text editor through the X server, then reads back its text, its posted
// value and its hot state. Without a usable server, SetUp skips the test and gives the reason.
// Input reaches the form asynchronously, so the tests wait for the effect of a step, such as focus
// or new text, before a later step relies on it. The window has to be exposed and placed before
// the pointer moves, because the targets are widget points mapped to screen coordinates.
struct TextEditX11 : TEditControlFixture {
    void SetUp() override
    {
        if (const QString why = xpointer::Unavailable(); !why.isEmpty())
            GTEST_SKIP() << why.toStdString();
    }
    static bool Keys(const char* AKeys) { return xpointer::Xdotool({QStringLiteral("key"), QString::fromLatin1(AKeys)}); }
    // The cast is unchecked: the inner edit must exist and its widget must be a QLineEdit.
    static QLineEdit* Line(TvlCustomEdit* AEdit) { return static_cast<QLineEdit*>(AEdit->InnerEdit()->GetControl()->Widget()); }
};

TEST_F(TextEditX11, NoMaximumLengthKeepsALongValueWholeWhenItIsEdited)
{
    auto* edit = TvlCustomEdit::Create<TvlTextEdit>(Form.get());
    edit->SetParent(Form.get());
    edit->SetBounds(10, 40, 160, 21);
    auto* next = new TEdit(Form.get());
    next->SetParent(Form.get());
    next->SetBounds(10, 80, 60, 21);
    ASSERT_EQ(edit->Properties()->MaxLength(), 0);
    // A QLineEdit holds 32767 characters unless told otherwise, so 40000 would be cut if that
    // default stayed in force while MaxLength is 0.
    const String value(40000, QChar(u'a'));
    edit->SetEditValue(Variant(value));
    ASSERT_TRUE(xpointer::WaitFor([&] { return Line(edit)->isVisible() && Form->Widget()->windowHandle()->isExposed(); }));
    ASSERT_TRUE(xpointer::WaitPlaced(Form->Widget()));
    EXPECT_EQ(edit->Text().size(), value.size());

    ASSERT_TRUE(xpointer::MoveTo(Line(edit)->mapToGlobal(QPoint(10, Line(edit)->height() / 2))));
    ASSERT_TRUE(xpointer::Click());
    ASSERT_TRUE(xpointer::WaitFor([&] { return edit->Focused(); }));
    // The click lands near the left edge, so the caret has to go to the end for z to become the
    // last character.
    ASSERT_TRUE(Keys("End"));
    ASSERT_TRUE(Keys("z"));
    ASSERT_TRUE(xpointer::WaitFor([&] { return edit->Text().endsWith(u'z'); }));
    ASSERT_TRUE(Keys("Tab"));
    ASSERT_TRUE(xpointer::WaitFor([&] { return next->Focused(); }));
    const String posted = VarToStr(edit->EditValue());
    EXPECT_EQ(posted.size(), value.size() + 1);
    EXPECT_TRUE(posted.endsWith(u'z'));

    // A set maximum still limits what is typed.
    edit->Properties()->SetMaxLength(3);
    edit->SetEditValue(Variant(String::fromLatin1("ab")));
    ASSERT_TRUE(xpointer::MoveTo(Line(edit)->mapToGlobal(QPoint(10, Line(edit)->height() / 2))));
    ASSERT_TRUE(xpointer::Click());
    ASSERT_TRUE(xpointer::WaitFor([&] { return edit->Focused(); }));
    ASSERT_TRUE(Keys("End"));
    ASSERT_TRUE(xpointer::Xdotool({QStringLiteral("type"), QStringLiteral("cde")}));
    // This is met as soon as c arrives, while d and e may still be on their way, so the text is
    // compared again after the drain.
    ASSERT_TRUE(xpointer::WaitFor([&] { return edit->Text() == String::fromLatin1("abc"); }));
    ASSERT_TRUE(xpointer::Drain());  // every typed key is in
    EXPECT_EQ(edit->Text(), String::fromLatin1("abc"));
}

}  // namespace

namespace {

// The pointer on the editor's text makes it hot; leaving the text straight
// out of the editor makes it cool again at once.
TEST_F(TextEditX11, ThePointerLeavingTheTextLeavesTheEditorCool)
{
    auto* edit = TvlCustomEdit::Create<TvlTextEdit>(Form.get());
    edit->SetParent(Form.get());
    edit->SetBounds(10, 40, 160, 21);
    edit->Style()->SetBorderStyle(ebsUltraFlat);
    edit->SetEditValue(Variant(QStringLiteral("text")));
    Form->Show();
    QWidget* inner = Line(edit);
    ASSERT_TRUE(xpointer::WaitFor([&] { return inner->isVisible() && Form->Widget()->windowHandle()->isExposed(); }));
    ASSERT_TRUE(xpointer::WaitPlaced(Form->Widget()));
    auto hot = [&] { return edit->EditViewInfo()->ContainerState.Contains(csHotTrack); };
    // The editor spans x 10 to 170 and y 40 to 61, so (300, 200) lies outside it and the hot state
    // seen later must come from the move onto the text.
    ASSERT_TRUE(xpointer::MoveTo(Form->Widget()->mapToGlobal(QPoint(300, 200))));
    ASSERT_TRUE(xpointer::WaitFor([&] { return !hot(); }));
    ASSERT_TRUE(xpointer::MoveTo(inner->mapToGlobal(QPoint(inner->width() / 2, inner->height() / 2))));
    ASSERT_TRUE(xpointer::WaitFor(hot));
    ASSERT_TRUE(xpointer::MoveTo(Form->Widget()->mapToGlobal(QPoint(300, 200))));
    EXPECT_TRUE(xpointer::WaitFor([&] { return !hot(); }));
}

}  // namespace
