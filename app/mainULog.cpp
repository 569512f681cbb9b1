// The log panel and error reporting: the engine's log lines and the window's
// own in the memo of the caption panel, and exceptions that reach the loop.
#include <QPlainTextEdit>
#include <QTextCursor>
#include <algorithm>
#include <chrono>
#include <utility>

#include "app/mainU.h"
#include "app/settingsU.h"

namespace {

// The log's text widget lays out the lines around its caret each time it
// takes new ones: a run logs some thirty lines a job, each turn of the event
// loop bringing a few, and showing them turn by turn kept the main thread
// busy laying out text. Held lines go to the screen at most this often; a
// line after a quiet spell still goes at the next turn.
constexpr std::chrono::milliseconds logShowingInterval{40};

}  // namespace

void TfrmMain::AddLog(const String& Line)
{
    // At Debug level four conversions log thousands of lines a second: the
    // memo's window takes them together, not one by one, so that the loop
    // keeps serving input and painting.
    if (!FLogLinesHeld && HandleAllocated()) {
        const auto since = std::chrono::steady_clock::now() - FLogShownAt;
        bool held = false;
        if (since >= logShowingInterval) {
            held = PostMessage(Handle(), WM_SHOW_LOG_LINES, 0, 0);
        } else {
            const auto wait = std::chrono::ceil<std::chrono::milliseconds>(logShowingInterval - since);
            FLogTimer->SetInterval(int(std::max<std::chrono::milliseconds::rep>(1, wait.count())));
            FLogTimer->SetEnabled(true);
            held = true;
        }
        if (held) {
            mmoLog->Lines()->BeginUpdate();
            FLogLinesHeld = true;
        }
    }
    mmoLog->Lines()->Add(Line);
}

void TfrmMain::LogTimerTimer(TObject*)
{
    FLogTimer->SetEnabled(false);
    TMessage m{WM_SHOW_LOG_LINES, 0, 0, 0};
    WMShowLogLines(m);
}

void TfrmMain::WMShowLogLines(TMessage&)
{
    if (!FLogLinesHeld)
        return;
    FLogLinesHeld = false;
    FLogTimer->SetEnabled(false);
    mmoLog->Lines()->EndUpdate();
    FLogShownAt = std::chrono::steady_clock::now();
    revealLogLine();
}

void TfrmMain::ReportFailure(const String& Line)
{
    AddLog(Line);
    FRevealLine = mmoLog->Lines()->Count() - 1;
    // With the defaults the log is hidden: it opens, so that the failure
    // is seen where the user looks, not only kept where nobody does.
    if (!KitCaptionPanel1->Visible()) {
        ShowLog1->SetChecked(true);
        ShowLogPanel();
    }
    if (!FLogLinesHeld)
        revealLogLine();
}

void TfrmMain::revealLogLine()
{
    if (FRevealLine < 0)
        return;
    mmoLog->ShowLine(FRevealLine);
    FRevealLine = -1;
    // A line short of the end holds the caret there, and with it the view:
    // the log stops following until the user's next action (followLogAgain).
    // The memo shows a line among many it has not taken yet (the lines of a
    // run while the log was hidden) only as it takes it: it tells where the
    // caret was put, and whether the user has moved it since.
    FLineRevealed = true;
}

void TfrmMain::followLogAgain()
{
    if (!std::exchange(FLineRevealed, false) || !mmoLog->HandleAllocated())
        return;
    // The failure's line, still waiting among lines the memo has not taken,
    // is not shown any more: the log follows its end again. Otherwise a
    // caret the user left elsewhere to read stays.
    if (!mmoLog->ForgetLineWaiting() && mmoLog->ShownLineCaret() < 0)
        return;
    auto* view = static_cast<QPlainTextEdit*>(mmoLog->Widget());
    QTextCursor caret = view->textCursor();
    caret.movePosition(QTextCursor::End);
    view->setTextCursor(caret);
    view->ensureCursorVisible();
}

void TfrmMain::FFLogger1Log(TObject*, uint32_t AThreadID, TLogLevel ALogLevel, const String& ALogMsg)
{
    // "#thread.level: message", made in one piece: a run at a high log
    // level sends hundreds of thousands of lines, and a string made per
    // part of each was most of the window thread's time for them.
    char16_t head[32];
    int n = 0;
    const auto digits = [&](uint64_t v) {
        char16_t d[20];
        int k = 0;
        do {
            d[k++] = char16_t(u'0' + v % 10);
            v /= 10;
        } while (v != 0);
        while (k > 0)
            head[n++] = d[--k];
    };
    head[n++] = u'#';
    digits(AThreadID);
    head[n++] = u'.';
    const int level = int(ALogLevel);
    if (level < 0)
        head[n++] = u'-';
    digits(uint64_t(level < 0 ? -int64_t(level) : level));
    head[n++] = u':';
    head[n++] = u' ';
    String line;
    line.reserve(n + ALogMsg.size());
    line.append(QStringView(head, n)).append(ALogMsg);
    AddLog(line);
}

void TfrmMain::ShowLogPanel()
{
    // Bottom-aligned controls stack by their positions: a panel that ends
    // where the progress bar begins lands directly above it.
    KitCaptionPanel1->SetTop(ProgressBar1->Top() - KitCaptionPanel1->Height());
    KitCaptionPanel1->SetVisible(ShowLog1->Checked());
    keepListVisible();
}

void TfrmMain::ShowLog1Click(TObject*)
{
    ShowLog1->SetChecked(!ShowLog1->Checked());
    ShowLogPanel();
}

void TfrmMain::KitCaptionPanel1ButtonClick(TObject*, TKitCapBtnStyle Button)
{
    if (Button == capClose)
        KitCaptionPanel1->SetVisible(false);
    ShowLog1->SetChecked(KitCaptionPanel1->Visible());
    keepListVisible();
}

void TfrmMain::AppException(TObject*, const Exception& E)
{
    String text = E.Message();
    if (!text.isEmpty() && text.back() > u'.')
        text += u'.';
    // The log always keeps the error; the setting only spares the dialog,
    // and then the log shows it.
    if (ErrorMessagesHidden()) {
        ReportFailure(text);
        return;
    }
    AddLog(text);
    const UINT icon = dynamic_cast<const FFmpegException*>(&E) != nullptr ? MB_ICONWARNING : MB_ICONERROR;
    Application->DialogService()->MessageBox(text, Application->Title(), MB_OK | icon);
}
