#include "data/Import.h"

#include "startup/StatementExecution.h"
#include "util/NumberText.h"
#include "util/Prompts.h"

#include <QFile>

namespace veld
{
namespace
{

// Reads `min` to `max` digits at `pos`; false when fewer are there.
bool digits(QStringView text, qsizetype &pos, int min, int max, int &value)
{
    value = 0;
    int n = 0;
    while (n < max && pos < text.size() && text[pos] >= u'0' && text[pos] <= u'9') {
        value = value * 10 + (text[pos].unicode() - u'0');
        ++pos;
        ++n;
    }
    return n >= min;
}

bool expect(QStringView text, qsizetype &pos, QChar c)
{
    if (pos >= text.size() || text[pos] != c)
        return false;
    ++pos;
    return true;
}

// The date forms the import accepts: yyyy/M/d [H:mm[:ss]] (the program's own
// export writes yyyy/MM/dd HH:mm:ss) and yyyy-MM-dd [HH:mm[:ss]] with a blank
// or "T" before the time. A DATE is a clock reading without a zone, so the
// value is made in UTC: no local daylight-saving gap can refuse a time.
QDateTime readDate(QStringView text)
{
    qsizetype pos = 0;
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    if (!digits(text, pos, 4, 4, year) || pos >= text.size())
        return {};
    const QChar sep = text[pos];
    const bool slash = sep == u'/';
    if (!slash && sep != u'-')
        return {};
    ++pos;
    const int minDigits = slash ? 1 : 2;
    if (!digits(text, pos, minDigits, 2, month) || !expect(text, pos, sep) || !digits(text, pos, minDigits, 2, day))
        return {};
    if (pos < text.size()) {
        if (!(text[pos] == u' ' || (!slash && text[pos] == u'T')))
            return {};
        ++pos;
        if (!digits(text, pos, minDigits, 2, hour) || !expect(text, pos, u':') || !digits(text, pos, 2, 2, minute))
            return {};
        if (pos < text.size() && (!expect(text, pos, u':') || !digits(text, pos, 2, 2, second)))
            return {};
        if (pos != text.size())
            return {};
    }
    const QDate date(year, month, day);
    const QTime time(hour, minute, second);
    if (!date.isValid() || !time.isValid())
        return {};
    return QDateTime(date, time, Qt::UTC);
}

// Whole numbers of up to 18 digits travel as integers: no text to form and
// read again on the way to the database.
Value numberValue(const numtext::Decimal &d)
{
    if (d.overflow || d.exponent < 0 || d.digits.size() + d.exponent > 18)
        return Value::fromNumber(numtext::format(d));
    qint64 n = 0;
    for (QChar c : d.digits)
        n = n * 10 + (c.unicode() - u'0');
    for (int k = 0; k < d.exponent; ++k)
        n *= 10;
    return Value::fromInteger(d.negative ? -n : n);
}

class Importer
{
public:
    Importer(AppState &state, const ImportRequest &request, const ImportHooks &hooks)
        : m_state(state), m_request(request), m_hooks(hooks), m_columns(CurrentTableDefinition(state).Columns),
          m_values(m_columns.size())
    {
    }
    ImportOutcome run();

private:
    // Reads the data records, calling `onRow` for each; false when reading
    // stopped (an error shown, or the user's stop: m_stopped).
    bool walk(const std::function<bool(const csv::Record &, qint64)> &onRow);
    bool keepGoing()
    {
        if (m_hooks.keepGoing && !m_hooks.keepGoing())
            m_stopped = true;
        return !m_stopped;
    }
    // Fills m_values from the record; false after showing why it is refused.
    bool readRecord(const csv::Record &record);
    // Checks the whole file without adding anything; the number of data rows,
    // or -1 after a refusal, a reading error or a stop was shown.
    qint64 checkAll();
    // Checks and adds the rows in one reading. With `inTransaction` (begun by
    // the caller) a refusal undoes every row added before it; without, the
    // file must have passed checkAll.
    ImportOutcome addRows(bool inTransaction);
    void rollback();
    bool commit(bool inTransaction);

