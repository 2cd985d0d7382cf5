/*
 * Every statement sent through DbCreateDynaset or DbExecuteSQL is logged in executed, then checked
 * against the strict expectations, then run through any injected failure. A query then gets a
 * FakeDynaset over its own copy of the scripted table. The dynaset's fields read the current row
 * through a pointer that the dynaset re-aims on each move. Rows added through AddNew and Update
 * land in the database's addedRows. Problems build up in m_problems, and the destructor turns any
 * of them that no caller of problems() has seen into a failure of the running test.
 */
#include "support/FakeDatabase.h"

#include "support/Requirements.h"

#include <deque>

namespace veld::test
{
namespace
{

// Holds references into its FakeDynaset's state (current row pointer, pending row, add flag), so
// it reads whatever row the dynaset last synced to and cannot outlive that dynaset.
class FakeField final : public Field
{
public:
    FakeField(const FakeColumn &column, const Value *&current, std::vector<Value> &pending, int index, bool &adding)
        : m_column(column), m_current(current), m_pending(pending), m_index(index), m_adding(adding)
    {
    }
    QString Name() const override { return m_column.name; }
    Value value() const override
    {
        // After AddNew a field reads the pending row, so a value set before Update reads back at
        // once.
        if (m_adding)
            return m_pending[m_index];
        // At Eof m_current is null, so every field reads as a default Value.
        return m_current ? m_current[m_index] : Value();
    }
    void setValue(const Value &v) override
    {
        if (!m_adding)
            throw DbError(4108, QStringLiteral("OIP-04108: Dynaset is not in edit or add mode"));
        m_pending[m_index] = v;
    }
    int OraIDataType() const override { return m_column.type; }
    int OraMaxSize() const override { return m_column.maxSize; }
    int OraPrecision() const override { return m_column.precision; }
    int OraScale() const override { return m_column.scale; }
    bool OraNullOK() const override { return m_column.nullOk; }

private:
    const FakeColumn &m_column;
    const Value *&m_current;
    std::vector<Value> &m_pending;
    int m_index;
    bool &m_adding;
};

class FakeDynaset final : public Dynaset, public FieldCollection
{
public:
    // The table is taken by value, so moving through or adding to one dynaset never touches the
    // scripted result or another dynaset.
    FakeDynaset(FakeTable table, std::vector<std::vector<Value>> &added) : m_table(std::move(table)), m_added(added)
    {
        m_pending.resize(m_table.columns.size());
        for (int i = 0; i < int(m_table.columns.size()); ++i)
            m_fields.emplace_back(m_table.columns[i], m_current, m_pending, i, m_adding);
        // Points m_current at the first row, or null for an empty table.
        sync();
    }
    bool Eof() const override { return m_pos >= m_table.rows.size(); }
    void MoveFirst() override { m_pos = 0, sync(); }
    // Stops at size(), the Eof position: on a 2-row table, three calls leave m_pos at 2.
    void MoveNext() override { m_pos = std::min(m_pos + 1, m_table.rows.size()), sync(); }
    // An empty table leaves m_pos at 0, which is already Eof.
    void MoveLast() override { m_pos = m_table.rows.empty() ? 0 : m_table.rows.size() - 1, sync(); }
    qint64 RecordCount() override { return qint64(m_table.rows.size()); }
    void Close() override {}
    void AddNew() override
    {
        m_adding = true;
        // Clears the pending row so values from an earlier add do not carry over.
        std::fill(m_pending.begin(), m_pending.end(), Value());
    }
    void Update() override
    {
        if (!m_adding)
            throw DbError(4108, QStringLiteral("OIP-04108: Dynaset is not in edit or add mode"));
        // The row goes only to the database's addedRows; this dynaset's rows, RecordCount and
        // navigation do not change.
        m_added.push_back(m_pending);
        m_adding = false;
    }
    FieldCollection &Fields() override { return *this; }
    int Count() const override { return int(m_fields.size()); }
    Field &Item(int index) override
    {
        if (index < 0 || index >= Count())
            throw DbError(4118, QStringLiteral("OIP-04118: Field index out of range"));
        return m_fields[index];
    }
    Field &Item(const QString &name) override
    {
        // Case-insensitive; the first column with that name wins.
        for (FakeField &f : m_fields)
            if (f.Name().compare(name, Qt::CaseInsensitive) == 0)
                return f;
        throw DbError(4119, QStringLiteral("OIP-04119: Field not found: ") + name);
    }

private:
    void sync() { m_current = Eof() ? nullptr : m_table.rows[m_pos].data(); }
    FakeTable m_table;
    std::vector<std::vector<Value>> &m_added;
    std::size_t m_pos = 0;
    const Value *m_current = nullptr;
    std::vector<Value> m_pending;
    bool m_adding = false;
    std::deque<FakeField> m_fields;
};

} // namespace

FakeDatabase::~FakeDatabase()
{
    // Copied first, because problems() below overwrites m_seen.
    const QStringList seen = m_seen;
    const QStringList left = problems();
    // A list that equals what a caller last saw is not reported again; any new or cleared problem
    // makes the lists differ, and the whole list is reported.
    if (!left.isEmpty() && left != seen)
        failRunningTest("statements not as expected:\n" + left.join(u'\n').toUtf8());
}

FakeDatabase &FakeDatabase::strict()
{
    m_strict = true;
    return *this;
}

FakeDatabase &FakeDatabase::expectStatement(const QString &sql)
{
    m_strict = true;
    m_expected.push_back({sql, std::nullopt});
    return *this;
}

FakeDatabase &FakeDatabase::expectStatementMatching(const QString &pattern)
{
    m_strict = true;
    // anchoredPattern makes the pattern match the whole statement, and DotMatchesEverythingOption
    // lets "." cross the line breaks of a multi-line statement.
    m_expected.push_back({pattern, QRegularExpression(QRegularExpression::anchoredPattern(pattern),
                                                      QRegularExpression::DotMatchesEverythingOption)});
    // An invalid pattern never matches, so it stays queued and is also reported later as never
    // sent.
    if (!m_expected.back().pattern->isValid())
        m_problems << QStringLiteral("invalid statement pattern: %1").arg(pattern);
    return *this;
}

QStringList FakeDatabase::problems() const
{
    QStringList all = m_problems;
    for (const ExpectedStatement &e : m_expected)
        all << QStringLiteral("expected statement never sent: %1").arg(e.text);
    m_seen = all;
    return all;
}

// Only the front expectation is tried, so declared statements must come in order; with X declared,
// a scripted query Q is let through and X stays next.
void FakeDatabase::check(const QString &sql, bool scriptedQuery)
{
    if (!m_strict)
        return;
    if (!m_expected.empty()) {
        const ExpectedStatement &next = m_expected.front();
        if (next.pattern ? next.pattern->match(sql).hasMatch() : sql == next.text) {
            m_expected.pop_front();
            return;
        }
    }
    if (scriptedQuery)
        return;
    // A mismatch does not pop the expectation, so it is later also reported as never sent.
    m_problems << (m_expected.empty()
                       ? QStringLiteral("unexpected statement: %1").arg(sql)
                       : QStringLiteral("expected statement \"%1\", sent \"%2\"").arg(m_expected.front().text, sql));
}

void FakeDatabase::failOn(const QString &part, int number, const QString &text, bool recordOnly, int position)
{
    m_failures.emplace_back(part, number, text, recordOnly, position);
}

void FakeDatabase::maybeFail(const QString &sql)
{
    // The first failure, in failOn order, whose part is a substring of the statement decides; the
    // rest are ignored.
    for (const auto &[part, number, text, recordOnly, position] : m_failures)
        if (sql.contains(part)) {
            // The last error is recorded even when it is also thrown.
            m_lastErr = number;
            m_lastErrText = text;
            m_lastErrPos = position;
            if (!recordOnly)
                throw DbError(number, text, position);
            return;
        }
}

std::unique_ptr<Dynaset> FakeDatabase::DbCreateDynaset(const QString &sql, int)
{
    executed << sql;
    auto it = m_results.constFind(sql);
    // Checked before the injected failure, so a failing statement that was declared still counts
    // as sent.
    check(sql, it != m_results.constEnd());
    maybeFail(sql);
    if (it == m_results.constEnd()) {
        // An unscripted query fails even when a recordOnly failure matched, and its error
        // overwrites the recorded one.
        m_lastErr = 942;
        m_lastErrText = QStringLiteral("ORA-00942: table or view does not exist");
        throw DbError(m_lastErr, m_lastErrText);
    }
    return std::make_unique<FakeDynaset>(*it, addedRows);
}

qint64 FakeDatabase::DbExecuteSQL(const QString &sql)
{
    executed << sql;
    check(sql, false);
    maybeFail(sql);
    // Every statement reports the same count, 1 unless setRowsProcessed changed it.
    return m_rowsProcessed;
}

void FakeDatabase::BeginTrans()
{
    executed << QStringLiteral("BeginTrans");
    if (inTransaction)
        throw DbError(1453, QStringLiteral("ORA-01453: SET TRANSACTION must be first statement of transaction"));
    inTransaction = true;
}

void FakeDatabase::CommitTrans()
{
    executed << QStringLiteral("CommitTrans");
    if (!inTransaction)
        throw DbError(3001, QStringLiteral("FakeDatabase: CommitTrans without BeginTrans"));
    inTransaction = false;
}

void FakeDatabase::Rollback()
{
    executed << QStringLiteral("Rollback");
    if (!inTransaction)
        throw DbError(3001, QStringLiteral("FakeDatabase: Rollback without BeginTrans"));
    inTransaction = false;
}

void FakeDatabase::LastServerErrReset()
{
    m_lastErr = 0;
    m_lastErrText.clear();
    m_lastErrPos = -1;
}

} // namespace veld::test
