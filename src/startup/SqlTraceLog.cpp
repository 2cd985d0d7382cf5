/*
 * Builds trace-log entries for statements and errors and appends them to a daily file inside a
 * per-connection folder. TraceStatement and TraceError return at once while TraceOn is off.
 * Otherwise they stamp the entry with the clock's time, mask passwords, make every line break CR
 * LF and collapse doubled breaks. appendEntry then picks the folder, creates the connection folder
 * and appends the text. A missing folder brings a warning; other failures drop the entry silently.
 */
#include "startup/SqlTraceLog.h"

#include "util/Cp932.h"
#include "util/Paths.h"
#include "util/Prompts.h"
#include "util/TextFile.h"

#include <QDir>
#include <QRegularExpression>

namespace veld
{
namespace
{

const QString kCrLf = QStringLiteral("\r\n");

QString stamp(const QDateTime &when)
{
    return when.toString(QStringLiteral("yyyy/MM/dd HH:mm:ss"));
}

// Line breaks as CR LF, whatever the text came with.
QString crLf(const QString &text)
{
    QString s = text;
    // The CR LF pairs go first, so they do not become two breaks. For example, "a\r\nb\rc" becomes
    // "a\nb\nc" and then "a\r\nb\r\nc".
    s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    s.replace(u'\r', u'\n');
    s.replace(QStringLiteral("\n"), kCrLf);
    return s;
}

// Replaces every pair of consecutive line breaks by one, `times` times.
QString collapse(QString text, int times)
{
    for (int i = 0; i < times; ++i)
        text.replace(QStringLiteral("\r\n\r\n"), kCrLf);
    return text;
}

void appendEntry(AppState &state, const QString &entry)
{
    // When the trace folder is missing, the program folder is used instead.
    const QString folder =
        F_ExistFolder(state.options.TraceFolder) ? state.options.TraceFolder : state.startup.ProgramFolder;
    if (!F_ExistFolder(folder)) {
        // Without a prompts service the warning is skipped, but the entry is still dropped.
        if (state.services.prompts)
            state.services.prompts->warning(
                QStringLiteral("Trace ファイル出力先フォルダ[") + folder +
                QStringLiteral("]が見つかりません。\nオプション画面で設定を見直して下さい！"));
        return;
    }
    const QString connectionFolder = paths::join(folder, ConnectionFolderName(state.connection.ConnectionLabel));
    // If the connection folder cannot be created, the entry is dropped without a message.
    if (!QDir().mkpath(connectionFolder))
        return;
    const QDateTime now = state.services.clock->now();
    // The date part comes from the clock service, so a test clock decides which day's file is
    // written.
    const QString file =
        paths::join(connectionFolder, QStringLiteral("SQLO") + now.toString(QStringLiteral("yyyyMMdd")) + ".log");
    // A character CP932 cannot hold is kept as a visible escape, never dropped
    // with the entry. Other failures are swallowed: tracing never stops the work.
    F_WriteText(file, cp932::escapeUnencodable(entry), true, true, FileAccess::OwnerOnly);
}

} // namespace

QString MaskSecrets(const QString &statement)
{
    // A token is either a double-quoted name with doubled quotes inside, or a run of characters up
    // to a space, ";", "," or ")".
    static const QString token = QStringLiteral(R"(("(?:[^"]|"")*"|[^\s;,)]+))");
    static const QRegularExpression withReplace(QStringLiteral(R"((\bIDENTIFIED\s+BY\s+))") + token +
                                                    QStringLiteral(R"((\s+REPLACE\s+))") + token,
                                                QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression identified(QStringLiteral(R"((\bIDENTIFIED\s+BY\s+))") + token,
                                               QRegularExpression::CaseInsensitiveOption);
    // CONNECT user/password[@service], as scripts and SQL*Plus write it (not CONNECT BY).
    static const QRegularExpression connect(
        QStringLiteral(R"((\bCONN(?:ECT)?\s+(?!BY\b)(?:"(?:[^"]|"")*"|[^\s/"@;]+)/))") +
            QStringLiteral(R"(("(?:[^"]|"")*"|[^\s@;]+))"),
        QRegularExpression::CaseInsensitiveOption);
    QString out = statement;
    out.replace(withReplace, QStringLiteral("\\1********\\3********"));
    out.replace(identified, QStringLiteral("\\1********"));
    out.replace(connect, QStringLiteral("\\1********"));
    return out;
}

QString ConnectionFolderName(const QString &connectionLabel)
{
    return paths::safeFileName(connectionLabel);
}

QString BuildStatementEntry(const QDateTime &when, const QString &statement, const QString &location)
{
    const QString stars(50, u'*');
    QString entry = stars + kCrLf + QStringLiteral("実行日時　") + stamp(when) + kCrLf + QStringLiteral("実行場所　") +
                    location + kCrLf + QString(50, u'-') + kCrLf + crLf(MaskSecrets(statement)) + kCrLf + stars;
    // The statement entry is collapsed twice, so runs of blank lines in the statement shrink
    // further than in error entries.
    return collapse(collapse(entry, 1), 1);
}

QString BuildErrorEntry(const QDateTime &when, const QString &errorNumber, const QString &description)
{
    const QString dashes(50, u'-');
    QString entry = QString(50, u'*') + kCrLf + QStringLiteral("エラー日時　") + stamp(when) + kCrLf +
                    QStringLiteral("エラー番号　") + errorNumber + kCrLf + QStringLiteral("エラー内容　") + kCrLf +
                    dashes + kCrLf + crLf(MaskSecrets(description)) + kCrLf + dashes;
    return collapse(entry, 1);
}

void TraceStatement(AppState &state, const QString &statement, const QString &location)
{
    if (!state.options.TraceOn)
        return;
    appendEntry(state, BuildStatementEntry(state.services.clock->now(), statement, location));
}

void TraceError(AppState &state, const QString &errorNumber, const QString &description)
{
    if (!state.options.TraceOn)
        return;
    appendEntry(state, BuildErrorEntry(state.services.clock->now(), errorNumber, description));
}

} // namespace veld
