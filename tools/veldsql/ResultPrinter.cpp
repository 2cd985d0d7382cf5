/*
 * Turns query rows into printed text in two modes. fieldText renders one value, and printResult
 * calls it for each field of each row. In TSV mode each row is joined by TABs and written at once.
 * In aligned mode up to kMeasuredRows rows are buffered to size the columns; then the heading, the
 * dash rules and the buffered rows are printed, and the remaining rows are streamed with the same
 * widths.
 */
#include "ResultPrinter.h"

#include "engine/functions/DateFormat.h"
#include "engine/functions/NumberFormat.h"
#include "util/Cp932.h"
#include "util/StringHelpers.h"

#include <vector>

namespace veld::veldsql
{
namespace
{

// Column widths are measured over at most this many leading rows; later rows reuse those widths.
constexpr int kMeasuredRows = 500;

// Escapes each UTF-16 unit on its own, so other characters pass unchanged; the backslash is
// doubled so the escapes stay reversible, e.g. a backslash between a and b becomes a\\b.
QString escapeTsv(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '\t': out += QLatin1String("\\t"); break;
        case '\n': out += QLatin1String("\\n"); break;
        case '\r': out += QLatin1String("\\r"); break;
        case '\\': out += QLatin1String("\\\\"); break;
        default: out += c;
        }
    }
    return out;
}

// Decides right alignment in aligned output.
bool isNumericType(int type)
{
    return type == OraType::Number || type == OraType::Integer || type == OraType::Float;
}

} // namespace

QString fieldText(const Value &value, const PrintSettings &settings)
{
    switch (value.kind()) {
    case Value::Kind::Null: return QString();
    // Only numbers change by mode: TSV keeps the engine's text, while aligned output reformats it.
    case Value::Kind::Number: return settings.tsv ? value.toText() : engine::oracleNumberText(value.toText());
    case Value::Kind::Date: {
        if (settings.tsv)
            return value.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        QString out, error;
        engine::DateLanguage nls;
        nls.language = settings.dateLanguage;
        // A format the engine rejects falls back to the value's own text rather than failing the
        // row.
        if (!engine::formatOracleDate(value.toDateTime(), settings.dateFormat, nls, &out, &error))
            return value.toText();
        return out;
    }
    case Value::Kind::Text: return settings.tsv ? escapeTsv(value.toText()) : value.toText();
    // Bytes are neither escaped nor formatted, in either mode.
    case Value::Kind::Bytes: return value.toText();
    }
    return QString();
}

qint64 printResult(Dynaset &dynaset, QTextStream &out, const PrintSettings &settings)
{
    FieldCollection &fields = dynaset.Fields();
    const int count = fields.Count();
    auto rowTexts = [&]() {
        QStringList row;
        row.reserve(count);
        for (int i = 0; i < count; ++i)
            row << fieldText(fields.Item(i).value(), settings);
        return row;
    };
    qint64 rows = 0;
    if (settings.tsv) {
        if (settings.heading) {
            QStringList names;
            for (int i = 0; i < count; ++i)
                names << escapeTsv(fields.Item(i).Name());
            out << names.join(QLatin1Char('\t')) << '\n';
        }
        // TSV buffers nothing and writes each row as it is read; heading names are escaped like
        // values.
        for (; !dynaset.Eof(); dynaset.MoveNext(), ++rows)
            out << rowTexts().join(QLatin1Char('\t')) << '\n';
        out.flush();
        return rows;
    }

    std::vector<QStringList> buffered;
    for (; !dynaset.Eof() && buffered.size() < size_t(kMeasuredRows); dynaset.MoveNext())
        buffered.push_back(rowTexts());
    // An empty aligned result prints nothing, not even the heading, and returns 0.
    if (buffered.empty())
        return 0;
    std::vector<int> widths(count);
    std::vector<bool> right(count);
    for (int i = 0; i < count; ++i) {
        Field &f = fields.Item(i);
        right[i] = isNumericType(f.OraIDataType());
        // Widths start at the heading's CP932 byte length, so a column is never narrower than its
        // name: a 4-byte name over values of at most 2 bytes gives width 4.
        widths[i] = int(cp932::byteLength(f.Name()));
        for (const QStringList &row : buffered)
            widths[i] = std::max(widths[i], int(cp932::byteLength(row[i])));
    }
    auto line = [&](const QStringList &cells) {
        QString text;
        for (int i = 0; i < count; ++i) {
            if (i)
                text += QLatin1Char(' ');
            text += F_AddSpace(cells[i], widths[i], right[i]);
        }
        // Trailing blanks are trimmed, as SQL*Plus does with TRIMOUT ON.
        qsizetype end = text.size();
        while (end > 0 && text[end - 1] == QLatin1Char(' '))
            --end;
        text.truncate(end);
        out << text << '\n';
    };
    // A blank line comes before the heading or first row, as in SQL*Plus.
    out << '\n';
    if (settings.heading) {
        QStringList names, rules;
        for (int i = 0; i < count; ++i) {
            names << fields.Item(i).Name();
            rules << QString(widths[i], QLatin1Char('-'));
        }
        line(names);
        line(rules);
    }
    for (const QStringList &row : buffered) {
        line(row);
        ++rows;
    }
    // Rows past the buffered ones are written as they are read, using the widths measured above.
    for (; !dynaset.Eof(); dynaset.MoveNext(), ++rows)
        line(rowTexts());
    out.flush();
    return rows;
}

} // namespace veld::veldsql
