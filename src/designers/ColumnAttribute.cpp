/*
 * Holds the column type table and the text rules behind the column dialog. A column is one line of
 * six tab-joined fields: name, type, size, NOT NULL mark, default and unique mark.
 * ColumnDialogStart turns such a line into dialog values. RegisterColumn checks those values,
 * warns through Prompts on the first problem, and builds the line again. The helpers clean names
 * and defaults and quote defaults for types that need it.
 */
#include "designers/ColumnAttribute.h"

#include "designers/IdentifierCheck.h"
#include "util/Cp932.h"
#include "util/StringHelpers.h"

#include <QRegularExpression>

#include <cmath>

namespace veld
{

const std::vector<ColumnTypeInfo> &ColumnTypeList()
{
    // The position in this list is the type index held in typeIndex. Its 19 entries match the
    // clamp to 0..18 in RegisterColumn, so inserting an entry shifts every later index and needs
    // that bound changed.
    static const std::vector<ColumnTypeInfo> list = {
        {QStringLiteral("VARCHAR2"), true, 1, 4000, false, true, true},
        {QStringLiteral("NVARCHAR2"), true, 1, 4000, false, true, true},
        {QStringLiteral("NUMBER"), true, 1, 38, true, false, false},
        {QStringLiteral("LONG"), false, 0, 0, false, false, true},
        {QStringLiteral("DATE"), false, 0, 0, false, false, true},
        {QStringLiteral("RAW"), true, 1, 2000, false, true, false},
        {QStringLiteral("LONG RAW"), false, 0, 0, false, false, false},
        {QStringLiteral("ROWID"), false, 0, 0, false, false, false},
        {QStringLiteral("CHAR"), true, 1, 2000, false, false, true},
        {QStringLiteral("NCHAR"), true, 1, 2000, false, false, true},
        {QStringLiteral("MLSLABEL"), false, 0, 0, false, false, false},
        {QStringLiteral("CLOB"), false, 0, 0, false, false, false},
        {QStringLiteral("NCLOB"), false, 0, 0, false, false, false},
        {QStringLiteral("BLOB"), false, 0, 0, false, false, false},
        {QStringLiteral("BFILE"), false, 0, 0, false, false, false},
        {QStringLiteral("INTEGER"), false, 0, 0, false, false, false},
        {QStringLiteral("SMALLINT"), false, 0, 0, false, false, false},
        {QStringLiteral("FLOAT"), false, 0, 0, false, false, false},
        {QStringLiteral("REAL"), false, 0, 0, false, false, false},
    };
    return list;
}

int ColumnTypeIndex(const QString &name)
{
    // The name is trimmed and upper-cased before lookup, so " number " gives 2. Unknown names give
    // -1.
    const QString upper = name.trimmed().toUpper();
    const auto &list = ColumnTypeList();
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i].name == upper)
            return int(i);
    return -1;
}

bool TypeHasSize(const QString &typeName)
{
    const int index = ColumnTypeIndex(typeName);
    return index >= 0 && ColumnTypeList()[std::size_t(index)].hasLength;
}

QString NormalizeColumnMark(const QString &field, int selector)
{
    const QString f = field.trimmed();
    // Selector 0 accepts NOT NULL or the mark itself; any other selector tests for UNIQUE or its
    // mark. Anything else becomes empty.
    if (selector == 0)
        return f == QLatin1String("NOT NULL") || f == kNotNullMark ? kNotNullMark : QString();
    return f == QLatin1String("UNIQUE") || f == kUniqueMark ? kUniqueMark : QString();
}

QString RemoveLineControls(const QString &text)
{
    QString out = text;
    out.remove(u'\t').remove(u'\r').remove(u'\n');
    return out;
}

QString SingleLineDefault(const QString &text)
{
    QString out = text;
    // Trailing blanks and line breaks are dropped first, then each inner CRLF, CR, LF or tab
    // becomes one space. For example, "a\r\nb \n" gives "a b".
    while (!out.isEmpty() && (out.back() == u' ' || out.back() == u'\t' || out.back() == u'\r' || out.back() == u'\n'))
        out.chop(1);
    out.replace(QLatin1String("\r\n"), QLatin1String(" "));
    out.replace(u'\r', u' ').replace(u'\n', u' ').replace(u'\t', u' ');
    return out;
}

