// Loads the Customer Orders sample schema (a real-world script written for
// Oracle) through the engine and checks what the dictionary and the data show.
#include "EngineFixture.h"

#include "engine/script/ScriptReader.h"
#include "support/Requirements.h"

#include <QFile>

using namespace veld;
using veld::test::EngineFixture;

namespace
{

QString fixtureText(const QString &name)
{
    QFile f(test::sharedFixture(QStringLiteral("co/") + name));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll());
}

// Runs every statement of a script; the failures as "line: first words: error".
QStringList runScript(Database &db, const QString &text, int *statements)
{
    QStringList failures;
    for (const engine::ScriptUnit &unit : engine::ScriptReader::readAll(text)) {
        if (unit.kind != engine::ScriptUnitKind::Sql && unit.kind != engine::ScriptUnitKind::PlSql)
            continue;
        ++*statements;
        try {
            db.DbExecuteSQL(unit.text);
        } catch (const DbError &e) {
            failures << QStringLiteral("%1: %2: %3").arg(unit.line).arg(unit.text.simplified().left(60), e.text());
        }
    }
    return failures;
}

TEST_F(EngineFixture, CustomerOrdersSchemaLoads)
{
    const QString create = fixtureText(QStringLiteral("co_create.sql"));
    const QString populate = fixtureText(QStringLiteral("co_populate.sql"));
    VELD_REQUIRE(!create.isEmpty() && !populate.isEmpty(),
                 "the Customer Orders scripts are not available in " << test::sharedFixture("co").toStdString());
    execAll({"CREATE USER co IDENTIFIED BY co", "GRANT CONNECT, RESOURCE, CREATE VIEW TO co"});
    auto co = connect(QStringLiteral("co"), QStringLiteral("co"));
    int statements = 0;
    QStringList failures = runScript(*co, create, &statements);
    failures += runScript(*co, populate, &statements);
    EXPECT_GT(statements, 100);
    // Only what needs JSON support stays out: one view (and its four column
    // comments and one table comment) and a JSON check constraint.
    EXPECT_EQ(failures.size(), 7) << failures.join(u'\n').toStdString();
    for (const QString &f : failures)
        EXPECT_TRUE(f.contains(QLatin1String("product_reviews")) || f.contains(QLatin1String("products_json_c")))
            << f.toStdString();
    EXPECT_EQ(test::rowsOf(*co, "SELECT TABLE_NAME FROM USER_TABLES ORDER BY TABLE_NAME"),
              QStringList({"CUSTOMERS", "INVENTORY", "ORDERS", "ORDER_ITEMS", "PRODUCTS", "SHIPMENTS", "STORES"}));
    EXPECT_EQ(test::rowsOf(*co, "SELECT COLUMN_NAME, DATA_TYPE, NULLABLE, IDENTITY_COLUMN FROM USER_TAB_COLUMNS WHERE "
                                "TABLE_NAME = 'CUSTOMERS' ORDER BY COLUMN_ID"),
              QStringList({"CUSTOMER_ID|NUMBER|N|YES", "EMAIL_ADDRESS|VARCHAR2|N|NO", "FULL_NAME|VARCHAR2|N|NO"}));
    // The identities and the order time as the server's dictionary shows them.
    EXPECT_EQ(test::rowsOf(*co, "SELECT COLUMN_NAME, DATA_TYPE, DATA_LENGTH, DATA_PRECISION, DATA_SCALE, NULLABLE, "
                                "IDENTITY_COLUMN, DEFAULT_ON_NULL FROM USER_TAB_COLUMNS WHERE TABLE_NAME = 'ORDERS' "
                                "AND COLUMN_NAME IN ('ORDER_ID', 'ORDER_TMS') ORDER BY COLUMN_ID"),
              QStringList({"ORDER_ID|NUMBER|22|<null>|0|N|YES|YES", "ORDER_TMS|TIMESTAMP(6)|11|<null>|6|N|NO|NO"}));
    EXPECT_EQ(test::rowsOf(*co, "SELECT TABLE_NAME, COLUMN_NAME, GENERATION_TYPE, IDENTITY_OPTIONS "
                                "FROM USER_TAB_IDENTITY_COLS WHERE TABLE_NAME IN ('ORDERS', 'CUSTOMERS') "
                                "ORDER BY TABLE_NAME"),
              QStringList({"CUSTOMERS|CUSTOMER_ID|BY DEFAULT|START WITH: 1, INCREMENT BY: 1, MAX_VALUE: "
                           "9999999999999999999999999999, MIN_VALUE: 1, CYCLE_FLAG: N, CACHE_SIZE: 20, ORDER_FLAG: N, "
                           "SCALE_FLAG: N, EXTEND_FLAG: N, SESSION_FLAG: N, KEEP_VALUE: N",
                           "ORDERS|ORDER_ID|BY DEFAULT|START WITH: 1, INCREMENT BY: 1, MAX_VALUE: "
                           "9999999999999999999999999999, MIN_VALUE: 1, CYCLE_FLAG: N, CACHE_SIZE: 20, ORDER_FLAG: N, "
                           "SCALE_FLAG: N, EXTEND_FLAG: N, SESSION_FLAG: N, KEEP_VALUE: N"}));
    EXPECT_EQ(test::rowsOf(*co, "SELECT COUNT(*) FROM ALL_TAB_IDENTITY_COLS WHERE OWNER = 'CO'"), QStringList({"6"}));
    // The constraints co_create.sql declares: 20 NOT NULL columns, 6 identity
    // columns (NOT NULL too) and 4 checks but the JSON one make 29 C; 7
    // primary keys, 9 foreign keys and 4 unique keys.
    const QStringList constraints{"C|29", "P|7", "R|9", "U|4"};
    EXPECT_EQ(test::rowsOf(*co, "SELECT CONSTRAINT_TYPE, COUNT(*) FROM USER_CONSTRAINTS GROUP BY CONSTRAINT_TYPE ORDER "
                                "BY CONSTRAINT_TYPE"),
              constraints);
    EXPECT_EQ(test::rowsOf(*co, "SELECT CONSTRAINT_TYPE, COUNT(*) FROM ALL_CONSTRAINTS WHERE OWNER = 'CO' GROUP BY "
                                "CONSTRAINT_TYPE ORDER BY CONSTRAINT_TYPE"),
              constraints);
    const std::pair<const char *, const char *> counts[] = {
        {"CUSTOMERS", "392"},  {"STORES", "23"},        {"PRODUCTS", "46"},  {"ORDERS", "1950"},
        {"SHIPMENTS", "1892"}, {"ORDER_ITEMS", "3914"}, {"INVENTORY", "566"}};
    for (const auto &[table, count] : counts)
        EXPECT_EQ(test::rowsOf(*co, QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(table))),
                  QStringList({QString::fromLatin1(count)}))
            << table;
    EXPECT_EQ(test::rowsOf(*co, "SELECT TABLE_TYPE, COUNT(*) FROM USER_TAB_COMMENTS WHERE COMMENTS IS NOT NULL "
                                "GROUP BY TABLE_TYPE ORDER BY TABLE_TYPE"),
              QStringList({"TABLE|7", "VIEW|3"}));
    // The GROUPING SETS view: its grand total is the sum of every order line.
    EXPECT_EQ(test::rowsOf(*co, "SELECT SUM(quantity * unit_price) FROM order_items"), QStringList({"308598.53"}));
    EXPECT_EQ(test::rowsOf(*co, "SELECT COUNT(*), SUM(total_sales) FROM store_orders WHERE total = 'GRAND TOTAL'"),
              QStringList({"1|308598.53"}));
}

} // namespace
