/*
 * Checks how SQL history is kept in memory and in the history file. AddSqlHistory puts a statement
 * first, drops an equal older entry and keeps twenty. FindSqlHistory gives an entry's index or -1.
 * SaveSqlHistory and LoadSqlHistory write and read the file at the connection's HistoryFilePath.
 * Each file test builds a HistoryApp, so state.sqlHistory and its file live in the test's own
 * folder. Save reports success with an empty string and failure with a message, and the file is
 * compared as raw bytes.
 */
#include "workbench/SqlHistory.h"

#include "support/FakeServices.h"

#include <gtest/gtest.h>

using namespace veld;
using veld::test::sjis;

namespace
{

// Points the connection's history file at History.dat in the test's own folder, so the saves and
// loads of one test touch only that file.
struct HistoryApp {
    test::TestApp app;
    HistoryApp() { app.state.connection.HistoryFilePath = app.folder.file(QStringLiteral("History.dat")); }
    // Returns the list itself, not a copy, so a test can fill or clear it before saving.
    QStringList &history() { return app.state.sqlHistory; }
    // Raw bytes of the file, for comparing exactly what Save wrote.
    QByteArray file() const { return app.folder.read(QStringLiteral("History.dat")); }
};

} // namespace

// The three line breaks inside the first entry come out as one. Each entry is followed by CRLF and
// a [NEXT HISTORY] line, and one more CRLF ends the file. sjis turns the expected text into bytes
// so it can be compared with the file.
TEST(SqlHistory, FileHoldsEachEntryWithItsMarkerAndBlankLinesCollapsed)
{
    HistoryApp h;
    h.history() = {QStringLiteral("SELECT 'あ'\r\n\r\n\r\n  FROM DUAL"), QStringLiteral("DELETE FROM EMP")};
    EXPECT_EQ(SaveSqlHistory(h.app.state), QString());
    EXPECT_EQ(h.file(), sjis(QStringLiteral("SELECT 'あ'\r\n  FROM DUAL\r\n[NEXT HISTORY]\r\nDELETE FROM EMP\r\n"
                                            "[NEXT HISTORY]\r\n\r\n")));
}

TEST(SqlHistory, LoadedEntriesEqualTheStatementsRunAgain)
{
    HistoryApp h;
    h.history() = {QStringLiteral("UPDATE EMP SET SAL = 1"), QStringLiteral("SELECT *\r\n  FROM EMP")};
    SaveSqlHistory(h.app.state);
    LoadSqlHistory(h.app.state);
    EXPECT_EQ(h.history(),
              QStringList({QStringLiteral("UPDATE EMP SET SAL = 1"), QStringLiteral("SELECT *\r\n  FROM EMP")}));

    // Running the second statement again after a new login moves it up, no duplicate.
    AddSqlHistory(h.history(), QStringLiteral("SELECT *\r\n  FROM EMP"));
    // The re-added statement equals the second entry, so it moves to index 0 and pushes UPDATE to
    // index 1 instead of growing the list to three.
    EXPECT_EQ(h.history().size(), 2);
    EXPECT_EQ(FindSqlHistory(h.history(), QStringLiteral("UPDATE EMP SET SAL = 1")), 1);

    // Several logins in a row leave the file as it was.
    SaveSqlHistory(h.app.state);
    // Each loop turn re-adds the entry that is already first, so order and count stay the same and
    // the last save writes the bytes saved here.
    const QByteArray before = h.file();
    for (int i = 0; i < 3; ++i) {
        SaveSqlHistory(h.app.state);
        LoadSqlHistory(h.app.state);
        AddSqlHistory(h.history(), QStringLiteral("SELECT *\r\n  FROM EMP"));
    }
    SaveSqlHistory(h.app.state);
    EXPECT_EQ(h.file(), before);
}

TEST(SqlHistory, EqualStatementsDifferOnlyInCaseLineBreaksAndSurroundingBlanks)
{
    QStringList history = {QStringLiteral("DELETE FROM DEPT"), QStringLiteral("select * from emp"),
                           QStringLiteral("COMMIT")};
    // The new text differs from select * from emp only in case, the line break and the leading
    // blanks. It replaces that entry at the front in its own spelling, and the other entries keep
    // their order.
    AddSqlHistory(history, QStringLiteral("  SELECT *\r\nFROM EMP"));
    EXPECT_EQ(history, QStringList({QStringLiteral("  SELECT *\r\nFROM EMP"), QStringLiteral("DELETE FROM DEPT"),
                                    QStringLiteral("COMMIT")}));
    EXPECT_EQ(FindSqlHistory(history, QStringLiteral("SELECT * FROM  EMP")), -1); // two blanks differ
}

