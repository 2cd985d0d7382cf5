/*
 * Runs DESCRIBE, DDL and the two exports against the runner's open database. For the length of one
 * call it lends the database to an application state, which is what the program's catalogue and
 * script builders take. Each command builds a Borrowed over the caller's database pointer,
 * resolves the typed name to owner and name, and finds the object in the per-kind lists. It then
 * hands that list row to the builders, and Borrowed's destructor gives the database back. Builder
 * messages other than information go to the error stream through StreamPrompts, which counts them.
 */
#include "SchemaCommands.h"

#include "browser/CatalogueLists.h"
#include "browser/ObjectKinds.h"
#include "ddl/BulkOutput.h"
#include "ddl/ObjectScript.h"
#include "ddl/TableExport.h"
#include "util/Prompts.h"

#include <QDir>

namespace veld::veldsql
{
namespace
{

// Messages of the builders go to the error stream; questions answer No.
class StreamPrompts final : public Prompts
{
public:
    explicit StreamPrompts(QTextStream &err) : m_err(err) {}
    // Messages other than information are printed with CR LF turned into LF and added to errors; a
    // lone OK button answers Ok, and any other button set answers No whatever default is passed.
    PromptAnswer message(PromptIcon icon, const QString &text, PromptButtons buttons, const QString &,
                         std::optional<PromptAnswer>) override
    {
        if (icon != PromptIcon::Information) {
            m_err << QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")) << '\n';
            m_err.flush();
            ++errors;
        }
        return buttons == PromptButtons::Ok ? PromptAnswer::Ok : PromptAnswer::No;
    }
    // Input, file and folder requests always get an empty answer.
    std::optional<QString> inputText(const QString &, const QString &, const QString &) override { return {}; }
    QStringList fileDialog(const FileDialogRequest &) override { return {}; }
    QString chooseFolder(const QString &, const QString &) override { return {}; }
    int errors = 0;

private:
    QTextStream &m_err;
};

// An application state over the runner's database for the length of one command.
class Borrowed
{
public:
    // Moves the database out of the caller's unique_ptr into the state, so the caller's pointer is
    // empty until the destructor moves it back; the database must not be null, because it is
    // queried at once.
    Borrowed(std::unique_ptr<Database> &database, QTextStream &err) : m_database(database), prompts(err)
    {
        state.services.prompts = &prompts;
        state.startup.ApplicationTitle = kApplicationTitle;
        state.options.NoMessages = true;
        state.db.database = std::move(database);
        try {
            // The login user supplies the owner of unqualified names; if the query fails, the
            // server error is reset and LoginUser is left unchanged.
            auto rs = state.db.database->DbCreateDynaset(QStringLiteral("SELECT USER FROM DUAL"), 0);
            state.connection.LoginUser = rs->Fields().Item(0).value().toText();
        } catch (const DbError &) {
            state.db.database->LastServerErrReset();
        }
    }
    // Any result set held by the state is released before the database goes back to the caller's
    // pointer.
    ~Borrowed()
    {
        state.db.releaseResultSet();
        m_database = std::move(state.db.database);
    }
    // Trailing semicolons are dropped; a name with no owner takes the login user and is
    // upper-cased unless it starts with a quote, so "emp;" resolves to the login user's EMP.
    ObjectId resolve(const QString &typed) const
    {
        QString text = typed.trimmed();
        while (text.endsWith(u';'))
            text.chop(1);
        ObjectId id = ObjectId::fromTyped(text);
        if (id.owner.isEmpty()) {
            id.owner = state.connection.LoginUser;
            if (!text.startsWith(u'"'))
                id.name = id.name.toUpper();
        }
        return id;
    }
    // The object's list row in the main screen's list of its kind; the kind position or -1.
    int find(const ObjectId &id, ListedObject &listed, QStringList &row)
    {
        // Kinds are tried in this fixed order and the first match wins, so a name shared by two
        // kinds resolves to the earlier one.
        for (int position :
             {kTable, kView, kIndex, kProcedure, kFunction, kPackage, kPackageBody, kTrigger, kSequence, kSynonym}) {
            // Each kind's whole list for the owner is loaded until a match, so a name that is not
            // found costs all ten lists.
            const ObjectList list = LoadObjectList(state, position, {id.owner, false});
            for (std::size_t i = 0; i < list.objects.size(); ++i)
                if (list.objects[i].object == id) {
                    listed = list.objects[i];
                    row = list.rows[i];
                    return position;
                }
        }
        return -1;
    }

