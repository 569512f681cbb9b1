// Tests of the standard controls on the offscreen platform: a memo follows
// the lines added at its end.
#include <QAbstractItemView>
#include <QApplication>
#include <QDeadlineTimer>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>

#include "platform/controls/Forms.h"
#include "platform/controls/StdCtrls.h"

namespace {

class StdCtrlsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        app = std::make_unique<TApplication>(nullptr);
        app->Initialize();
        form = std::make_unique<TForm>(nullptr);
        form->SetBounds(0, 0, 300, 200);
        memo = new TMemo(form.get());
        memo->SetParent(form.get());
        memo->SetAlign(alClient);
        memo->SetReadOnly(true);
        form->Show();
        app->ProcessMessages();
    }
    void TearDown() override
    {
        form.reset();
        app.reset();
    }
    QPlainTextEdit* edit() const { return static_cast<QPlainTextEdit*>(memo->Widget()); }
    // The number of the last line shown in the memo's viewport.
    int lastVisibleLine() const
    {
        const QRect view = edit()->viewport()->rect();
        return edit()->cursorForPosition(QPoint(2, view.bottom() - 2)).blockNumber();
    }
    std::unique_ptr<TApplication> app;
    std::unique_ptr<TForm> form;
    TMemo* memo = nullptr;
};

TEST_F(StdCtrlsTest, MemoFollowsAddedLinesWhileTheCaretIsAtTheEnd)
{
    for (int i = 0; i < 500; ++i) {
        memo->Lines()->Add(QStringLiteral("line %1").arg(i));
        if (i % 50 == 0)
            app->ProcessMessages();
    }
    app->ProcessMessages();
    EXPECT_EQ(edit()->document()->blockCount(), 500);
    EXPECT_EQ(edit()->document()->lastBlock().text(), QStringLiteral("line 499"));
    EXPECT_EQ(lastVisibleLine(), 499);
    EXPECT_GT(edit()->verticalScrollBar()->value(), 400);
    EXPECT_EQ(memo->Lines()->Count(), 500);
}

// The log memo fills while its panel is hidden; shown, it shows the end.
TEST_F(StdCtrlsTest, MemoFilledWhileHiddenShowsItsEndWhenShown)
{
    memo->SetVisible(false);
    app->ProcessMessages();
    for (int i = 0; i < 500; ++i)
        memo->Lines()->Add(QStringLiteral("line %1").arg(i));
    memo->SetVisible(true);
    const QDeadlineTimer limit(60000);
    while (edit()->document()->blockCount() < 500 && !limit.hasExpired())
        app->ProcessMessages();
    app->ProcessMessages();
    EXPECT_EQ(lastVisibleLine(), 499);
}

