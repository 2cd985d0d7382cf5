// The message boxes of the Qt prompts, offscreen: the named default button
// answers Enter (and, for No, Esc); names show as plain text.

#include "util/ui/QtPrompts.h"

#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

using namespace veld;

class QtPromptsTest : public QObject
{
    Q_OBJECT

    // Presses `key` in the message box once it is shown; records its text format.
    void pressInNextBox(int key, Qt::TextFormat *format = nullptr)
    {
        QTimer::singleShot(0, this, [key, format] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            QVERIFY(box);
            if (format)
                *format = box->textFormat();
            QTest::keyClick(box, Qt::Key(key));
        });
    }

private slots:
    void destructiveQuestionAnswersNoToEnterAndEsc()
    {
        QtPrompts prompts(QStringLiteral("VELD for Oracle"));
        for (int key : {int(Qt::Key_Return), int(Qt::Key_Enter), int(Qt::Key_Escape)}) {
            pressInNextBox(key);
            QVERIFY(!prompts.destructiveQuestion(QStringLiteral("[SCOTT.EMP]を本当に削除しても良いですか？")));
        }
    }

    void namesShowAsPlainText()
    {
        QtPrompts prompts(QStringLiteral("VELD for Oracle"));
        Qt::TextFormat format = Qt::AutoText;
        pressInNextBox(Qt::Key_Return, &format);
        prompts.information(QStringLiteral("<b>T</b> を削除しました"));
        QCOMPARE(format, Qt::PlainText);
    }
};

QTEST_MAIN(QtPromptsTest)
#include "QtPromptsTest.moc"