    AppState state;

private:
    std::unique_ptr<Database> &m_database;

public:
    StreamPrompts prompts;
};

// Builds DESCRIBE's type column: precision 10 with scale 2 gives NUMBER(10,2), and a scale of 0
// gives NUMBER(10).
QString typeText(const QString &type, qint64 length, const Value &precision, const Value &scale)
{
    if (type == QLatin1String("NUMBER")) {
        // Without a precision, a present scale gives NUMBER(38) and a null scale gives plain
        // NUMBER.
        if (precision.isNull())
            return scale.isNull() ? type : QStringLiteral("NUMBER(38)");
        const qint64 s = scale.toInteger();
        return QStringLiteral("NUMBER(%1%2)")
            .arg(precision.toInteger())
            .arg(s ? QStringLiteral(",%1").arg(s) : QString());
    }
    // Every type containing CHAR, and RAW, shows its length; all other types show the bare name.
    if (type.contains(QLatin1String("CHAR")) || type == QLatin1String("RAW"))
        return QStringLiteral("%1(%2)").arg(type).arg(length);
    return type;
}

} // namespace

QString describeObject(std::unique_ptr<Database> &database, const QString &name, QTextStream &err)
{
    Borrowed b(database, err);
    const ObjectId id = b.resolve(name);
    QString text;
    try {
        // Owner and name go in as quoted literals; a name with no column rows gets the
        // does-not-exist error below.
        auto rs = b.state.db.database->DbCreateDynaset(
            QStringLiteral("SELECT COLUMN_NAME, NULLABLE, DATA_TYPE, DATA_LENGTH, DATA_PRECISION, DATA_SCALE "
                           "FROM ALL_TAB_COLUMNS WHERE OWNER = %1 AND TABLE_NAME = %2 ORDER BY COLUMN_ID")
                .arg(QuoteLiteral(id.owner), QuoteLiteral(id.name)),
            0);
        if (rs->Eof()) {
            err << "ERROR:\nORA-04043: object " << name.trimmed() << " does not exist\n";
            err.flush();
            return {};
        }
        // A negative field width left-aligns: Name is padded to 32 characters and Null? to 8.
        text = QStringLiteral(" %1 %2 %3\n")
                   .arg(QStringLiteral("Name"), -32)
                   .arg(QStringLiteral("Null?"), -8)
                   .arg(QStringLiteral("Type"));
        text += QStringLiteral(" %1 %2 %3\n").arg(QString(32, u'-'), QString(8, u'-'), QString(28, u'-'));
        for (; !rs->Eof(); rs->MoveNext()) {
            FieldCollection &f = rs->Fields();
            text +=
                QStringLiteral(" %1 %2 %3\n")
                    .arg(f.Item(0).value().toText(), -32)
                    .arg(f.Item(1).value().toText() == QLatin1String("N") ? QStringLiteral("NOT NULL") : QString(), -8)
                    .arg(typeText(f.Item(2).value().toText(), f.Item(3).value().toInteger(), f.Item(4).value(),
                                  f.Item(5).value()));
        }
    } catch (const DbError &e) {
        // The server error is reset before the database goes back to the runner.
        err << "ERROR:\n" << e.text() << '\n';
        err.flush();
        b.state.db.database->LastServerErrReset();
        return {};
    }
    return text;
}

QString objectDdl(std::unique_ptr<Database> &database, const QString &name, QTextStream &err)
{
    Borrowed b(database, err);
    const ObjectId id = b.resolve(name);
    ListedObject listed;
    QStringList row;
    // The builder needs the kind position and the object's list row as well as its id.
    const int position = b.find(id, listed, row);
    if (position < 0) {
        err << "ERROR:\nORA-04043: object " << name.trimmed() << " does not exist\n";
        err.flush();
        return {};
    }
    const ObjectScript script = BuildObjectCreateScript(b.state, position, listed.object, row, listed.table);
    // The builder's CR LF line ends become LF for stream output.
    return QString(script.text).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

int exportDdl(std::unique_ptr<Database> &database, const QString &owner, const QString &folder, csv::Encoding encoding,
              QTextStream &err)
{
    Borrowed b(database, err);
    // A quoted owner is used as written without its quotes; any other owner is upper-cased, so
    // scott becomes SCOTT.
    const QString user = owner.startsWith(u'"') ? owner.mid(1).chopped(1) : owner.toUpper();
    static const char *const subfolders[] = {"tables",   "views",          "indexes",  "procedures", "functions",
                                             "packages", "package_bodies", "triggers", "sequences",  "synonyms"};
    int written = 0;
    // The ten bulk kind numbers match the ten subfolder names by index, and BulkKindPosition turns
    // each into a list position.
    for (int kind = 0; kind < 10; ++kind) {
        const ObjectList list = LoadObjectList(b.state, BulkKindPosition(kind), {user, false});
        // Kinds with no objects get no subfolder.
        if (list.objects.empty())
            continue;
        BulkRequest request;
        request.objectKind = kind;
        request.outputKind = kBulkCreateSql;
        request.noSchema = true;
        request.separateFiles = true;
        request.encoding = encoding;
        request.path = QDir(folder).filePath(QLatin1String(subfolders[kind]));
        if (!QDir().mkpath(request.path)) {
            err << "veldsql: cannot create the folder " << request.path << '\n';
            return 1;
        }
        for (std::size_t i = 0; i < list.objects.size(); ++i)
            request.items.push_back({list.objects[i].object, list.rows[i], list.objects[i].table});
        // A failed validation or an unfinished bulk run stops the export with code 1; the kinds
        // already written stay on disk.
        if (!ValidateBulkOutput(b.state, request) || RunBulkOutput(b.state, request).end != BulkEnd::Completed)
            return 1;
        written += int(request.items.size());
    }
    err << written << " objects written to " << folder << '\n';
    err.flush();
    // Any message shown through StreamPrompts turns an export that otherwise finished into exit
    // code 1.
    return b.prompts.errors ? 1 : 0;
}

int exportCsv(std::unique_ptr<Database> &database, const QString &table, const QString &file, csv::Encoding encoding,
              QTextStream &err)
{
    Borrowed b(database, err);
    const ObjectId id = b.resolve(table);
    ListedObject listed;
    QStringList row;
    const int position = b.find(id, listed, row);
    // Only tables and views export; a name found as any other kind, or not found at all, is
    // reported as missing.
    if (position != kTable && position != kView) {
        err << "ERROR:\nORA-04043: object " << table << " does not exist\n";
        return 1;
    }
    // The output definition is loaded before the export, with a flag that tells a table from a
    // view.
    LoadOutputDefinition(b.state, id, position == kTable);
    ExportRequest request;
    request.table = id;
    request.path = file;
    request.encoding = encoding;
    // A table with no rows still gets a file written.
    request.writeWhenEmpty = true;
    const ExportOutcome outcome = ExportTableData(b.state, request);
    if (outcome.end == ExportEnd::Failed)
        return 1;
    err << outcome.rows << " rows written to " << file << '\n';
    err.flush();
    return 0;
}

} // namespace veld::veldsql