// A hidden read-only memo (the log, hidden by default) lays out no line
// for nobody: shown, it takes the lines held back over several turns of
// the loop, every one in order, and ends at the last; a line asked for
// among them is shown once taken, where the caret was put for it.
TEST_F(StdCtrlsTest, AHiddenReadOnlyMemoTakesItsLinesWhenShown)
{
    TStrings* lines = memo->Lines();
    const auto waitShown = [&](int count) {
        const QDeadlineTimer limit(60000);
        while (edit()->document()->blockCount() < count && !limit.hasExpired())
            app->ProcessMessages();
        app->ProcessMessages();
        return edit()->document()->blockCount();
    };
    memo->SetVisible(false);
    app->ProcessMessages();
    for (int i = 0; i < 20000; ++i) {
        lines->Add(QStringLiteral("line %1").arg(i));
        if (i % 1000 == 0)
            app->ProcessMessages();
    }
    app->ProcessMessages();
    EXPECT_EQ(edit()->document()->blockCount(), 1) << "the hidden widget took lines";

    memo->SetVisible(true);
    app->ProcessMessages();
    EXPECT_LT(edit()->document()->blockCount(), 20000) << "taken all at once";
    ASSERT_EQ(waitShown(20000), 20000);
    for (int i : {0, 1, 9999, 19999})
        EXPECT_EQ(edit()->document()->findBlockByNumber(i).text(), QStringLiteral("line %1").arg(i));
    EXPECT_EQ(lastVisibleLine(), 19999);

    // Hidden again, lines added up to Until, and shown at the line Asked
    // among those held back since.
    const auto hiddenThenShownAt = [&](int Until, int Asked) {
        memo->SetVisible(false);
        app->ProcessMessages();
        for (int i = lines->Count(); i < Until; ++i)
            lines->Add(QStringLiteral("line %1").arg(i));
        memo->SetVisible(true);
        memo->ShowLine(Asked);
    };
    hiddenThenShownAt(40000, 30000);
    ASSERT_EQ(waitShown(40000), 40000);
    EXPECT_EQ(edit()->textCursor().block().text(), QStringLiteral("line 30000"));
    EXPECT_TRUE(edit()->viewport()->rect().contains(edit()->cursorRect().center()));
    EXPECT_EQ(memo->ShownLineCaret(), edit()->textCursor().position());
    EXPECT_EQ(edit()->document()->lastBlock().text(), QStringLiteral("line 39999"));
    EXPECT_EQ(edit()->toPlainText().count(QLatin1Char('\n')), 39999);
    // The user moves the caret: it is no longer where the line put it.
    QTextCursor moved = edit()->textCursor();
    moved.movePosition(QTextCursor::Down);
    edit()->setTextCursor(moved);
    EXPECT_EQ(memo->ShownLineCaret(), -1);

    // Hidden once more: a line asked for waits among those held back; once
    // forgotten (the log following again before it was taken) the memo
    // stays at its end, following.
    hiddenThenShownAt(60000, 45000);
    EXPECT_TRUE(memo->ForgetLineWaiting());
    EXPECT_FALSE(memo->ForgetLineWaiting());
    QTextCursor end = edit()->textCursor();
    end.movePosition(QTextCursor::End);
    edit()->setTextCursor(end);
    ASSERT_EQ(waitShown(60000), 60000);
    EXPECT_TRUE(edit()->textCursor().atEnd()) << "the forgotten line was shown";
    lines->Add(QStringLiteral("line 60000"));
    ASSERT_EQ(waitShown(60001), 60001);
    EXPECT_EQ(lastVisibleLine(), 60000);
}

// A line added with a break at its end (as a message ending in CR LF) takes
// two lines of the memo: a line further down is still shown where it is.
TEST_F(StdCtrlsTest, MemoShowsTheLineAskedForBelowLinesWithBreaksInThem)
{
    for (int i = 0; i < 200; ++i)
        memo->Lines()->Add(QStringLiteral("line %1").arg(i) + (i % 10 == 9 ? QStringLiteral("\r\n") : QString()));
    memo->Lines()->Add(QStringLiteral("a line\rbroken\nthree ways") + QChar(QChar::ParagraphSeparator) + QStringLiteral("end"));
    for (int i = 200; i < 300; ++i)
        memo->Lines()->Add(QStringLiteral("line %1").arg(i));
    app->ProcessMessages();
    for (int shown : {150, 240, 99, 10}) {
        SCOPED_TRACE(shown);
        memo->ShowLine(shown + (shown >= 200 ? 1 : 0));
        app->ProcessMessages();
        const QString wanted = QStringLiteral("line %1").arg(shown);
        EXPECT_EQ(edit()->textCursor().block().text().toStdString(), wanted.toStdString());
        const QTextBlock block = edit()->textCursor().block();
        EXPECT_TRUE(edit()->viewport()->rect().contains(edit()->cursorRect(QTextCursor(block)).center()));
    }
}

// A line shown while it is the last (a failure the log opens at) stays in
// view as later lines come: showing it does not make the memo follow them.
TEST_F(StdCtrlsTest, MemoKeepsTheLastLineItShowedInViewAsLinesFollow)
{
    for (int i = 0; i < 100; ++i)
        memo->Lines()->Add(QStringLiteral("line %1").arg(i));
    app->ProcessMessages();
    memo->ShowLine(99);
    app->ProcessMessages();
    for (int i = 100; i < 200; ++i)
        memo->Lines()->Add(QStringLiteral("line %1").arg(i));
    app->ProcessMessages();
    const QTextBlock shown = edit()->document()->findBlockByNumber(99);
    ASSERT_EQ(shown.text(), QStringLiteral("line 99"));
    EXPECT_TRUE(edit()->viewport()->rect().contains(edit()->cursorRect(QTextCursor(shown)).center()));
    EXPECT_LT(lastVisibleLine(), 199);
}

