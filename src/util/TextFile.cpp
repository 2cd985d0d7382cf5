/*
 * Reads and writes whole CP932 text files and turns each failure into a message string rather than
 * an exception. Reading checks existence, size, UTF-8 and decodability in that order before any
 * text is returned. Writing encodes strictly before touching the file. It then replaces the file
 * through QSaveFile, or appends and truncates back on failure. Owner-only access is set on
 * replaced files, and on appended files only when the append creates them.
 */
#include "util/TextFile.h"

#include "util/Cp932.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace veld
{
namespace
{

// The message is followed by CR LF and Qt's numeric error code.
QString ioError(const QFileDevice &file)
{
    return file.errorString() + QStringLiteral("\r\n") + QString::number(int(file.error()));
}

// True for bytes that are well-formed UTF-8 and hold at least one character
// beyond ASCII (or start with its byte order mark). Real CP932 text with kana
// or kanji is never well-formed UTF-8: its lead bytes 0x81 to 0x9F are UTF-8
// continuation bytes.
bool isUtf8Text(QByteArrayView bytes)
{
    // A byte order mark alone is enough, whatever follows it.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return true;
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.data());
    const qsizetype n = bytes.size();
    bool beyondAscii = false;
    for (qsizetype i = 0; i < n; ++i) {
        const unsigned char c = p[i];
        if (c < 0x80)
            continue;
        // A byte from 0x80 to 0xBF, or from 0xF8 up, cannot start a sequence, so it fails at once.
        int trail = 0;
        char32_t code = 0, least = 0;
        if ((c & 0xE0) == 0xC0) {
            trail = 1, code = c & 0x1F, least = 0x80;
        } else if ((c & 0xF0) == 0xE0) {
            trail = 2, code = c & 0x0F, least = 0x800;
        } else if ((c & 0xF8) == 0xF0) {
            trail = 3, code = c & 0x07, least = 0x10000;
        } else {
            return false;
        }
        // The sequence would run past the end of the data.
        if (i + trail >= n)
            return false;
        for (int k = 1; k <= trail; ++k) {
            if ((p[i + k] & 0xC0) != 0x80)
                return false;
            code = (code << 6) | (p[i + k] & 0x3F);
        }
        // This rejects overlong forms (C0 80 decodes to 0, below 0x80), values beyond Unicode and
        // surrogate halves.
        if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            return false;
        i += trail;
        beyondAscii = true;
    }
    // Pure ASCII gives false, so it falls through to CP932 decoding.
    return beyondAscii;
}

} // namespace

bool F_ExistFile(const QString &path)
{
    QFileInfo info(path);
    // An empty path is refused before the file system is asked, and folders do not count as files.
    return !path.isEmpty() && info.exists() && !info.isDir();
}

bool F_ExistFolder(const QString &path)
{
    return !path.isEmpty() && QFileInfo(path).isDir();
}

bool isReadOnlyFile(const QString &path)
{
    QFileInfo info(path);
    // A missing file is not read-only, so a write may create it.
    return info.exists() && !info.isDir() && !(info.permissions() & QFileDevice::WriteOwner);
}

QString F_GetTextB(const QString &path, bool allowLarge, QString &error)
{
    error.clear();
    if (!F_ExistFile(path)) {
        error = path + QStringLiteral("が見つかりません");
        return {};
    }
    QFile file(path);
    // The size is checked before opening, so an oversized file is never read. For example, 65,537
    // bytes is refused and 65,536 is accepted.
    if (!allowLarge && file.size() >= kLargeFileBytes) {
        error = QStringLiteral("ファイルサイズが大きすぎます\r\n");
        return {};
    }
    if (!file.open(QIODevice::ReadOnly)) {
        error = ioError(file);
        return {};
    }
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        error = ioError(file);
        return {};
    }
    if (isUtf8Text(bytes)) {
        error = path + QStringLiteral("はUTF-8のテキストです。Shift_JIS(CP932)で保存し直して下さい。");
        return {};
    }
    qsizetype bad = -1;
    QString text = cp932::decode(bytes, &bad);
    if (bad >= 0) {
        int line = int(bytes.left(bad).count('\n')) + 1;
        error =
            QStringLiteral("Shift_JIS(CP932)のテキストとして読めないバイトがあります。\r\n%1行目 (先頭から%2バイト目)")
                .arg(line)
                .arg(bad + 1);
        return {};
    }
    return text;
}

QString writeFileAtomically(const QString &path, const QByteArray &bytes, FileAccess access)
{
    constexpr QFileDevice::Permissions ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return ioError(file);
    // The temporary file gets the mode before it holds anything; an older
    // file that others could read is narrowed too.
    if (access == FileAccess::OwnerOnly)
        file.setPermissions(ownerOnly);
    // A short write discards the temporary file, so the existing file stays as it was.
    if (file.write(bytes) != bytes.size()) {
        QString error = ioError(file);
        file.cancelWriting();
        return error;
    }
    if (!file.commit())
        return ioError(file);
    if (access == FileAccess::OwnerOnly)
        QFile::setPermissions(path, ownerOnly);
    return {};
}

QString F_WriteText(const QString &path, const QString &text, bool append, bool lineEnd, FileAccess access)
{
    // The refusal comes before encoding, so nothing is opened.
    if (isReadOnlyFile(path))
        return QStringLiteral("読取専用ファイルです。");
    QByteArray bytes;
    cp932::EncodeFailure failure;
    // Encoding finishes before any file is opened, so unencodable text leaves the file untouched.
    if (!cp932::encode(text, bytes, &failure))
        return cp932::encodeFailureMessage(failure);
    if (lineEnd)
        bytes.append("\r\n");
    if (!append)
        return writeFileAtomically(path, bytes, access);

    QFile file(path);
    // The permissions given to open apply only when the append creates the file; an existing file
    // keeps its mode.
    const bool opened = access == FileAccess::OwnerOnly ? file.open(QIODevice::WriteOnly | QIODevice::Append,
                                                                    QFileDevice::ReadOwner | QFileDevice::WriteOwner)
                                                        : file.open(QIODevice::WriteOnly | QIODevice::Append);
    if (!opened)
        return ioError(file);
    // The earlier length lets a failed append be cut back to exactly what was there.
    const qint64 before = file.size();
    if (file.write(bytes) != bytes.size() || !file.flush()) {
        QString error = ioError(file);
        file.resize(before);
        return error;
    }
    file.close();
    return {};
}

} // namespace veld
