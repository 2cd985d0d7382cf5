#pragma once
// A fresh database file per test, opened as a DBA user, with helpers that run
// statements and read rows as text ("a|b|c", NULL as "<null>").

#include "engine/EngineSessionFactory.h"
#include "support/TestFolder.h"
#include "util/Prompts.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <ostream>

inline void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace veld::test
{

class EngineFixture : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Runs statements that must succeed.
    void exec(const QString &sql);
    void execAll(const QStringList &statements);
    // Rows of a query, fields joined by "|".
    QStringList rows(const QString &sql);
    // The error text of a statement that must fail ("" when it succeeded).
    QString error(const QString &sql);
    // Opens another connection to the same file.
    std::unique_ptr<Database> connect(const QString &user, const QString &password);

    TestFolder folder;
    // The clock the databases tell the time by (the system's when null); set it before SetUp.
    const Clock *clock = nullptr;
    QString path;
    std::unique_ptr<Session> session;
    std::unique_ptr<Database> db;
};

QStringList rowsOf(Database &db, const QString &sql);

} // namespace veld::test
