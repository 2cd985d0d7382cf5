// veldsql: the command-line SQL runner, for the embedded engine and Oracle servers.
//   veldsql [--tsv] USER[/PASSWORD][@HOST] [@script [arguments...]]
//   veldsql --create PATH USER/PASSWORD
//   veldsql [--utf8] USER[/PASSWORD][@HOST] --export-ddl OWNER DIR
//   veldsql [--utf8] USER[/PASSWORD][@HOST] --export-csv OWNER.TABLE FILE

#include "ConnectText.h"
#include "SchemaCommands.h"
#include "ScriptRunner.h"
#include "engine/EngineSessionFactory.h"
#include "oracle/OracleSessionFactory.h"
#include "startup/AppState.h"
#include "startup/SettingsFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTextStream>

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <vector>

namespace
{

using namespace veld;

// Reads one line from the terminal (standard input when there is none),
// without echo when `hidden`. Byte by byte, so that nothing of standard input
// beyond the line is consumed.
std::optional<QString> readTerminalLine(const QString &prompt, bool hidden, bool terminalOnly)
{
    // Opens the controlling terminal directly, so a password or a substitution value can still be
    // asked for when standard input is a piped script; O_CLOEXEC closes the descriptor in any
    // program started by exec.
    int fd = ::open("/dev/tty", O_RDWR | O_CLOEXEC);
    const bool ownFd = fd >= 0;
    // With no terminal, value prompts (terminalOnly) give no answer, which leaves an undefined
    // substitution variable as an error; password prompts fall back to reading standard input.
    if (!ownFd) {
        if (terminalOnly)
            return std::nullopt;
        fd = STDIN_FILENO;
    }
    // The prompt goes to stderr, so stdout carries only results, as TSV output needs.
    std::fputs(prompt.toLocal8Bit().constData(), stderr);
    std::fflush(stderr);
    termios saved{};
    // Echo is turned off only when hidden and fd is a terminal; on a pipe or file tcgetattr fails,
    // so tty stays false and the settings are neither changed nor restored.
    const bool tty = hidden && tcgetattr(fd, &saved) == 0;
    if (tty) {
        termios quiet = saved;
        quiet.c_lflag &= ~tcflag_t(ECHO);
        // TCSAFLUSH also discards input typed ahead but not yet read before the switch.
        tcsetattr(fd, TCSAFLUSH, &quiet);
    }
    QByteArray line;
    char c = 0;
    bool any = false;
    // Reads until a newline or the end of input; `any` tells an empty line (returns "") from an
    // end of input with nothing read (returns nullopt).
    while (::read(fd, &c, 1) == 1) {
        any = true;
        if (c == '\n')
            break;
        line += c;
    }
    // Restores the saved settings and prints the newline that the unechoed Enter did not show.
    if (tty) {
        tcsetattr(fd, TCSAFLUSH, &saved);
        std::fputs("\n", stderr);
    }
    if (ownFd)
        ::close(fd);
    if (!any)
        return std::nullopt;
    // Drops a carriage return left by CRLF input.
    if (line.endsWith('\r'))
        line.chop(1);
    return QString::fromLocal8Bit(line);
}

// Returns `code` so callers can write `return usage(...)`: bad arguments go to stderr with 2,
// --help goes to stdout with 0.
int usage(QTextStream &err, int code)
{
    err << "usage: veldsql [--tsv] USER[/PASSWORD][@HOST] [@script [arguments...]]\n"
           "       veldsql --create PATH USER/PASSWORD\n"
           "       veldsql [--utf8] USER[/PASSWORD][@HOST] --export-ddl OWNER DIR\n"
           "       veldsql [--utf8] USER[/PASSWORD][@HOST] --export-csv OWNER.TABLE FILE\n"
           "--export-ddl writes the CREATE script of every object of OWNER, one file per object,\n"
           "into DIR/tables, DIR/views, ...; --export-csv writes a table's rows as CSV.\n"
           "Files are CP932 (Shift_JIS) unless --utf8 is given.\n"
           "HOST is \"embedded\" (the sample database beside the program, the default), \"embedded:PATH\",\n"
           "or an Oracle host string (a TNS alias, //host:port/service or a full descriptor), reached\n"
           "through the Oracle client library (set VELD_OCI_LIB_DIR when it is not on the library path).\n"
           "Without a script, statements are read from standard input.\n";
    err.flush();
    return code;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    QStringList args = app.arguments().mid(1);
    // removeAll strips these flags wherever they appear, so the positional checks below see only
    // the other arguments.
    const bool tsv = args.removeAll(QStringLiteral("--tsv")) > 0;
    const csv::Encoding encoding =
        args.removeAll(QStringLiteral("--utf8")) > 0 ? csv::Encoding::Utf8 : csv::Encoding::Cp932;
    if (args.isEmpty())
        return usage(err, 2);
    if (args[0] == QLatin1String("--help") || args[0] == QLatin1String("-h"))
        return usage(out, 0);

    // --create returns before any session factory is built, so it needs no connection.
    if (args[0] == QLatin1String("--create")) {
        if (args.size() != 3)
            return usage(err, 2);
        const veldsql::ConnectText who = veldsql::parseConnectText(args[2]);
        // No prompt is offered here, so the connect text itself must give both a user and a
        // password.
        if (who.user.isEmpty() || !who.password) {
            err << "veldsql: --create needs USER/PASSWORD\n";
            return 2;
        }
        QString error;
        if (!veldsql::createDatabase(args[1], who.user, *who.password, &error)) {
            err << error << '\n';
            return 1;
        }
        err << "Database created: " << args[1] << '\n';
        return 0;
    }

    const QString programFolder = QCoreApplication::applicationDirPath();
    // Reads OCI_LIB_DIR from the Option section of the settings file beside the program; empty
    // when the key is absent.
    const QString libraryFolder = ReadIniValue(QStringLiteral("Option"), QStringLiteral("OCI_LIB_DIR"), QString(),
                                               QDir(programFolder).filePath(kSettingsFileName))
                                      .trimmed();
    // The Oracle factory wraps the embedded engine's factory, and the library folder read above
    // reaches it through the callback.
    const std::unique_ptr<SessionFactory> factory = oracle::makeSessionFactory(
        engine::makeSessionFactory(programFolder), [libraryFolder] { return libraryFolder; });
    // Each session stays in this vector until main returns, after its Database has been handed to
    // the runner.
    std::vector<std::unique_ptr<Session>> sessions;
    // Captures factory and sessions by reference; it serves both the first connection below and
    // every CONNECT command through setConnector.
    auto connector = [&](const QString &text) -> std::unique_ptr<Database> {
        veldsql::ConnectText who = veldsql::parseConnectText(text);
        // With no password in the text, asks for one without echo; an end of input gives an empty
        // password.
        if (!who.password)
            who.password = readTerminalLine(QStringLiteral("Enter password: "), true, false).value_or(QString());
        std::unique_ptr<Session> session = factory->CreateSession(who.host);
        // A session that reports a server error is thrown as that error; a null session is
        // reported as ORA-12154, an unresolved connect identifier.
        if (session && session->LastServerErr() != 0)
            throw DbError(session->LastServerErr(), session->LastServerErrText());
        if (!session)
            throw DbError(12154, QStringLiteral("ORA-12154: TNS:could not resolve the connect identifier specified"));
        std::unique_ptr<Database> db =
            session->DbOpenDatabase(who.host, who.user + QLatin1Char('/') + *who.password, 0);
        sessions.push_back(std::move(session));
        return db;
    };

    veldsql::ScriptRunner runner(out, err, tsv);
    runner.setConnector(connector);
    // Value prompts read only from the terminal, so lines of a script on standard input are never
    // taken as answers.
    runner.setValuePrompt([](const QString &name) {
        return readTerminalLine(QStringLiteral("Enter value for %1: ").arg(name.toLower()), false, true);
    });
    try {
        runner.setDatabase(connector(args[0]));
    } catch (const DbError &e) {
        err << "ERROR:\n" << e.text() << '\n';
        return 1;
    }
    if (!tsv)
        err << "Connected.\n";
    err.flush();

    // The export modes take the database out of the runner and return before finish, so the runner
    // ends no work.
    if (args.size() > 1 && (args[1] == QLatin1String("--export-ddl") || args[1] == QLatin1String("--export-csv"))) {
        if (args.size() != 4)
            return usage(err, 2);
        std::unique_ptr<Database> database = runner.takeDatabase();
        const int code = args[1] == QLatin1String("--export-ddl")
                             ? veldsql::exportDdl(database, args[2], args[3], encoding, err)
                             : veldsql::exportCsv(database, args[2], args[3], encoding, err);
        err.flush();
        return code;
    }
    if (args.size() > 1) {
        if (!args[1].startsWith(QLatin1Char('@')))
            return usage(err, 2);
        QString file = args[1].mid(1);
        // A name with no extension gets ".sql": "@setup" runs setup.sql, while "@a.b" is used as
        // written.
        if (QFileInfo(file).suffix().isEmpty())
            file += QStringLiteral(".sql");
        if (!QFileInfo(file).isFile()) {
            err << QStringLiteral("SP2-0310: unable to open file \"%1\"").arg(file) << '\n';
            return 1;
        }
        // The remaining arguments are the script's arguments; the return value is ignored, since
        // the outcome is read from exitCode below.
        runner.runFile(file, args.mid(2));
    } else {
        // Line prompts are set only when standard input is a terminal; a continuation line shows
        // its number right-justified in three columns, e.g. "  2  ".
        const bool interactive = isatty(STDIN_FILENO);
        if (interactive) {
            runner.setLinePrompt([&err](bool continuation, int line) {
                if (continuation)
                    err << QString::number(line).rightJustified(3) << "  ";
                else
                    err << "SQL> ";
                err.flush();
            });
        }
        QTextStream in(stdin);
        runner.runStream(in);
    }
    // When the input ended without EXIT, open work is committed or rolled back here as EXIT would
    // do it.
    runner.finish();
    out.flush();
    // The code set by EXIT or by WHENEVER SQLERROR EXIT becomes the process exit status.
    return runner.exitCode();
}