TEST(SqlHistory, KeepsTheLastTwentyStatements)
{
    QStringList history;
    // Twenty-one adds: the newest goes first and the 21st add drops the oldest, SELECT 1, which
    // leaves SELECT 2 last.
    for (int i = 1; i <= 21; ++i)
        AddSqlHistory(history, QStringLiteral("SELECT %1 FROM DUAL").arg(i));
    ASSERT_EQ(history.size(), 20);
    EXPECT_EQ(history.first(), QStringLiteral("SELECT 21 FROM DUAL"));
    EXPECT_EQ(history.last(), QStringLiteral("SELECT 2 FROM DUAL"));
}

TEST(SqlHistory, ReadsAtMostTwentyEntriesAndNothingFromAMissingOrEmptyFile)
{
    // History.dat has not been written yet, and Load still empties the list, so the X set just
    // before is gone.
    HistoryApp h;
    h.history() = {QStringLiteral("X")};
    LoadSqlHistory(h.app.state);
    EXPECT_TRUE(h.history().isEmpty());

    QByteArray bytes;
    // 25 entries are written, but only the first 20 are read, in file order: index 19 holds SELECT
    // 19, and entries 20 to 24 are dropped.
    for (int i = 0; i < 25; ++i)
        bytes += "SELECT " + QByteArray::number(i) + " FROM DUAL\r\n[NEXT HISTORY]\r\n";
    h.app.folder.write(QStringLiteral("History.dat"), bytes + "\r\n");
    LoadSqlHistory(h.app.state);
    ASSERT_EQ(h.history().size(), 20);
    EXPECT_EQ(h.history()[19], QStringLiteral("SELECT 19 FROM DUAL"));

    // A file holding only blanks and one line break yields no entry.
    h.app.folder.write(QStringLiteral("History.dat"), "  \r\n");
    LoadSqlHistory(h.app.state);
    EXPECT_TRUE(h.history().isEmpty());
}

TEST(SqlHistory, DeletingEveryEntryEmptiesTheFile)
{
    HistoryApp h;
    h.history() = {QStringLiteral("ALTER USER X IDENTIFIED BY \"secret\"")};
    SaveSqlHistory(h.app.state);
    h.history().clear();
    // An empty list after a good load writes a zero-byte file, not a lone marker.
    EXPECT_EQ(SaveSqlHistory(h.app.state), QString());
    EXPECT_EQ(h.file(), QByteArray());
    LoadSqlHistory(h.app.state);
    EXPECT_TRUE(h.history().isEmpty());
}

TEST(SqlHistory, AnUnreadableFileIsNotEmptied)
{
    HistoryApp h;
    // Load cannot read these bytes, so the list stays empty. The save that follows still leaves
    // the file as it was. In the deleted-everything case above, an empty list does empty the file,
    // so Save tells a failed load apart from a list the user emptied.
    const QByteArray garbled("SELECT '\x81' FROM DUAL\r\n[NEXT HISTORY]\r\n\r\n");
    h.app.folder.write(QStringLiteral("History.dat"), garbled);
    LoadSqlHistory(h.app.state);
    EXPECT_TRUE(h.history().isEmpty());
    EXPECT_EQ(SaveSqlHistory(h.app.state), QString());
    EXPECT_EQ(h.file(), garbled);
}

TEST(SqlHistory, AFailedWriteIsReported)
{
    HistoryApp h;
    h.history() = {QStringLiteral("SELECT '\U0001F600' FROM DUAL")}; // not in CP932
    // A non-empty return is the error message; its wording is not checked.
    EXPECT_FALSE(SaveSqlHistory(h.app.state).isEmpty());
}

// Passwords are masked as the trace log masks them, both as statements are
// added and in entries an older file still held in clear, and the file is
// readable by its owner only.
TEST(SqlHistory, KeepsNoPassword)
{
    HistoryApp h;
    // Add replaces the password after both IDENTIFIED BY and REPLACE with eight asterisks each.
    AddSqlHistory(h.history(), QStringLiteral("ALTER USER app IDENTIFIED BY new1 REPLACE old1"));
    EXPECT_EQ(h.history().value(0), QStringLiteral("ALTER USER app IDENTIFIED BY ******** REPLACE ********"));
    // Appended with << so Add never sees it; only the masking on Save keeps Secret_1 out of the
    // file.
    h.history() << QStringLiteral("CREATE USER b IDENTIFIED BY \"Secret_1\"");
    EXPECT_EQ(SaveSqlHistory(h.app.state), QString());
    const QByteArray file = h.file();
    EXPECT_FALSE(file.contains("new1") || file.contains("old1") || file.contains("Secret_1")) << file.toStdString();
    EXPECT_TRUE(file.contains("CREATE USER b IDENTIFIED BY ********\r\n")) << file.toStdString();
    // Owner read and write only; on Unix, Qt's ReadUser and WriteUser are the owner bits too.
    EXPECT_EQ(QFile::permissions(h.app.state.connection.HistoryFilePath),
              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser);
}