TEST_F(StdCtrlsTest, MemoKeepsItsPlaceWhenTheCaretIsElsewhere)
{
    for (int i = 0; i < 100; ++i)
        memo->Lines()->Add(QStringLiteral("line %1").arg(i));
    app->ProcessMessages();
    // The user goes back to the top to read.
    QTextCursor top = edit()->textCursor();
    top.movePosition(QTextCursor::Start);
    edit()->setTextCursor(top);
    edit()->verticalScrollBar()->setValue(0);
    for (int i = 100; i < 200; ++i)
        memo->Lines()->Add(QStringLiteral("line %1").arg(i));
    app->ProcessMessages();
    EXPECT_EQ(edit()->verticalScrollBar()->value(), 0);
    EXPECT_EQ(edit()->textCursor().position(), 0);
    EXPECT_EQ(edit()->document()->blockCount(), 200);
    // Lines changed, inserted, deleted or replaced as a whole: the memo
    // shows exactly the lines, and its text follows them.
    memo->Lines()->Put(0, QStringLiteral("first"));
    memo->Lines()->Insert(1, QStringLiteral("second"));
    memo->Lines()->Delete(2);
    memo->Lines()->Add(QStringLiteral("last"));
    EXPECT_EQ(edit()->document()->blockCount(), 201);
    EXPECT_EQ(edit()->document()->firstBlock().text(), QStringLiteral("first"));
    EXPECT_EQ(edit()->document()->firstBlock().next().text(), QStringLiteral("second"));
    EXPECT_EQ(edit()->document()->firstBlock().next().next().text(), QStringLiteral("line 2"));
    EXPECT_EQ(edit()->document()->lastBlock().text(), QStringLiteral("last"));
    EXPECT_EQ(memo->Text(), memo->Lines()->Text());
    memo->Lines()->Clear();
    memo->Lines()->Add(QStringLiteral("only"));
    EXPECT_EQ(edit()->toPlainText(), QStringLiteral("only"));
    memo->Lines()->Add(QStringLiteral("next"));
    EXPECT_EQ(edit()->toPlainText(), QStringLiteral("only\nnext"));
    EXPECT_EQ(memo->Text(), QStringLiteral("only\nnext\n"));
    memo->SetText(QStringLiteral("a\nb"));
    memo->Lines()->Add(QStringLiteral("c"));
    EXPECT_EQ(edit()->toPlainText(), QStringLiteral("a\nb\nc"));
}

// The widget and the text follow every kind of change of the lines; lines
// added at the end are appended, everything else rewrites the text.
TEST(Memo, WidgetAndTextFollowEveryChangeOfTheLines)
{
    TApplication app(nullptr);
    app.Initialize();
    TForm form(nullptr);
    auto* memo = new TMemo(&form);
    memo->SetParent(&form);
    form.Show();
    auto* widget = static_cast<QPlainTextEdit*>(memo->Widget());
    ASSERT_NE(widget, nullptr);
    TStrings* lines = memo->Lines();
    const auto expectShown = [&](const QStringList& want) {
        EXPECT_EQ(widget->toPlainText(), want.join(u'\n'));
        String text = memo->Text();
        if (text.endsWith(u'\n'))
            text.chop(1);
        EXPECT_EQ(text, want.join(u'\n'));
        EXPECT_EQ(lines->Count(), want.size());
    };
    const struct {
        const char* what;
        std::function<void()> change;
        QStringList want;
    } steps[] = {
        {"an empty first line", [&] { lines->Add(String()); }, {QString()}},
        {"added after it", [&] { lines->Add(QStringLiteral("a")); }, {QString(), QStringLiteral("a")}},
        {"inserted at the top", [&] { lines->Insert(0, QStringLiteral("top")); },
         {QStringLiteral("top"), QString(), QStringLiteral("a")}},
        {"changed in the middle", [&] { lines->Put(1, QStringLiteral("mid")); },
         {QStringLiteral("top"), QStringLiteral("mid"), QStringLiteral("a")}},
        {"deleted", [&] { lines->Delete(0); }, {QStringLiteral("mid"), QStringLiteral("a")}},
        {"added in one update",
         [&] {
             lines->BeginUpdate();
             lines->Add(QStringLiteral("b"));
             lines->Add(QStringLiteral("c"));
             lines->EndUpdate();
         },
         {QStringLiteral("mid"), QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}},
        {"cleared and refilled in one update",
         [&] {
             lines->BeginUpdate();
             lines->Clear();
             lines->Add(QStringLiteral("x"));
             lines->Add(QStringLiteral("y"));
             lines->EndUpdate();
         },
         {QStringLiteral("x"), QStringLiteral("y")}},
        {"set as one text", [&] { memo->SetText(QStringLiteral("p\nq")); }, {QStringLiteral("p"), QStringLiteral("q")}},
        {"added after the text", [&] { lines->Add(QStringLiteral("r")); },
         {QStringLiteral("p"), QStringLiteral("q"), QStringLiteral("r")}},
        {"cleared", [&] { lines->Clear(); }, {}},
        {"added to an empty memo", [&] { lines->Add(QStringLiteral("z")); }, {QStringLiteral("z")}},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        step.change();
        expectShown(step.want);
    }

    // What the user types reaches the lines, and later additions follow it.
    widget->setPlainText(QStringLiteral("typed\ntext"));
    EXPECT_EQ(lines->Count(), 2);
    lines->Add(QStringLiteral("more"));
    expectShown({QStringLiteral("typed"), QStringLiteral("text"), QStringLiteral("more")});
}

