// The data browser on a table read through the Oracle driver, whose columns
// include types the driver does not read as values (an object type, BOOLEAN):
// the table opens, those columns show as unsupported, the others read.

#include "DriverPaths.h"

#include "controls/clsListViewEX.h"
#include "data/ui/frmMasterA.h"
#include "engine/EngineSessionFactory.h"
#include "oracle/OciApi.h"
#include "startup/LoginModel.h"

#include "support/FakeServices.h"
#include "support/ScreenTest.h"

#include <QTest>

using namespace veld;

// Each private slot runs as a test under QTEST_MAIN, with a fresh TestApp and database.
class DataScreensOracleTest : public QObject
{
    Q_OBJECT

private slots:
    void opensATableWithColumnsTheDriverCannotRead()
    {
        test::TestApp app;
        const QString path = app.folder.file(QStringLiteral("test.db"));
        // The database file gets user TESTER, and the connection goes through the OCI driver path
        // to that file. c owns the session factory, so it must live as long as the login that uses
        // it.
        engine::createDatabase(path, QStringLiteral("TESTER"), QStringLiteral("secret"));
        test::DriverConnection c = test::driverConnection(test::DriverPath::Oci, app.folder.path(), path);
        app.state.services.sessions = c.factory.get();
        LoginModel model(app.state);
        bool connected = false;
        model.connect({{}, QStringLiteral("tester"), QStringLiteral("secret"), c.host}, connected);
        QVERIFY(connected);
        Database &db = *app.state.db.database;
        db.DbExecuteSQL(QStringLiteral("CREATE TABLE t (id NUMBER(4) PRIMARY KEY, shape VARCHAR2(20), "
                                       "flag VARCHAR2(5), note VARCHAR2(10))"));
        db.DbExecuteSQL(QStringLiteral("INSERT INTO t VALUES (1, 'point', 'TRUE', '注記')"));
        db.DbExecuteSQL(QStringLiteral("INSERT INTO t VALUES (2, NULL, 'FALSE', NULL)"));
        // standIn makes the driver describe SHAPE as a named object type and FLAG as BOOLEAN,
        // while the stored values stay plain text. Both columns therefore list as 未対応 in every
        // row, even where SHAPE is NULL.
        test::StandIn standIn;
        standIn.describeColumn("SHAPE", SQLT_NTY, SQLCS_IMPLICIT, "SDO_GEOMETRY");
        standIn.describeColumn("FLAG", SQLT_BOL);

        frmMasterA browser(app.state);
        QVERIFY(browser.S_LoadForm({QStringLiteral("TESTER"), QStringLiteral("T")}, true));
        browser.show();
        QVERIFY(QTest::qWaitForWindowExposed(&browser));
        browser.search();
        clsListViewEX &list = browser.listView();
        QCOMPARE(list.ListItemsCount(), 2);
        QStringList first, second;
        for (int i = 0; i < 4; ++i) {
            first << list.ListItemsText(0, i);
            second << list.ListItemsText(1, i);
        }
        QCOMPARE(first, (QStringList{"1", "未対応", "未対応", "注記"}));
        QCOMPARE(second, (QStringList{"2", "未対応", "未対応", "NULL"}));
        // Column 2 is FLAG. Its value was still read into the row; only the list shows it as
        // unsupported.
        QCOMPARE(browser.rowAt(0).values[2].toText(), QStringLiteral("TRUE")); // read, only not shown
        // The describe overrides end before the prompts are checked.
        standIn.reset();
        VERIFY_PROMPTS(app.prompts);
    }
};

QTEST_MAIN(DataScreensOracleTest)
#include "DataScreensOracleTest.moc"
