// The message boxes as the user sees them: names as plain text, the default
// button the caller named, and the application title.

#include "util/ui/QtPrompts.h"

#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

using namespace veld;

class QtPromptsTest : public QObject
{
    Q_OBJECT

    struct SeenBox {
        QString title;
        QString text;
        Qt::TextFormat format = Qt::AutoText;
    };

    // Looks at the next message box once it is up, then presses `key` on it.
    static void answerNextBox(SeenBox &seen, Qt::Key key)
    {
        QTimer::singleShot(0, [&seen, key] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box)
                return; // the box never came: the answer below stays wrong
            seen = {box->windowTitle(), box->text(), box->textFormat()};
            QTest::keyClick(box, key);
        });
    }

private slots:
    void namesAreShownAsPlainText()
    {
        QtPrompts prompts(QStringLiteral("VELD for Oracle"));
        const QString text = QStringLiteral("<b>\"Member2\"</b> &amp; を削除しても良いですか？");
        SeenBox seen;
        answerNextBox(seen, Qt::Key_Return);
        prompts.information(text);
        QCOMPARE(seen.title, QStringLiteral("VELD for Oracle"));
        QCOMPARE(seen.text, text);
        QCOMPARE(seen.format, Qt::PlainText);
    }

    void destructiveQuestionsAnswerNoToEnterAndEsc()
    {
        QtPrompts prompts(QStringLiteral("VELD for Oracle"));
        for (Qt::Key key : {Qt::Key_Return, Qt::Key_Escape}) {
            SeenBox seen;
            answerNextBox(seen, key);
            QVERIFY(!prompts.destructiveQuestion(QStringLiteral("削除しても良いですか？")));
            QCOMPARE(seen.text, QStringLiteral("削除しても良いですか？"));
        }
        SeenBox seen;
        answerNextBox(seen, Qt::Key_Return);
        QVERIFY(prompts.question(QStringLiteral("続けますか？"))); // an ordinary question keeps Yes
    }
};

QTEST_MAIN(QtPromptsTest)
#include "QtPromptsTest.moc"
