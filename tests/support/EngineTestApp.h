#pragma once
// An application state connected as SHOP to a new embedded database, for the
// tests that run the program's statements on the engine.

#include "support/EngineScreenApp.h"

#include <gtest/gtest.h>

#include <QProcess>

namespace veld::test
{

class EngineTestApp : public ::testing::Test
{
protected:
    void SetUp() override
    {
        factory = ConnectNewEngineDatabase(app, QStringLiteral("out.db"));
        ASSERT_TRUE(app.state.db.session);
    }
    void TearDown() override
    {
        app.state.db.releaseAll();
        const QStringList problems = app.prompts.problems();
        EXPECT_TRUE(problems.isEmpty()) << problems.join('\n').toStdString();
    }
    // False, with a test failure, when the statement fails.
    bool exec(const QString &sql)
    {
        try {
            app.state.db.database->DbExecuteSQL(sql);
            return true;
        } catch (const DbError &e) {
            ADD_FAILURE() << sql.toStdString() << "\n" << e.text().toStdString();
            return false;
        }
    }
    // Every row of a query, each as its values' texts joined by "|".
    QStringList rows(const QString &sql)
    {
        QStringList out;
        try {
            auto rs = app.state.db.database->DbCreateDynaset(sql, 0);
            for (; !rs->Eof(); rs->MoveNext()) {
                QStringList cells;
                for (int k = 0; k < rs->Fields().Count(); ++k)
                    cells << rs->Fields().Item(k).value().toText();
                out << cells.join(u'|');
            }
        } catch (const DbError &e) {
            ADD_FAILURE() << sql.toStdString() << "\n" << e.text().toStdString();
        }
        return out;
    }
    // One member of a zip archive (unzip -p).
    static QByteArray unzipMember(const QString &zip, const QString &member)
    {
        QProcess p;
        p.start(QStringLiteral("unzip"), {QStringLiteral("-p"), zip, member});
        p.waitForFinished();
        return p.readAllStandardOutput();
    }
    TestApp app;
    std::unique_ptr<SessionFactory> factory;
};

} // namespace veld::test
