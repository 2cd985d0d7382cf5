// The message boxes as the user sees them: names as plain text, the default
// button the caller named, and the application title.

#include "util/ui/QtPrompts.h"
#include "util/ui/QtTranslations.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QRegularExpression>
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

    void filterTextNamesEachPatternOnce()
    {
        const struct {
            FileFilter filter;
            QString text;
        } cases[] = {
            {{{QStringLiteral("CSVファイル (*.csv)"), QStringLiteral("*.csv")}}, QStringLiteral("CSVファイル (*.csv)")},
            {{{QStringLiteral("EXCELファイル(*.xlsx)"), QStringLiteral("*.xlsx")}},
             QStringLiteral("EXCELファイル (*.xlsx)")},
            {{{QStringLiteral("SQLファイル"), QStringLiteral("*.sql;*.txt")},
              {QStringLiteral("全てのファイル (*.*)"), QStringLiteral("*.*")}},
             QStringLiteral("SQLファイル (*.sql *.txt);;全てのファイル (*.*)")},
            // Parentheses that hold no wildcard belong to the description.
            {{{QStringLiteral("ログ (旧形式)"), QStringLiteral("*.log")}}, QStringLiteral("ログ (旧形式) (*.log)")},
        };
        for (const auto &c : cases)
            QCOMPARE(FileFilterText(c.filter), c.text);
    }

    // A box raised while no window of the program is active belongs to the
    // screen the user was in, not to nobody: closing it leaves that screen.
    void boxesBelongToTheScreenInUse()
    {
        QtPrompts prompts(QStringLiteral("VELD for Oracle"));
        QWidget hiddenMain;
        QDialog screen(&hiddenMain);
        screen.show();
        QVERIFY(QTest::qWaitForWindowExposed(&screen));
        QApplication::setActiveWindow(&screen);
        QApplication::setActiveWindow(nullptr); // another program took the focus
        QWidget *owners[2] = {};
        for (QWidget *&owner : owners) {
            QTimer::singleShot(0, [&owner] {
                if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
                    owner = box->parentWidget();
                    QTest::keyClick(box, Qt::Key_Return);
                }
            });
            prompts.information(QStringLiteral("完了しました。"));
        }
        QCOMPARE(owners[0], &screen);
        QCOMPARE(owners[1], &screen); // the second of two boxes in a row as well
    }

    // Qt's own texts in Japanese: the program speaks Japanese only.
    void qtTextsAreJapanese()
    {
        const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
        if (!QFileInfo::exists(folder + QStringLiteral("/qtbase_ja.qm"))) {
            const QByteArray why = "Qt's Japanese translations are not installed in " + folder.toUtf8() +
                                   " (qt6-translations-l10n; bash scripts/deps.sh --desktop installs them)";
            if (qEnvironmentVariableIsSet("CI"))
                QFAIL(why.constData());
            QSKIP(why.constData());
        }
        QVERIFY(InstallQtJapanese(*qApp));
        QMessageBox box;
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Ok | QMessageBox::Cancel);
        const auto caption = [&box](QMessageBox::StandardButton b) {
            return box.button(b)->text().remove(QRegularExpression(QStringLiteral("\\(&.\\)"))).remove(u'&');
        };
        QCOMPARE(caption(QMessageBox::Yes), QStringLiteral("はい"));
        QCOMPARE(caption(QMessageBox::No), QStringLiteral("いいえ"));
        QCOMPARE(caption(QMessageBox::Ok), QStringLiteral("OK"));
        QCOMPARE(caption(QMessageBox::Cancel), QStringLiteral("キャンセル"));
    }
};

QTEST_MAIN(QtPromptsTest)
#include "QtPromptsTest.moc"
