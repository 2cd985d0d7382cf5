#pragma once
// Comma- and tab-separated text: writing one field or line, and reading a
// file record by record without holding it whole. Records end with CR LF or
// LF; a field in double quotes may hold separators, doubled quotes and line
// breaks.

#include <QByteArray>
#include <QString>
#include <QStringList>

class QIODevice;

namespace veld::csv
{

// The field as written: in double quotes, inner quotes doubled, when it holds
// the separator, a double quote, TAB, CR or LF; else unchanged.
QString field(const QString &value, QChar separator);
// The field always in double quotes, inner quotes doubled.
QString quoted(const QString &value);
// Fields joined by the separator, each through field(); no line end.
QString line(const QStringList &fields, QChar separator);

// How the bytes of a file read as text.
enum class Encoding { Cp932, Utf8 };

// One record of a file: its fields and the line it starts on (1-based).
struct Record {
    QStringList fields;
    qint64 line = 0;
    // A line with nothing on it at all (no field, no quotes).
    bool isEmptyLine() const { return fields.size() == 1 && fields[0].isEmpty() && !quotedFirst; }
    bool quotedFirst = false;
};

// Reads records from a device in blocks; memory stays within a block and the
// longest record. Bytes that do not form text in the chosen encoding, a CP932
// file that is plainly UTF-8 (a byte-order mark, or multi-byte UTF-8 forms
// before any other non-ASCII byte), and a quote left open at the end stop the
// reading with an error naming the byte offset or line.
class Reader
{
public:
    Reader(QIODevice &device, QChar separator, Encoding encoding);
    // False at the end or on an error (see error()).
    bool next(Record &record);
    const QString &error() const { return m_error; }
    // Bytes consumed so far, for progress.
    qint64 bytesRead() const { return m_offset; }

private:
    bool fill();
    bool decodeBlock(const QByteArray &bytes);

    QIODevice &m_device;
    QChar m_sep;
    Encoding m_encoding;
    QString m_text; // decoded, not yet consumed
    qsizetype m_pos = 0;
    QByteArray m_carry; // bytes after the last LF of the previous block
    qint64 m_offset = 0;
    qint64 m_line = 1;
    bool m_atEnd = false;
    bool m_first = true;
    bool m_utf8Checked = false;
    QString m_error;
};

} // namespace veld::csv