    AppState &m_state;
    const ImportRequest &m_request;
    const ImportHooks &m_hooks;
    const std::vector<ColumnDefinition> m_columns;
    std::vector<ImportValue> m_values;
    bool m_stopped = false;
};

bool Importer::walk(const std::function<bool(const csv::Record &, qint64)> &onRow)
{
    QFile file(m_request.path);
    if (!file.open(QIODevice::ReadOnly)) {
        m_state.services.prompts->warning(file.errorString());
        return false;
    }
    csv::Reader reader(file, m_request.separator, m_request.encoding);
    csv::Record record;
    bool first = true;
    qint64 dataRow = 0;
    qint64 records = 0;
    const int block = qMax(1, m_hooks.blockRows);
    while (reader.next(record)) {
        if (records++ % block == 0 && !keepGoing())
            return false;
        if (first && m_request.skipHeader) {
            first = false;
            continue;
        }
        first = false;
        if (record.isEmptyLine())
            continue;
        if (!onRow(record, ++dataRow))
            return false;
    }
    if (!reader.error().isEmpty()) {
        m_state.services.prompts->warning(reader.error());
        return false;
    }
    return true;
}

bool Importer::readRecord(const csv::Record &record)
{
    if (record.fields.size() != qsizetype(m_columns.size())) {
        m_state.services.prompts->warning(QString::number(record.line) +
                                          QStringLiteral("行目のデータがカラム数と異なっています！"));
        return false;
    }
    for (std::size_t k = 0; k < m_columns.size(); ++k) {
        m_values[k] = ImportFieldValue(m_columns[k], record.fields[qsizetype(k)]);
        if (!m_values[k].ok) {
            m_state.services.prompts->warning(
                QStringLiteral("%1行目 %2列目(%3): ").arg(record.line).arg(k + 1).arg(m_columns[k].Name) +
                m_values[k].problem + QStringLiteral("\r\nインポートは行いません。"));
            return false;
        }
    }
    return true;
}

qint64 Importer::checkAll()
{
    qint64 rows = 0;
    const bool checked = walk([&](const csv::Record &record, qint64) {
        if (!readRecord(record))
            return false;
        ++rows;
        return true;
    });
    if (m_stopped) {
        m_state.services.prompts->information(QStringLiteral("インポート処理を中断しました(インポート件数ゼロ)"));
        return -1;
    }
    return checked ? rows : -1;
}

void Importer::rollback()
{
    try {
        m_state.db.database->Rollback();
    } catch (const DbError &) {
        m_state.db.database->LastServerErrReset();
    }
}

bool Importer::commit(bool inTransaction)
{
    if (!inTransaction)
        return true;
    try {
        m_state.db.database->CommitTrans();
        return true;
    } catch (const DbError &e) {
        rollback();
        m_state.services.prompts->warning(QString::number(e.number()) + QStringLiteral("\r\n") + e.text());
        m_state.db.database->LastServerErrReset();
        return false;
    }
}

ImportOutcome Importer::addRows(bool inTransaction)
{
    Database &db = *m_state.db.database;
    std::unique_ptr<Dynaset> rs;
    qint64 added = 0;
    qint64 failingRow = 0;
    bool refused = false;
    try {
        const bool finished = walk([&](const csv::Record &record, qint64 dataRow) {
            if (!readRecord(record)) {
                refused = true;
                return false;
            }
            // Opened at the first row that passes, so that a file without
            // rows is told as such whatever the table.
            if (!rs)
                rs = db.DbCreateDynaset(ImportTargetStatement(m_request.table), 0);
            failingRow = dataRow;
            rs->AddNew();
            FieldCollection &fields = rs->Fields();
            for (std::size_t k = 0; k < m_columns.size(); ++k)
                if (m_values[k].set)
                    fields.Item(int(k)).setValue(m_values[k].value);
            rs->Update();
            ++added;
            return true;
        });
        if (rs)
            rs->Close();
        if (!finished && !m_stopped) {
            // A refused record or unreadable bytes: nothing of the file stays.
            if (!inTransaction)
                return {refused ? ImportEnd::Refused : ImportEnd::Failed, added};
            rollback();
            return {ImportEnd::Refused, 0};
        }
    } catch (const DbError &e) {
        if (rs)
            rs->Close();
        m_state.services.prompts->warning(QString::number(failingRow) + QStringLiteral("行目でエラー\r\n\r\n") +
                                          QString::number(e.number()) + QStringLiteral("\r\n") + e.text());
        db.LastServerErrReset();
        // The rows before the failing one stay.
        return {ImportEnd::Failed, commit(inTransaction) ? added : 0};
    }
    if (added == 0 && !m_stopped) {
        if (inTransaction)
            rollback();
        m_state.services.prompts->information(QStringLiteral("ファイルの中身がありません。"));
        return {};
    }
    if (!commit(inTransaction))
        return {ImportEnd::Failed, 0};
    if (m_stopped) {
        m_state.services.prompts->information(
            added == 0 ? QStringLiteral("インポート処理を中断しました(インポート件数ゼロ)")
                       : QStringLiteral("インポート処理を中断しました(インポート件数") + QString::number(added) + u')');
        return {ImportEnd::Stopped, added};
    }
    m_state.services.prompts->information(QStringLiteral("インポートが完了しました。"));
    return {ImportEnd::Completed, added};
}

ImportOutcome Importer::run()
{
    QFile probe(m_request.path);
    if (!probe.exists()) {
        m_state.services.prompts->warning(m_request.path + QStringLiteral("が見つかりません"));
        return {};
    }
    if (probe.size() == 0) {
        m_state.services.prompts->information(QStringLiteral("ファイルの中身がありません。"));
        return {};
    }
    if (m_columns.empty()) {
        m_state.services.prompts->warning(QStringLiteral("テーブル名・ビュー名が不正です。"));
        return {};
    }
    // One transaction lets the file be read once: a record refused late
    // undoes the rows added before it.
    Database &db = *m_state.db.database;
    bool inTransaction = true;
    try {
        db.BeginTrans();
    } catch (const DbError &) {
        inTransaction = false;
        db.LastServerErrReset();
    }
    if (inTransaction)
        return addRows(true);
    // A driver without transactions: the whole file is checked before the
    // first row goes in.
    const qint64 rows = checkAll();
    if (rows < 0)
        return {m_stopped ? ImportEnd::Stopped : ImportEnd::Refused, 0};
    if (rows == 0) {
        m_state.services.prompts->information(QStringLiteral("ファイルの中身がありません。"));
        return {};
    }
    return addRows(false);
}

} // namespace

ImportValue ImportFieldValue(const ColumnDefinition &column, const QString &field)
{
    ImportValue v;
    if (column.DataClass == kClassOther) {
        v.set = false;
        return v;
    }
    if (field.isEmpty()) {
        if (!column.IsNullable) {
            v.ok = false;
            v.problem = QStringLiteral("NULLにできない列の値が空です。");
        }
        return v;
    }
    switch (column.DataClass) {
    case kClassCharacter: v.value = Value::fromText(field); break;
    case kClassDate: {
        const QDateTime d = readDate(field.trimmed());
        if (!d.isValid()) {
            v.ok = false;
            v.problem = QStringLiteral("[") + field + QStringLiteral("]は日付ではありません。");
        } else {
            v.value = Value::fromDate(d);
        }
        break;
    }
    default: {
        QString text = field.trimmed();
        text.remove(u',');
        numtext::Decimal d;
        if (!numtext::parse(text, d)) {
            v.ok = false;
            v.problem = QStringLiteral("[") + field + QStringLiteral("]は数値ではありません。");
        } else {
            v.value = numberValue(d);
        }
        break;
    }
    }
    return v;
}

QString ImportTargetStatement(const ObjectId &table)
{
    return QStringLiteral("SELECT * FROM ") + QuoteObjectId(table) + QStringLiteral(" WHERE 1 = 0");
}

ImportOutcome ImportFile(AppState &state, const ImportRequest &request, const ImportHooks &hooks)
{
    Importer importer(state, request, hooks);
    return importer.run();
}

} // namespace veld
