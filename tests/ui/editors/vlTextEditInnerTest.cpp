// The inner edit: keys the edit ignores reach the after-key-down event;
// no input path gets past an editor that refuses editing; in place Enter
// and Escape do nothing; the password character; the selection across a
// focus change.
#include "EditControlFixture.h"

#include <QClipboard>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QStyle>

namespace {

using TInnerEdit = TEditControlFixture;

// The cast is unchecked, so it holds only while the inner widget of the editor is a QLineEdit. The
// tests use it to set or read what Qt itself holds, such as caret, alignment and shown text.
QLineEdit* lineEdit(TTestEdit* AEdit) { return static_cast<QLineEdit*>(AEdit->InnerWidget()); }

// F5 means nothing to a line edit, while Left is used up by it, so only the first may arrive in
// the handler.
TEST_F(TInnerEdit, KeysTheEditIgnoresReachTheAfterKeyDownEvent)
{
    TTestEdit* edit = MakeEdit();
    edit->SetEditValue(Variant(String::fromLatin1("abc")));
    edit->SetFocus();
    // The caret starts behind the last letter, which leaves Left room to move it from 3 to 2.
    lineEdit(edit)->setCursorPosition(3);
    std::vector<uint16_t> keys;
    edit->OnAfterKeyDown = TKeyEvent::FromFunction([&](TObject*, uint16_t& AKey, TShiftState) { keys.push_back(AKey); });

    Key(edit->InnerWidget(), Qt::Key_F5);
    Key(edit->InnerWidget(), Qt::Key_Left);  // moves the caret
    // The handler gets virtual key codes, not Qt's. The function keys are consecutive, so F1 plus
    // 4 is F5.
    EXPECT_EQ(keys, (std::vector<uint16_t>{uint16_t(VK_F1 + 4)}));
    EXPECT_EQ(lineEdit(edit)->cursorPosition(), 2);
}

// Runs every way of changing the text against one refusing editor, then lifts the refusal and
// repeats one of them, which shows that the refusal was what held the text.
TEST_F(TInnerEdit, RefusingOwnerKeepsTheTextOnEveryInputPath)
{
    TTestEdit* edit = MakeEdit();
    edit->SetEditValue(Variant(String::fromLatin1("abc")));
    edit->SetFocus();
    // Something to undo, typed while editing was allowed.
    lineEdit(edit)->setCursorPosition(3);
    // Without this typed letter the undo path below would have nothing to take back and would pass
    // whatever the editor answered.
    Type(edit->InnerWidget(), QStringLiteral("d"));
    ASSERT_EQ(edit->Text(), String::fromLatin1("abcd"));
    // Not editing any more: every change asks the editor again.
    edit->SetEditModified(false);
    edit->Refuse = true;
    QApplication::clipboard()->setText(QStringLiteral("zz"));
    // A middle click pastes from the selection clipboard on platforms that have one, so both
    // clipboards need a text.
    QApplication::clipboard()->setText(QStringLiteral("zz"), QClipboard::Selection);
    QWidget* w = edit->InnerWidget();

    // The closures capture locals by reference and run inside this function, while those locals
    // still live.
    const struct {
        const char* Name;
        std::function<void()> Input;
    } paths[] = {
        {"typing", [&] { Type(w, QStringLiteral("x")); }},
        {"Ctrl+V", [&] { Key(w, Qt::Key_V, Qt::ControlModifier, QStringLiteral("\x16")); }},
        {"Shift+Insert", [&] { Key(w, Qt::Key_Insert, Qt::ShiftModifier); }},
        {"Ctrl+X", [&] {
             // Cutting with no selection changes nothing even in an editor that allows it.
             lineEdit(edit)->selectAll();
             Key(w, Qt::Key_X, Qt::ControlModifier, QStringLiteral("\x18"));
         }},
        {"Delete", [&] {
             // At position 0 Delete has a letter to its right to remove.
             lineEdit(edit)->setCursorPosition(0);
             Key(w, Qt::Key_Delete);
         }},
        {"Backspace", [&] {
             // Position 4 is the end of "abcd", so Backspace has a letter to its left.
             lineEdit(edit)->setCursorPosition(4);
             Key(w, Qt::Key_Backspace);
         }},
        {"undo", [&] { Key(w, Qt::Key_Z, Qt::ControlModifier, QStringLiteral("\x1a")); }},
        {"middle click", [&] {
             Mouse(w, QEvent::MouseButtonPress, QPoint(5, 5), Qt::MiddleButton, Qt::MiddleButton);
             Mouse(w, QEvent::MouseButtonRelease, QPoint(5, 5), Qt::MiddleButton, Qt::NoButton);
         }},
        {"drop", [&] {
             // The drop event only points to the data, which may live on the stack because
             // sendEvent returns after the event is handled.
             QMimeData data;
             data.setText(QStringLiteral("zz"));
             QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
             QApplication::sendEvent(w, &drop);
         }},
        {"input method", [&] {
             // Committed text arrives without a key press, so refusing keys alone would not stop
             // it.
             QInputMethodEvent commit;
             commit.setCommitString(QStringLiteral("zz"));
             QApplication::sendEvent(w, &commit);
         }},
        {"a composition starting over the selection", [&] {
             // A line edit removes its selected text as soon as a composition starts, before
             // anything is committed. The empty event then ends the composition, and the text must
             // still be whole.
             lineEdit(edit)->selectAll();
             QInputMethodEvent preedit(QStringLiteral("z"), {});
             QApplication::sendEvent(w, &preedit);
             QInputMethodEvent cancel;
             QApplication::sendEvent(w, &cancel);
         }},
    };
    for (const auto& path : paths) {
        // Names the path in a failure message, since the paths share one expectation.
        SCOPED_TRACE(path.Name);
        path.Input();
        EXPECT_EQ(edit->Text(), String::fromLatin1("abcd"));
    }

    // Allowed again, the same paths edit.
    edit->Refuse = false;
    QInputMethodEvent commit;
    commit.setCommitString(QStringLiteral("zz"));
    // Drops the selection made by the last path, which the commit would otherwise replace, and
    // puts the new text at the end.
    lineEdit(edit)->setCursorPosition(4);
    QApplication::sendEvent(w, &commit);
    EXPECT_EQ(edit->Text(), String::fromLatin1("abcdzz"));
    // Composed text is typing: the editor is modified and posts it.
    EXPECT_TRUE(edit->ModifiedAfterEnter());
}

TEST_F(TInnerEdit, InPlaceEnterAndEscapeNeverReachTheEdit)
{
    TTestEdit* edit = MakeEdit(true);
    edit->SetVisible(true);
    edit->SetEditValue(Variant(String::fromLatin1("abc")));
    edit->SetFocus();
    // Both editors count into this variable: it stays 0 for the in-place one, and the standalone
    // one raises it to 1, proving that the signal is connected and works.
    int returns = 0;
    QObject::connect(lineEdit(edit), &QLineEdit::returnPressed, [&] { ++returns; });
    Key(edit->InnerWidget(), Qt::Key_Return);
    Key(edit->InnerWidget(), Qt::Key_Escape);
    EXPECT_EQ(returns, 0);
    EXPECT_EQ(edit->Text(), String::fromLatin1("abc"));

    TTestEdit* standalone = MakeEdit();
    standalone->SetTop(40);
    standalone->SetFocus();
    QObject::connect(lineEdit(standalone), &QLineEdit::returnPressed, [&] { ++returns; });
    Key(standalone->InnerWidget(), Qt::Key_Return);
    EXPECT_EQ(returns, 1);
}

TEST_F(TInnerEdit, PasswordCharacterZeroShowsAsterisks)
{
    TTestEdit* edit = MakeEdit();
    edit->SetEditValue(Variant(String::fromLatin1("abc")));
    // No password character has been set at this point, so the three letters show as the default
    // asterisks.
    edit->Inner()->SetEchoMode(eemPassword);
    EXPECT_EQ(lineEdit(edit)->displayText(), QStringLiteral("***"));
    edit->Inner()->SetPasswordChar(QChar('#'));
    EXPECT_EQ(lineEdit(edit)->displayText(), QStringLiteral("###"));
}

TEST_F(TInnerEdit, SelectionSurvivesAFocusChange)
{
    TTestEdit* edit = MakeEdit();
    TTestEdit* other = MakeEdit();
    other->SetTop(40);
    edit->SetEditValue(Variant(String::fromLatin1("abcdef")));
    // Keeps automatic selection out of the test, so the range read after refocusing is the one set
    // here.
    edit->Inner()->SetAutoSelect(false);
    edit->SetFocus();
    // Positions count from zero: start 1 and length 3 in "abcdef" cover "bcd".
    edit->Inner()->SetSelStart(1);
    edit->Inner()->SetSelLength(3);

    other->SetFocus();
    // If the focus had not really moved, the checks below would prove nothing.
    ASSERT_FALSE(edit->Focused());
    EXPECT_EQ(edit->Inner()->GetSelStart(), 1);
    EXPECT_EQ(edit->Inner()->GetSelLength(), 3);
    edit->SetFocus();
    EXPECT_EQ(edit->Inner()->GetSelText(), String::fromLatin1("bcd"));
}

TEST_F(TInnerEdit, RightAlignmentShowsOnlyUnfocused)
{
    TTestEdit* edit = MakeEdit();
    TTestEdit* other = MakeEdit();
    other->SetTop(40);
    Unfocus();
    edit->Inner()->SetAlignment(taRightJustify);
    // The alignment is a set of flags that can hold a vertical part too, so one bit is tested
    // instead of comparing the whole value.
    EXPECT_TRUE(lineEdit(edit)->alignment() & Qt::AlignRight);
    edit->SetFocus();
    EXPECT_TRUE(lineEdit(edit)->alignment() & Qt::AlignLeft);
    other->SetFocus();
    EXPECT_TRUE(lineEdit(edit)->alignment() & Qt::AlignRight);
}

// A press on the text of an editor that drags itself starts its drag, and
// what is dragged over and dropped on the text reaches the editor in its
// own coordinates.
TEST_F(TInnerEdit, DragsStartOnTheTextAndDropsOnItReachTheEditor)
{
    TTestEdit* source = MakeEdit();
    source->SetDragMode(dmAutomatic);
    TTestEdit* target = MakeEdit();
    // With automatic sizing off, the bounds on the next line stay as given.
    target->SetAutoSize(false);
    target->SetBounds(10, 60, 120, 21);
    QApplication::processEvents();
    TWinControl* targetInner = target->Inner();
    std::vector<TPoint> over, dropped;
    target->OnDragOver = TDragOverEvent::FromFunction(
        [&](TObject*, TObject* ASource, int X, int Y, TDragState, bool& Accept) {
            over.push_back(TPoint{X, Y});
            // Only the expected source is accepted, so a drop also proves that the right object
            // was passed along.
            Accept = ASource == source;
        });
    target->OnDragDrop = TDragDropEvent::FromFunction([&](TObject*, TObject*, int X, int Y) {
        dropped.push_back(TPoint{X, Y});
    });

    Mouse(source->InnerWidget(), QEvent::MouseButtonPress, QPoint(5, 5), Qt::LeftButton, Qt::LeftButton);
    ASSERT_TRUE(source->Dragging());
    const TPoint inInner{6, 4};
    DragTo(targetInner->ClientToScreen(inInner));
    DragDone(true);
    // The point was given relative to the inner control. Adding that control's Left and Top to (6,
    // 4) gives the same point in the editor's coordinates.
    const TPoint inEditor{inInner.X + targetInner->Left(), inInner.Y + targetInner->Top()};
    ASSERT_FALSE(over.empty());
    EXPECT_EQ(over.back(), inEditor);
    // Comparing the whole list also checks that the drop was reported exactly once.
    EXPECT_EQ(dropped, std::vector<TPoint>{inEditor});
    EXPECT_FALSE(source->Dragging());
}

}  // namespace
