/*
 * Builds the catalogue SELECT statements as lists of lines joined by CR LF. ObjectListStatement
 * gives the list-view statement per kind position, and FillStatement gives the statement per fill
 * operation. Both share the select-line helpers and ownerLines. ownerLines adds the owner filter
 * either as the opening WHERE or as an AND after an existing join or type condition. The column
 * aliases chosen here are the names the list loaders read back, so the two must change together.
 */
#include "browser/CatalogueStatements.h"

#include "browser/ObjectKinds.h"
#include "startup/ObjectNames.h"

#include <QStringList>

namespace veld
{
namespace
{

// The owner's name as a literal: upper-cased, inner quotes doubled so that
// no name can change the statement.
QString ownerLiteral(const QString &owner)
{
    // Upper-casing matches the stored form of unquoted catalogue names, e.g. an owner typed as
    // scott is compared as SCOTT.
    return QuoteLiteral(owner.toUpper());
}

// The owner condition lines. `first` opens the condition when no WHERE came
// before ("WHERE"), `next` continues it ("  AND"); `column` is the owner column.
void ownerLines(QStringList &lines, const OwnerSelection &o, const QString &column, bool whereFirst)
{
    // With "*" and showSystem set, no owner condition is added at all, so a statement built with
    // whereFirst true then has no WHERE.
    const QString open = whereFirst ? QStringLiteral(" WHERE ") : QStringLiteral("   AND ");
    if (o.owner != QLatin1String("*")) {
        lines << open + column + QStringLiteral(" = ") + ownerLiteral(o.owner);
    } else if (!o.showSystem) {
        lines << open + column + QStringLiteral(" <> 'SYS'");
        lines << QStringLiteral("   AND ") + column + QStringLiteral(" <> 'SYSTEM'");
    }
}

QString typeLine(int position)
{
    // Takes the kind's OBJECT_TYPE from ObjectKinds, e.g. kPackageBody gives " WHERE OBJECT_TYPE =
    // 'PACKAGE BODY'".
    return QStringLiteral(" WHERE OBJECT_TYPE = '") + KindAt(position).objectType + u'\'';
}

// The %1 slot takes a table alias prefix such as "O.", or nothing when only one view is queried.
// The times come back as text, so the loaders show them unchanged.
const QString kCreated = QStringLiteral("TO_CHAR(%1CREATED, 'YYYY/MM/DD HH:MI:SS')       AS CREATED,");
const QString kLastDdl = QStringLiteral("TO_CHAR(%1LAST_DDL_TIME, 'YYYY/MM/DD HH:MI:SS') AS LAST_DDL_TIME,");
// A NULL status is shown as a full-width space. This line has no trailing comma, so it must stay
// the last select line.
const QString kStatus = QStringLiteral("NVL(%1STATUS, '　')                             AS STATUS");

void timesAndStatus(QStringList &lines, const QString &prefix)
{
    lines << QStringLiteral("       ") + kCreated.arg(prefix) << QStringLiteral("       ") + kLastDdl.arg(prefix)
          << QStringLiteral("       ") + kStatus.arg(prefix);
}

// The index select list is shared by the list view and the fill. Every line ends in a comma, so
// callers either add more select lines or chop the last comma.
QStringList indexSelectLines()
{
    return {QStringLiteral("SELECT A.OWNER AS IDX_OWNER,"),       QStringLiteral("       A.INDEX_NAME AS INDEX_NAME,"),
            QStringLiteral("       A.TABLE_OWNER AS TBL_OWNER,"), QStringLiteral("       A.TABLE_NAME AS TABLE_NAME,"),
            QStringLiteral("       A.UNIQUENESS AS UNIQUENESS,"), QStringLiteral("       A.INDEX_TYPE AS INDEX_TYPE,")};
}

QStringList constraintSelectLines()
{
    // OWNER names the table a constraint belongs to: a constraint listed for
    // another user is acted on in that user's schema.
    return {QStringLiteral("SELECT CONSTRAINT_TYPE,"), QStringLiteral("       CONSTRAINT_NAME,"),
            QStringLiteral("       TABLE_NAME,"), QStringLiteral("       OWNER")};
}

QString join(const QStringList &lines)
{
    // Puts CR LF between lines, with none after the last.
    return lines.join(QStringLiteral("\r\n"));
}

} // namespace

QString ObjectListStatement(int position, const OwnerSelection &owner)
{
    QStringList lines;
    // Each kind adds its select list and source first, then the owner filter, then ORDER BY. The
    // index and trigger statements join ALL_OBJECTS on owner and name to get the times and status.
    switch (position) {
    case kIndex:
        lines = indexSelectLines();
        timesAndStatus(lines, QStringLiteral("O."));
        lines << QStringLiteral("  FROM ALL_INDEXES A,") << QStringLiteral("       ALL_OBJECTS O")
              << QStringLiteral(" WHERE A.OWNER = O.OWNER") << QStringLiteral("   AND A.INDEX_NAME = O.OBJECT_NAME");
        // Passes false because the join has already opened the WHERE, so the owner condition
        // continues with AND.
        ownerLines(lines, owner, QStringLiteral("A.OWNER"), false);
        lines << QStringLiteral(" ORDER BY IDX_OWNER, INDEX_NAME");
        break;
    case kConstraint:
        lines = constraintSelectLines();
        lines << QStringLiteral("  FROM ALL_CONSTRAINTS");
        // Passes true because the ALL_CONSTRAINTS source has no WHERE yet, so the owner condition
        // opens it.
        ownerLines(lines, owner, QStringLiteral("OWNER"), true);
        lines << QStringLiteral("ORDER BY OWNER, TABLE_NAME");
        break;
    case kTrigger:
        lines << QStringLiteral("SELECT T.OWNER,") << QStringLiteral("       T.TRIGGER_NAME,")
              << QStringLiteral("       T.TRIGGER_TYPE,") << QStringLiteral("       T.TRIGGERING_EVENT,")
              << QStringLiteral("       T.TABLE_NAME,");
        timesAndStatus(lines, QStringLiteral("O."));
        lines << QStringLiteral("  FROM ALL_TRIGGERS T,") << QStringLiteral("       ALL_OBJECTS  O")
              << QStringLiteral(" WHERE T.OWNER = O.OWNER") << QStringLiteral("   AND T.TRIGGER_NAME = O.OBJECT_NAME");
        ownerLines(lines, owner, QStringLiteral("T.OWNER"), false);
        lines << QStringLiteral(" ORDER BY T.OWNER, T.TRIGGER_NAME");
        break;
    default:
        // Plain kinds read ALL_OBJECTS filtered by OBJECT_TYPE. For owner "*" without system
        // objects, the lines "   AND OWNER <> 'SYS'" and "   AND OWNER <> 'SYSTEM'" follow the
        // type line.
        lines << QStringLiteral("SELECT OWNER,") << QStringLiteral("       OBJECT_NAME,");
        timesAndStatus(lines, QString());
        lines << QStringLiteral("  FROM ALL_OBJECTS") << typeLine(position);
        ownerLines(lines, owner, QStringLiteral("OWNER"), false);
        lines << QStringLiteral(" ORDER BY OWNER, OBJECT_NAME");
        break;
    }
    return join(lines);
}

QString FillStatement(FillKind kind, const OwnerSelection &owner, const QString &code)
{
    QStringList lines;
    // Builds a single-view statement: select, from, an owner condition that opens the WHERE, then
    // ORDER BY.
    auto simple = [&](const char *select, const char *from, const QString &ownerColumn, const char *orderBy) {
        lines << QLatin1String(select) << QLatin1String(from);
        ownerLines(lines, owner, ownerColumn, true);
        lines << QLatin1String(orderBy);
    };
    switch (kind) {
    case FillKind::TableNames:
        simple("SELECT OWNER,TABLE_NAME", "  FROM ALL_TABLES", QStringLiteral("OWNER"), " ORDER BY OWNER,TABLE_NAME");
        break;
    case FillKind::ViewNames:
        simple("SELECT OWNER,VIEW_NAME", "  FROM ALL_VIEWS", QStringLiteral("OWNER"), " ORDER BY OWNER,VIEW_NAME");
        break;
    case FillKind::ProcedureNames:
    case FillKind::StoredCodeNames: {
        // For stored code the kind comes from the code, e.g. PKGBD gives kPackageBody; an unknown
        // or empty code falls back to kFunction.
        const int position = kind == FillKind::ProcedureNames ? int(kProcedure) : KindPositionOfCode(code);
        lines << QStringLiteral("SELECT OWNER, OBJECT_NAME") << QStringLiteral("  FROM ALL_OBJECTS")
              << typeLine(position < 0 ? int(kFunction) : position);
        ownerLines(lines, owner, QStringLiteral("OWNER"), false);
        lines << QStringLiteral(" ORDER BY OWNER, OBJECT_NAME");
        break;
    }
    case FillKind::SequenceNames:
        simple("SELECT SEQUENCE_OWNER, SEQUENCE_NAME", "  FROM ALL_SEQUENCES", QStringLiteral("SEQUENCE_OWNER"),
               " ORDER BY SEQUENCE_OWNER, SEQUENCE_NAME");
        break;
    case FillKind::SynonymNames:
        simple("SELECT OWNER, SYNONYM_NAME", "  FROM ALL_SYNONYMS", QStringLiteral("OWNER"),
               " ORDER BY OWNER, SYNONYM_NAME");
        break;
    case FillKind::TriggerItems:
        simple("SELECT OWNER, TRIGGER_NAME, TRIGGER_TYPE, TRIGGERING_EVENT, TABLE_NAME", "  FROM ALL_TRIGGERS",
               QStringLiteral("OWNER"), " ORDER BY OWNER, TRIGGER_NAME");
        break;
    case FillKind::ConstraintItems:
        lines = constraintSelectLines();
        lines << QStringLiteral("  FROM ALL_CONSTRAINTS");
        ownerLines(lines, owner, QStringLiteral("OWNER"), true);
        lines << QStringLiteral("ORDER BY OWNER, TABLE_NAME");
        break;
    case FillKind::IndexItems:
        // The fill reads ALL_INDEXES alone, without the ALL_OBJECTS join, so no time or status
        // lines follow the index select lines.
        lines = indexSelectLines();
        lines.last().chop(1); // the last select line without its comma
        lines << QStringLiteral("  FROM ALL_INDEXES A");
        ownerLines(lines, owner, QStringLiteral("A.OWNER"), true);
        lines << QStringLiteral(" ORDER BY OWNER, INDEX_NAME");
        break;
    }
    return join(lines);
}

} // namespace veld
