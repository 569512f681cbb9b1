// The file dialogs as a program's code runs them, on the offscreen platform:
// a name entered into the dialog's name box and Return. A name holding
// double quotes is that one name; several names each between quotes are
// several, every one of them, also those the chosen file type hides; one
// that is not there is said, and nothing is taken.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>
#include <string>

#include "platform/controls/Dialogs.h"
#include "platform/controls/Forms.h"
#include "platform/rtl/StringList.h"

namespace {

class DialogsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        app = std::make_unique<TApplication>(nullptr);
        app->Initialize();
        ASSERT_TRUE(dir.isValid());
        for (const char* name : {"say \"hi\".avi", "a.avi", "b.avi", "c.webm"}) {
            QFile f(in(QString::fromUtf8(name)));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        }
        ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("the \"best\" clips")));
    }
    void TearDown() override { app.reset(); }

    QString in(const QString& Name) const { return dir.path() + u'/' + Name; }

    // Runs Execute while Text is entered into the file dialog's name box
    // and Return pressed. A box the dialog shows is answered (its text goes
    // to Said) and the dialog, still open after the Return, is cancelled.
    bool typedInto(const QString& Text, const std::function<bool()>& Execute)
    {
        Said.clear();
        bool typed = false;
        QTimer timer;
        QObject::connect(&timer, &QTimer::timeout, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            if (auto* box = qobject_cast<QMessageBox*>(modal)) {
                Said = box->text();
                box->reject();
                return;
            }
            auto* dialog = qobject_cast<QFileDialog*>(modal);
            if (dialog == nullptr || !dialog->isVisible())
                return;
            if (typed) {
                dialog->reject();
                return;
            }
            auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            ASSERT_NE(edit, nullptr);
            // Typed as the user types: into the name box once it has the
            // keyboard (the dialog's window active). Text in a box without
            // it is the dialog's to rewrite, with the names of the files it
            // selects in its list for it as the list loads.
            if (!edit->hasFocus()) {
                dialog->activateWindow();
                edit->setFocus();
                return;
            }
            typed = true;
            edit->setText(Text);
            // Outside this timer's call, which could not come again to
            // answer a box the Return brings up.
            QTimer::singleShot(0, edit, [edit] {
                QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
                QApplication::sendEvent(edit, &press);
            });
        });
        timer.start(20);
        const bool ok = Execute();
        EXPECT_TRUE(typed) << "the file dialog did not open";
        return ok;
    }

    std::unique_ptr<TApplication> app;
    QTemporaryDir dir;
    QString Said;
};

TEST_F(DialogsTest, TypedNamesWithDoubleQuotes)
{
    struct Case {
        std::string Name;
        QString Typed;
        QStringList Chosen;
    };
    const Case cases[] = {
        {"a name with quotes", QStringLiteral("say \"hi\".avi"), {in(QStringLiteral("say \"hi\".avi"))}},
        {"its full name", in(QStringLiteral("say \"hi\".avi")), {in(QStringLiteral("say \"hi\".avi"))}},
        {"two names between quotes", QStringLiteral("\"a.avi\" \"b.avi\""),
         {in(QStringLiteral("a.avi")), in(QStringLiteral("b.avi"))}},
        {"names between quotes, one of a type the list hides", QStringLiteral("\"c.webm\" \"b.avi\""),
         {in(QStringLiteral("c.webm")), in(QStringLiteral("b.avi"))}},
        {"names between quotes, one of them missing", QStringLiteral("\"a.avi\" \"gone.avi\""), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TOpenDialog open(nullptr);
        open.SetInitialDir(dir.path());
        open.SetFilter(QStringLiteral("AVI Files|*.AVI|All Files|*.*"));
        open.SetOptions({ofAllowMultiSelect, ofFileMustExist});
        EXPECT_EQ(typedInto(c.Typed, [&] { return open.Execute(); }), !c.Chosen.isEmpty()) << Said.toStdString();
        QStringList chosen;
        for (int i = 0; i < open.Files()->Count(); ++i)
            chosen << open.Files()->Strings(i);
        EXPECT_EQ(chosen, c.Chosen);
        // The dialog says which name it did not find, and stays open.
        EXPECT_EQ(Said.startsWith(QStringLiteral("gone.avi\n")), c.Chosen.isEmpty()) << Said.toStdString();
    }

    // A name to save under is the whole name, the default extension added.
    TSaveDialog save(nullptr);
    save.SetInitialDir(dir.path());
    save.SetDefaultExt(QStringLiteral("jpg"));
    EXPECT_TRUE(typedInto(QStringLiteral("the \"new\" one"), [&] { return save.Execute(); })) << Said.toStdString();
    EXPECT_EQ(save.FileName(), in(QStringLiteral("the \"new\" one.jpg")));

    // A folder's.
    String folder = dir.path();
    EXPECT_TRUE(typedInto(QStringLiteral("the \"best\" clips"),
                          [&] { return SelectDirectory(QStringLiteral("Folder"), folder); }))
        << Said.toStdString();
    EXPECT_EQ(folder, in(QStringLiteral("the \"best\" clips")));
}

}  // namespace