// Lines added inside an update are appended to what the widget shows:
// the text is not set anew, so a selection the user made stays.
TEST_F(StdCtrlsTest, MemoLinesAddedInOneUpdateAreAppendedAsTheyAreOneByOne)
{
    app->ProcessMessages();
    QPlainTextEdit* widget = edit();
    TStrings* lines = memo->Lines();
    lines->Add(QStringLiteral("first"));
    lines->Add(QStringLiteral("second"));
    QTextCursor selection(widget->document());
    selection.setPosition(1);
    selection.setPosition(4, QTextCursor::KeepAnchor);
    widget->setTextCursor(selection);
    for (const bool inUpdate : {false, true}) {
        SCOPED_TRACE(inUpdate ? "in an update" : "one by one");
        if (inUpdate)
            lines->BeginUpdate();
        lines->Add(QStringLiteral("x"));
        lines->Add(QStringLiteral("y"));
        if (inUpdate)
            lines->EndUpdate();
        EXPECT_EQ(widget->textCursor().selectedText(), QStringLiteral("irs"));
    }
    EXPECT_EQ(widget->toPlainText(), QStringLiteral("first\nsecond\nx\ny\nx\ny"));
}

// A log that takes tens of thousands of lines at once (the lines of a
// thousand short conversions) shows them over several turns of the loop,
// never all in one piece: every line comes, in order and once, also those
// added while it catches up, the view follows the end, and a line asked
// for is shown at once.
TEST_F(StdCtrlsTest, AReadOnlyMemoTakingManyLinesAtOnceShowsEveryOneInOrder)
{
    TStrings* lines = memo->Lines();
    const auto addBatch = [&](int from, int to) {
        lines->BeginUpdate();
        for (int i = from; i < to; ++i)
            lines->Add(QStringLiteral("line %1").arg(i));
        lines->EndUpdate();
    };
    // The turns of the loop that showed lines, and the most one showed.
    int turnsShowing = 0, mostInATurn = 0;
    const auto waitShown = [&](int count) {
        const QDeadlineTimer limit(60000);
        int before = edit()->document()->blockCount();
        while (before < count && !limit.hasExpired()) {
            app->ProcessMessages();
            const int now = edit()->document()->blockCount();
            turnsShowing += now > before;
            mostInATurn = std::max(mostInATurn, now - before);
            before = now;
        }
        return before;
    };
    addBatch(0, 20000);
    // What the widget took with the batch, before the loop came round.
    const int shownAtOnce = edit()->document()->blockCount();
    EXPECT_LT(shownAtOnce, 20000);
    app->ProcessMessages();
    addBatch(20000, 20500);
    ASSERT_EQ(waitShown(20500), 20500);
    EXPECT_GE(turnsShowing, 2);
    EXPECT_LT(mostInATurn, 20000);
    app->ProcessMessages();
    for (int i : {0, 1, 9999, 19999, 20000, 20499})
        EXPECT_EQ(edit()->document()->findBlockByNumber(i).text(), QStringLiteral("line %1").arg(i));
    EXPECT_EQ(edit()->toPlainText().count(QLatin1Char('\n')), 20499);
    EXPECT_EQ(lastVisibleLine(), 20499);

    // Asked for a line the widget has not taken yet, the memo shows it.
    addBatch(20500, 40000);
    memo->ShowLine(39000);
    EXPECT_EQ(edit()->textCursor().block().text(), QStringLiteral("line 39000"));
    ASSERT_EQ(waitShown(40000), 40000);
    EXPECT_EQ(edit()->document()->lastBlock().text(), QStringLiteral("line 39999"));
}

