// The text editor on a real X server, typed into with real keys: a value
// longer than any widget default stays whole when the user edits it.
#include <QLineEdit>
#include <QWindow>

#include "EditControlFixture.h"
#include "tests/harness/XPointer.h"
#include "ui/editors/vlTextEdit.h"

namespace {

struct TextEditX11 : TEditControlFixture {
    void SetUp() override
    {
        if (const QString why = xpointer::Unavailable(); !why.isEmpty())
            GTEST_SKIP() << why.toStdString();
    }
    static bool Keys(const char* AKeys) { return xpointer::Xdotool({QStringLiteral("key"), QString::fromLatin1(AKeys)}); }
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
    const String value(40000, QChar(u'a'));
    edit->SetEditValue(Variant(value));
    ASSERT_TRUE(xpointer::WaitFor([&] { return Line(edit)->isVisible() && Form->Widget()->windowHandle()->isExposed(); }));
    xpointer::WaitFor([] { return false; }, 300);  // the window settles where the server put it
    EXPECT_EQ(edit->Text().size(), value.size());

    ASSERT_TRUE(xpointer::MoveTo(Line(edit)->mapToGlobal(QPoint(10, Line(edit)->height() / 2))));
    ASSERT_TRUE(xpointer::Click());
    ASSERT_TRUE(xpointer::WaitFor([&] { return edit->Focused(); }));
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
    ASSERT_TRUE(xpointer::WaitFor([&] { return edit->Text() == String::fromLatin1("abc"); }));
    xpointer::WaitFor([] { return false; }, 200);
    EXPECT_EQ(edit->Text(), String::fromLatin1("abc"));
}

}  // namespace
