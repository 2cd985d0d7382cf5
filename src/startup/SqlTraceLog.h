#pragma once
// The SQL trace log: while tracing is on, each statement a screen is about to
// run and each error a call raised are appended to one CP932 file per
// connection and day, "SQLOyyyymmdd.log" in the trace folder's per-connection
// folder. Writing never fails the caller.

#include "startup/AppState.h"

namespace veld
{

// Location labels of the screens that trace.
namespace TraceLocation
{
inline const QString Main = QStringLiteral("メイン画面");
inline const QString TableDesigner = QStringLiteral("テーブル作成画面");
inline const QString TableAlteration = QStringLiteral("テーブル定義変更画面");
inline const QString ViewDesigner = QStringLiteral("ビュー作成画面");
inline const QString IndexDesigner = QStringLiteral("インデックス作成画面");
inline const QString UserCreation = QStringLiteral("ユーザ作成画面");
inline const QString FileOutput = QStringLiteral("ファイル出力画面");
inline const QString DataBrowser = QStringLiteral("データ編集前画面");
inline const QString RecordEditor = QStringLiteral("データ編集画面");
inline const QString SqlScreen = QStringLiteral("SQL文実行画面");
} // namespace TraceLocation

void TraceStatement(AppState &state, const QString &statement, const QString &location);
void TraceError(AppState &state, const QString &errorNumber, const QString &description);

// The entry texts, line breaks already collapsed; without the trailing extra line break.
QString BuildStatementEntry(const QDateTime &when, const QString &statement, const QString &location);
QString BuildErrorEntry(const QDateTime &when, const QString &errorNumber, const QString &description);

// The statement with every password it carries (IDENTIFIED BY x, REPLACE x,
// CONNECT user/x) replaced by asterisks, so that no secret reaches a file: the
// one masking of the trace log, the SQL history and the error warnings.
QString MaskSecrets(const QString &statement);

// The folder name of a connection: its label with every character a file name
// cannot hold replaced by "_".
QString ConnectionFolderName(const QString &connectionLabel);

} // namespace veld
