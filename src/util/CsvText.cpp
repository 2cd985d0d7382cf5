/*
 * Writes separated-value fields, quoting only when needed, and reads records from a device block
 * by block. fill() reads 1 MiB chunks until the block holds an LF byte, keeps the bytes after the
 * last LF in m_carry for the next call, and hands the rest to decodeBlock(). decodeBlock() checks
 * those bytes in the chosen encoding and appends the decoded text to m_text. next() parses one
 * record from m_text at m_pos. When the record may go on past the decoded text, it calls fill()
 * and parses the record again from its start, and the first error kept in m_error stops every
 * later call.
 */
#include "util/CsvText.h"

#include "util/Cp932.h"

#include <QIODevice>

#include <utility>

namespace veld::csv
{
namespace
{

// Bytes asked of the device per read (1 MiB). A block grows by this step until it holds an LF or
// the device ends.
constexpr qint64 kBlockBytes = 1 << 20;

bool needsQuotes(const QString &value, QChar separator)
{
    // TAB, CR and LF are quoted whatever the separator, so a line break inside a value stays
    // inside its field when read back.
    for (QChar c : value)
        if (c == separator || c == u'"' || c == u'\t' || c == u'\r' || c == u'\n')
            return true;
    return false;
}

// The offset of the first byte that does not belong to a well-formed UTF-8
// character, or -1.
qsizetype firstInvalidUtf8(QByteArrayView bytes)
{
    // Lead bytes 0xC0, 0xC1 and 0xF5 to 0xFF are rejected outright, and so are stray continuation
    // bytes 0x80 to 0xBF. After assembly, `min` rejects overlong forms, along with code points
    // above U+10FFFF or in the surrogate range. A sequence cut short by the end of the view
    // reports its lead byte.
    const qsizetype n = bytes.size();
    for (qsizetype i = 0; i < n;) {
        const auto b = uchar(bytes[i]);
        int extra = 0;
        char32_t min = 0;
        if (b < 0x80) {
            ++i;
            continue;
        } else if (b >= 0xC2 && b <= 0xDF) {
            extra = 1;
            min = 0x80;
        } else if (b >= 0xE0 && b <= 0xEF) {
            extra = 2;
            min = 0x800;
        } else if (b >= 0xF0 && b <= 0xF4) {
            extra = 3;
            min = 0x10000;
        } else {
            return i;
        }
        // Keeps the payload bits of the lead byte: 0x1F for two bytes, 0x0F for three, 0x07 for
        // four. Example E3 81 82: 0x3, then 0x3<<6|0x01 = 0xC1, then 0xC1<<6|0x02 = 0x3042, which
        // is at least 0x800 and so accepted.
        char32_t cp = b & (0x3F >> extra);
        for (int k = 1; k <= extra; ++k) {
            if (i + k >= n)
                return i;
            const auto t = uchar(bytes[i + k]);
            if ((t & 0xC0) != 0x80)
                return i;
            cp = (cp << 6) | (t & 0x3F);
        }
        if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            return i;
        i += extra + 1;
    }
    return -1;
}

// The first byte at or above 0x80, which is where CP932 and UTF-8 text can start to differ.
qsizetype firstNonAscii(QByteArrayView bytes)
{
    for (qsizetype i = 0; i < bytes.size(); ++i)
        if (uchar(bytes[i]) >= 0x80)
            return i;
    return -1;
}

} // namespace

QString quoted(const QString &value)
{
    QString out;
    out.reserve(value.size() + 2);
    out += u'"';
    qsizetype from = 0;
    // Copies each run up to and including a quote, then adds a second quote, so a"b becomes
    // "a""b".
    for (qsizetype at = value.indexOf(u'"'); at >= 0; at = value.indexOf(u'"', from)) {
        out.append(value.constData() + from, at + 1 - from);
        out += u'"';
        from = at + 1;
    }
    out.append(value.constData() + from, value.size() - from);
    out += u'"';
    return out;
}

QString field(const QString &value, QChar separator)
{
    return needsQuotes(value, separator) ? quoted(value) : value;
}

QString line(const QStringList &fields, QChar separator)
{
    QString out;
    for (qsizetype i = 0; i < fields.size(); ++i) {
        if (i > 0)
            out += separator;
        out += field(fields[i], separator);
    }
    return out;
}

Reader::Reader(QIODevice &device, QChar separator, Encoding encoding)
    : m_device(device), m_sep(separator), m_encoding(encoding)
{
}

bool Reader::decodeBlock(const QByteArray &bytes)
{
    // `bytes` starts at file offset m_offset - bytes.size().
    const qint64 base = m_offset - bytes.size();
    QByteArrayView view(bytes);
    // A byte-order mark can stand only at the file start, so only the first block is checked. In
    // UTF-8 mode its three bytes are skipped; in CP932 mode it stops reading.
    if (m_first) {
        m_first = false;
        if (view.startsWith("\xEF\xBB\xBF")) {
            if (m_encoding == Encoding::Cp932) {
                m_error = QStringLiteral(
                    "UTF-8 のファイルです (先頭のバイト順マーク)。Shift_JIS(CP932)のファイルを指定するか、"
                    "文字コードに UTF-8 を選んで下さい。");
                return false;
            }
            view = view.sliced(3);
        }
    }
    if (m_encoding == Encoding::Utf8) {
        const qsizetype bad = firstInvalidUtf8(view);
        if (bad >= 0) {
            // Offsets in messages are 1-based from the file start. view.data() - bytes.constData()
            // adds back the three skipped mark bytes.
            m_error = QStringLiteral("UTF-8 のテキストとして読めないバイトがあります。(先頭から%1バイト目)")
                          .arg(base + (view.data() - bytes.constData()) + bad + 1);
            return false;
        }
        m_text += QString::fromUtf8(view);
        return true;
    }
    // In CP932 mode, the first block holding a non-ASCII byte is tested once as UTF-8, and if the
    // whole block is valid UTF-8 the file is refused. Pure-ASCII blocks leave the test for a later
    // block.
    if (!m_utf8Checked) {
        const qsizetype high = firstNonAscii(view);
        if (high >= 0) {
            m_utf8Checked = true;
            if (firstInvalidUtf8(view) < 0) {
                m_error = QStringLiteral("UTF-8 のファイルです。(先頭から%1バイト目)\r\nShift_JIS(CP932)"
                                         "のファイルを指定するか、文字コードに UTF-8 を選んで下さい。")
                              .arg(base + high + 1);
                return false;
            }
        }
    }
    qsizetype bad = -1;
    const QString text = cp932::decode(view, &bad);
    // Any byte that decodes to U+FFFD stops reading, so replacement characters never reach a
    // record.
    if (bad >= 0) {
        m_error = QStringLiteral("Shift_JIS(CP932)のテキストとして読めないバイトがあります。(先頭から%1バイト目)")
                      .arg(base + (view.data() - bytes.constData()) + bad + 1);
        return false;
    }
    if (m_text.isEmpty())
        m_text = text; // the usual case: the previous block was read to its end
    else
        m_text += text;
    return true;
}

bool Reader::fill()
{
    if (m_atEnd)
        return false;
    // Text before m_pos is already consumed. Dropping it keeps m_text to the unfinished record
    // plus the new block, and next() reparses from m_pos, now 0.
    m_text.remove(0, m_pos);
    m_pos = 0;
    // Bytes held back by the previous call come first, so a line split across reads is joined
    // again.
    QByteArray bytes = std::exchange(m_carry, QByteArray());
    for (;;) {
        // Read in place after what is carried over: a block is not copied.
        const qsizetype had = bytes.size();
        bytes.resize(had + kBlockBytes);
        const qint64 got = m_device.read(bytes.data() + had, kBlockBytes);
        bytes.truncate(had + qMax<qint64>(got, 0));
        // A read of zero or an error both end the device. The bytes gathered so far, carry
        // included, are decoded as the last block even without a final LF.
        if (got <= 0) {
            m_atEnd = true;
            break;
        }
        // A LF byte is never part of a multi-byte character in CP932 or
        // UTF-8, so a block cut after one decodes on its own.
        const qsizetype lf = bytes.lastIndexOf('\n');
        // If the block holds no LF, the loop reads another 1 MiB onto it, so one long line makes a
        // block of several MiB.
        if (lf >= 0) {
            m_carry = bytes.mid(lf + 1);
            bytes.truncate(lf + 1);
            break;
        }
    }
    // Only bytes passed to decoding are counted, not those waiting in m_carry, so `base` in
    // decodeBlock() is the file offset of the block.
    m_offset += bytes.size();
    if (bytes.isEmpty())
        return true;
    return decodeBlock(bytes);
}

bool Reader::next(Record &record)
{
    // An error is sticky: once set, every later call fails at once.
    if (!m_error.isEmpty())
        return false;
    // A pass that runs out of decoded text before the record ends discards its partial fields,
    // calls fill(), and parses the record again.
    for (;;) {
        record.fields.clear();
        record.quotedFirst = false;
        record.line = m_line;
        QString current;
        bool inQuotes = false;
        bool fieldQuoted = false;
        // Counts LFs inside quoted fields, so m_line can advance by every physical line the record
        // spans.
        qint64 breaks = 0;
        qsizetype i = m_pos;
        const qsizetype n = m_text.size();
        enum { Done, More, End } outcome = More;
        // While more bytes may come, the loop stops at the end of the decoded text (outcome More).
        // At the device end it goes on, so the last record is closed even without a line end.
        while (i < n || m_atEnd) {
            if (i >= n) {
                if (inQuotes) {
                    m_error = QStringLiteral("%1行目: 引用符(\")が閉じられていません。").arg(record.line);
                    return false;
                }
                outcome = (i == m_pos) ? End : Done;
                break;
            }
            const QChar c = m_text[i];
            if (inQuotes) {
                if (c == u'"') {
                    // A quote as the last decoded character may be the first of a doubled pair, so
                    // parsing waits for more text.
                    if (i + 1 >= n && !m_atEnd)
                        break;
                    if (i + 1 < n && m_text[i + 1] == u'"') {
                        current += u'"';
                        i += 2;
                    } else {
                        inQuotes = false;
                        ++i;
                    }
                } else {
                    // The run up to the next quote, in one piece.
                    const qsizetype start = i;
                    while (i < n && m_text[i] != u'"') {
                        if (m_text[i] == u'\n')
                            ++breaks;
                        ++i;
                    }
                    current.append(m_text.constData() + start, i - start);
                }
                continue;
            }
            if (c == m_sep) {
                record.fields << current;
                current.clear();
                fieldQuoted = false;
                ++i;
            } else if (c == u'\n') {
                ++i;
                outcome = Done;
                break;
            } else if (c == u'\r' && (i + 1 < n || m_atEnd) && (i + 1 >= n || m_text[i + 1] == u'\n')) {
                i += (i + 1 < n) ? 2 : 1;
                outcome = Done;
                break;
            } else if (c == u'\r' && i + 1 >= n && !m_atEnd) {
                break;
            } else if (c == u'"' && current.isEmpty() && !fieldQuoted) {
                inQuotes = true;
                fieldQuoted = true;
                // Sets quotedFirst, which lets isEmptyLine() tell a line holding only "" from an
                // empty line; both give one empty field.
                if (record.fields.isEmpty())
                    record.quotedFirst = true;
                ++i;
            } else {
                // The run up to the next separator or line end, in one piece
                // (a quote inside an unquoted field is text).
                const qsizetype start = i++;
                while (i < n) {
                    const QChar d = m_text[i];
                    if (d == m_sep || d == u'\n' || d == u'\r')
                        break;
                    ++i;
                }
                current.append(m_text.constData() + start, i - start);
            }
        }
        if (outcome == End)
            return false;
        if (outcome == Done) {
            // The field in progress is always added, so an empty line gives one empty field and
            // a,b, gives three.
            record.fields << current;
            m_pos = i;
            m_line += 1 + breaks;
            return true;
        }
        // fill() is reached only while the device has not ended, so it fails here only through a
        // decoding error. Otherwise the record is parsed again over the larger text.
        if (!fill() && !m_error.isEmpty())
            return false;
    }
}

} // namespace veld::csv