TEST(Memo, AReadOnlyMemoKeepsNoUndoHistory)
{
    TApplication app(nullptr);
    app.Initialize();
    TForm form(nullptr);
    auto* memo = new TMemo(&form);
    memo->SetParent(&form);
    memo->SetReadOnly(true);
    form.Show();
    for (int i = 0; i < 50; ++i)
        memo->Lines()->Add(QStringLiteral("line %1").arg(i));
    auto* widget = static_cast<QPlainTextEdit*>(memo->Widget());
    EXPECT_FALSE(widget->document()->isUndoAvailable());
    EXPECT_EQ(widget->document()->blockCount(), 50);
}

// A list box that counts the texts it is asked for.
class TCountingListBox : public TListBox {
public:
    using TListBox::TListBox;
    mutable std::vector<int> Asked;

protected:
    String DoGetData(int Index) const override
    {
        Asked.push_back(Index);
        return QStringLiteral("Row %1").arg(Index);
    }
};

// A virtual list box keeps its count only: no item per row, the texts of
// the rows painted asked for, and its rows selected and placed by number;
// made plain again, it shows its items.
TEST(ListBox, AVirtualListKeepsOnlyItsCount)
{
    TApplication app(nullptr);
    app.Initialize();
    TForm form(nullptr);
    form.SetBounds(0, 0, 300, 200);
    auto* box = new TCountingListBox(&form);
    box->SetParent(&form);
    box->SetBounds(0, 0, 200, 150);
    box->Items()->Add(QStringLiteral("kept"));
    form.Show();
    app.ProcessMessages();
    box->SetCount(10);  // ignored: the list holds items
    EXPECT_EQ(box->Count(), 1);

    box->SetVirtual(true);
    box->SetCount(1000000);
    app.ProcessMessages();
    EXPECT_EQ(box->Count(), 1000000);
    auto* view = static_cast<QAbstractItemView*>(box->Widget());
    EXPECT_EQ(qobject_cast<QListWidget*>(view), nullptr) << "a virtual list makes no list items";
    box->SetItemIndex(999999);
    EXPECT_EQ(box->ItemIndex(), 999999);
    app.ProcessMessages();
    const int top = box->TopIndex();
    EXPECT_GT(top, 999000) << "the selected row is brought into sight";
    box->Asked.clear();
    (void)view->viewport()->grab();
    ASSERT_FALSE(box->Asked.empty());
    const int rowHeight = box->ItemRect(top).Height();
    ASSERT_GT(rowHeight, 0);
    for (const int row : box->Asked)
        EXPECT_TRUE(row >= top && row <= top + view->viewport()->height() / rowHeight) << row;

    box->SetColumns(3);
    app.ProcessMessages();
    box->SetTopIndex(0);
    const int perColumn = view->viewport()->height() / rowHeight;
    EXPECT_EQ(box->ItemAtPos(TPoint{box->ItemRect(perColumn).Left + 1, box->ItemRect(0).Top + 1}, true), perColumn);
    EXPECT_EQ(box->ItemRect(perColumn).Left - box->ItemRect(0).Left, view->viewport()->width() / 3);

    box->SetVirtual(false);
    EXPECT_EQ(box->Count(), 1);
    ASSERT_NE(qobject_cast<QListWidget*>(box->Widget()), nullptr);
    EXPECT_EQ(qobject_cast<QListWidget*>(box->Widget())->item(0)->text(), QStringLiteral("kept"));
}

}  // namespace
