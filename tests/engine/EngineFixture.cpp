/*
 * Implements the fixture. SetUp creates a fresh database file in the test folder for user TESTER
 * with password secret, opens a session through the session factory, and logs in with an
 * "embedded:" connect string. The helpers wrap DbExecuteSQL and DbCreateDynaset so that a DbError
 * becomes either a gtest failure or returned error text. TearDown releases the connection before
 * the session that opened it.
 */
#include "EngineFixture.h"
#include "support/QuickPasswords.h"

namespace veld::test
{

// Walks the dynaset from its first row until Eof, turning each field into text and NULL into
// <null>. Exceptions are not caught here; rows() turns a DbError into a failure.
QStringList rowsOf(Database &db, const QString &sql)
{
    QStringList out;
    std::unique_ptr<Dynaset> d = db.DbCreateDynaset(sql, 0);
    while (!d->Eof()) {
        QStringList fields;
        for (int i = 0; i < d->Fields().Count(); ++i) {
            Value v = d->Fields().Item(i).value();
            fields << (v.isNull() ? QStringLiteral("<null>") : v.toText());
        }
        out << fields.join(u'|');
        d->MoveNext();
    }
    return out;
}

void EngineFixture::SetUp()
{
    path = folder.file(QStringLiteral("test.db"));
    engine::createDatabase(path, QStringLiteral("TESTER"), QStringLiteral("secret"), veld::test::kQuickPasswords);
    // The factory is given the same iteration count the file was created with, so the later login
    // can check the password.
    auto factory = engine::makeSessionFactory(folder.path(), {veld::test::kQuickPasswords.passwordIterations, clock});
    session = factory->CreateSession(QStringLiteral("embedded:") + path);
    ASSERT_TRUE(session);
    db = session->DbOpenDatabase(QStringLiteral("embedded:") + path, QStringLiteral("tester/secret"), 0);
}

void EngineFixture::TearDown()
{
    // The connection is reset before the session it was opened from.
    db.reset();
    session.reset();
}

void EngineFixture::exec(const QString &sql)
{
    try {
        db->DbExecuteSQL(sql);
    } catch (const DbError &e) {
        ADD_FAILURE() << "statement failed: " << sql.toStdString() << "\n" << e.text().toStdString();
    }
}

void EngineFixture::execAll(const QStringList &statements)
{
    for (const QString &s : statements)
        exec(s);
}

QStringList EngineFixture::rows(const QString &sql)
{
    try {
        return rowsOf(*db, sql);
    } catch (const DbError &e) {
        ADD_FAILURE() << "query failed: " << sql.toStdString() << "\n" << e.text().toStdString();
        // An empty list comes back after a failure, so comparing it against expected rows fails a
        // second time.
        return {};
    }
}

QString EngineFixture::error(const QString &sql)
{
    try {
        db->DbExecuteSQL(sql);
    } catch (const DbError &e) {
        return e.text();
    }
    // An empty string means DbExecuteSQL returned without a DbError. Exceptions of any other type
    // propagate to the test.
    return {};
}

std::unique_ptr<Database> EngineFixture::connect(const QString &user, const QString &password)
{
    return session->DbOpenDatabase(QStringLiteral("embedded:") + path, user + u'/' + password, 0);
}

} // namespace veld::test
