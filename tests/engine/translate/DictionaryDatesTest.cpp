// The DATE columns of the dictionary views come back as dates however the
// query names them: by name, through a star, through a subquery's star.

#include "EngineFixture.h"

#include "startup/DatabaseSession.h"

using veld::test::EngineFixture;

namespace
{

// Counts and checks only the CREATED and LAST_DDL_TIME columns, so a query that loses them through
// a star fails the count check below even when every other column is right.
TEST_F(EngineFixture, DictionaryDatesReadAsDatesNamedOrThroughAStar)
{
    // Gives user_objects, all_objects and user_tables a row named T for the queries to find.
    exec("CREATE TABLE t (n NUMBER)");
    const char *const queries[] = {
        "SELECT * FROM all_users WHERE username = 'TESTER'",
        "SELECT created FROM all_users WHERE username = 'TESTER'",
        "SELECT u.* FROM dba_users u WHERE username = 'TESTER'",
        "SELECT * FROM user_objects WHERE object_name = 'T'",
        "SELECT o.* FROM all_objects o WHERE object_name = 'T' AND owner = 'TESTER'",
        "SELECT * FROM (SELECT * FROM user_objects) WHERE object_name = 'T'",
        "SELECT * FROM user_tables WHERE table_name = 'T'",
    };
    for (const char *sql : queries) {
        SCOPED_TRACE(sql);
        auto rs = db->DbCreateDynaset(QString::fromLatin1(sql), 0);
        // ASSERT ends the whole test, not only this query, when a query finds no row.
        ASSERT_FALSE(rs->Eof());
        int dates = 0;
        for (int k = 0; k < rs->Fields().Count(); ++k) {
            const QString name = rs->Fields().Item(k).Name();
            if (name != QLatin1String("CREATED") && name != QLatin1String("LAST_DDL_TIME"))
                continue;
            ++dates;
            const veld::Value v = rs->Fields().Item(k).value();
            EXPECT_TRUE(v.isDate()) << name.toStdString() << " reads as " << v.toText().toStdString();
        }
        // user_tables is the one view queried whose columns include neither name, so its count
        // must be zero; every other query must bring at least one date column through.
        const bool hasDates = !QByteArray(sql).contains("user_tables");
        EXPECT_EQ(dates > 0, hasDates);
    }
}

} // namespace
