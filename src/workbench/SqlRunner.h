#pragma once
// Running the SQL screen's text as one statement: a query gives its rows as
// TAB-separated text (at most 1,000 rows), any other statement a completion
// line; successful runs go into the history. Statements here carry CR LF line
// breaks.

#include "startup/AppState.h"

#include <QStringList>

#include <vector>

namespace veld
{

inline constexpr int kMaxResultRows = 1000;

// The statement as run: the box text without surrounding white space, and
// where it starts in the box text.
struct PreparedSql {
    QString text;
    int offset = 0;
};
PreparedSql PrepareSqlText(const QString &boxText);

// True when the statement reads rows: its first word, after blanks, line
// breaks, comments and opening parentheses, is SELECT or WITH.
bool IsQueryText(const QString &statement);

// 1-based line and column of a 0-based character offset in a CR LF text.
struct TextPosition {
    int line = 0;
    int column = 0;
};
TextPosition LineAndColumn(const QString &text, int offset);
// "エラー位置：3行目 5列目".
QString ErrorPositionText(const TextPosition &position);

struct QueryResult {
    bool ok = false;
    QStringList heading; // the field names, when the heading was asked for
    std::vector<QStringList> rows;
    bool truncated = false; // further rows existed and were not read
    int errorPosition = -1; // in the statement, when the database reported it
};

// Opens the statement as a result set and reads at most kMaxResultRows rows;
// warns when more exist. A failure is shown the standard way (with the error
// position when known, counted in `source` from `offset` on: the text the
// statement was taken from) and traced; the result is then not ok.
QueryResult RunQuery(AppState &state, const QString &statement, bool heading, const QString &source = {},
                     int offset = 0);

// The result as TAB-separated lines, each ending with CR LF.
QString QueryResultText(const QueryResult &result);
// The result as CSV lines, each ending with CR LF, values quoted where needed.
QString QueryResultCsv(const QueryResult &result);
// "正常終了(yyyy/mm/dd hh:mm:ss)　影響を受けた件数：n件".
QString CompletionText(const QDateTime &when, qint64 rows);

struct SqlRunOutcome {
    bool empty = false; // nothing to run: the caller warns and focuses the box
    bool isQuery = false;
    bool hasResult = false; // a query succeeded: `query` is the stored result
    QueryResult query;
    QString display;        // what the result box shows
    int errorPosition = -1; // in the box text, when the database reported it
};

// One run of the SQL box's text (`boxText` with CR LF line breaks): traces the
// statement, runs it as a query or as a command and adds it to the history
// when it succeeds.
SqlRunOutcome RunSqlText(AppState &state, const QString &boxText, bool heading);

} // namespace veld