bool IsDateExpression(const QString &text)
{
    // The lookahead stops a longer name from matching, so SYSDATE matches but SYSDATE_X does not.
    static const QRegularExpression keyword(
        QStringLiteral("^\\s*(SYSDATE|SYSTIMESTAMP|CURRENT_DATE|CURRENT_TIMESTAMP|LOCALTIMESTAMP)(?![A-Z0-9_$#])"),
        QRegularExpression::CaseInsensitiveOption);
    // Any name followed by a bracketed tail counts as an expression, for example TRUNC(SYSDATE).
    static const QRegularExpression call(QStringLiteral("^\\s*[A-Z_][A-Z0-9_$#.]*\\s*\\(.*\\)\\s*$"),
                                         QRegularExpression::CaseInsensitiveOption |
                                             QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression literal(QStringLiteral("^\\s*DATE\\s*'.*'\\s*$"),
                                            QRegularExpression::CaseInsensitiveOption);
    return keyword.match(text).hasMatch() || call.match(text).hasMatch() || literal.match(text).hasMatch();
}

QString QuoteColumnDefault(const QString &typeName, const QString &text)
{
    const int index = ColumnTypeIndex(typeName);
    // Empty text, unknown types and types that do not quote defaults pass through unchanged.
    if (text.isEmpty() || index < 0 || !ColumnTypeList()[std::size_t(index)].quoteDefault)
        return text;
    if (typeName.trimmed().toUpper() == QLatin1String("DATE") && IsDateExpression(text))
        return text;
    // Text already wrapped in quotes is kept. Otherwise one stray outer quote is dropped and inner
    // quotes are doubled, so it's gives 'it''s' and 'ab gives 'ab'.
    if (text.size() >= 2 && text.startsWith(u'\'') && text.endsWith(u'\''))
        return text;
    QString inner = text;
    if (inner.startsWith(u'\''))
        inner.remove(0, 1);
    if (inner.endsWith(u'\''))
        inner.chop(1);
    inner.replace(QLatin1String("'"), QLatin1String("''"));
    return u'\'' + inner + u'\'';
}

QString ColumnAttributes::text() const
{
    return cells().join(u'\t');
}

QStringList ColumnAttributes::cells() const
{
    return {name, type, size, notNull, defaultText, unique};
}

ColumnAttributes ColumnAttributes::fromCells(const QStringList &cells)
{
    ColumnAttributes a;
    QString *fields[] = {&a.name, &a.type, &a.size, &a.notNull, &a.defaultText, &a.unique};
    // Cells map by position. Missing cells leave their fields empty, and cells past six are
    // ignored.
    for (int i = 0; i < 6 && i < cells.size(); ++i)
        *fields[i] = cells[i].trimmed();
    return a;
}

std::optional<ColumnAttributes> ParseColumnAttributeText(const QString &text)
{
    if (text.isEmpty())
        return std::nullopt;
    const QStringList fields = text.split(u'\t');
    // Exactly six tab fields are required, so a line with five or seven fields yields nothing.
    if (fields.size() != 6)
        return std::nullopt;
    return ColumnAttributes::fromCells(fields);
}

namespace
{

// The leading numeric part of a text as a double; 0 when there is none.
double leadingNumber(const QString &text)
{
    const NumberOrText n = F_StrToNumber(text);
    // Text that F_StrToNumber does not take as a number yields HUGE_VAL, which the callers reject
    // as not finite or as too large.
    if (!n.isNumber)
        return HUGE_VAL;
    bool ok = false;
    const double v = n.text.toDouble(&ok);
    return ok ? v : 0.0;
}

int clampedInt(const QString &text)
{
    const double v = leadingNumber(text);
    // Values outside the 16-bit range, or not numbers, give 0. So 40000 becomes 0, and 12.5 rounds
    // to 13.
    if (!std::isfinite(v) || v > 32767 || v < -32768)
        return 0;
    return int(std::lround(v));
}

} // namespace

ColumnDialogValues ColumnDialogStart(const QString &text)
{
    ColumnDialogValues v;
    if (text.trimmed().isEmpty())
        return v;
    QStringList f = text.split(u'\t');
    for (QString &s : f)
        s = s.trimmed();
    v.name = RemoveLineControls(f.value(0));
    const int index = ColumnTypeIndex(f.value(1));
    // An unknown type name falls back to index 0 (VARCHAR2).
    v.typeIndex = index < 0 ? 0 : index;
    const QString size = f.value(2);
    // For NUMBER, a size of 10,2 splits into length 10 and scale 2. Other types read the whole
    // size as the length.
    if (f.value(1).toUpper() == QLatin1String("NUMBER") && size.contains(u',')) {
        v.lengthText = QString::number(clampedInt(size.section(u',', 0, 0)));
        v.scaleText = QString::number(clampedInt(size.section(u',', 1, 1)));
    } else {
        v.lengthText = QString::number(clampedInt(size));
    }
    v.notNull = f.size() >= 4 && f[3].toUpper() == kNotNullMark;
    if (f.size() >= 5)
        v.defaultText = f[4];
    v.unique = f.size() >= 6 && f[5] == kUniqueMark;
    // Types whose entry has no length show 0 in the length box.
    if (!ColumnTypeList()[std::size_t(v.typeIndex)].hasLength)
        v.lengthText = QStringLiteral("0");
    return v;
}

std::optional<int> ReadColumnLength(const QString &text)
{
    QString t = text;
    // Commas are removed first, so 1,000 reads as 1000. The value is rounded, so 2.5 gives 3.
    // Anything outside -32768..32767, or not a number, gives no value.
    t.remove(u',');
    const double v = leadingNumber(t);
    if (!std::isfinite(v))
        return std::nullopt;
    const double r = std::round(v);
    if (r > 32767 || r < -32768)
        return std::nullopt;
    return int(r);
}

std::optional<QString> RegisterColumn(Prompts &prompts, const ColumnDialogValues &values)
{
    const QString name = RemoveLineControls(values.name);
    if (name.trimmed().isEmpty()) {
        prompts.warning(QStringLiteral("カラム名を正しく入力して下さい！"));
        return std::nullopt;
    }
    // The name limit is counted in CP932 bytes, not characters.
    if (cp932::byteLength(name) > kColumnNameMaxBytes) {
        prompts.warning(QStringLiteral("カラム名が長すぎます！(最大") + QString::number(kColumnNameMaxBytes) +
                        QStringLiteral("文字)"));
        return std::nullopt;
    }
    if (!CheckIdentifier(prompts, name.trimmed(), IdentifierKind::Column))
        return std::nullopt;
    const ColumnTypeInfo &type = ColumnTypeList()[std::size_t(std::clamp(values.typeIndex, 0, 18))];
    const std::optional<int> length = ReadColumnLength(values.lengthText);
    // Types that require a length reject 0 and negatives; other types accept any length in range.
    if (!length || (type.lengthRequired && *length <= 0)) {
        prompts.warning(QStringLiteral("長さを正しく入力して下さい！"));
        return std::nullopt;
    }
    // Commas are dropped from the scale too. A scale above the length is refused, for example
    // length 5 with scale 7.
    const double scale = leadingNumber(QString(values.scaleText).remove(u','));
    if (scale > *length) {
        prompts.warning(QStringLiteral("桁は精度と同じ、もしくはそれより小さい値にして下さい！"));
        return std::nullopt;
    }
    ColumnAttributes a;
    a.name = name.trimmed().toUpper(); // as leaving the name box makes it
    a.type = type.name;
    // Only types with a scale store length,scale, for example 10,2. The scale is truncated, so 2.7
    // is stored as 2.
    a.size =
        type.hasScale ? QString::number(*length) + u',' + QString::number(qint64(scale)) : QString::number(*length);
    a.notNull = values.notNull ? kNotNullMark : QString();
    // Line controls are removed before quoting without adding spaces, so ab and cd typed on two
    // lines become abcd.
    a.defaultText = QuoteColumnDefault(type.name, RemoveLineControls(values.defaultText));
    a.unique = values.unique ? kUniqueMark : QString();
    return a.text();
}

} // namespace veld
