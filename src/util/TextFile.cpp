#include "util/TextFile.h"

#include "util/Cp932.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace veld
{
namespace
{

QString ioError(const QFileDevice &file)
{
    return file.errorString() + QStringLiteral("\r\n") + QString::number(int(file.error()));
}

} // namespace

bool F_ExistFile(const QString &path)
{
    QFileInfo info(path);
    return !path.isEmpty() && info.exists() && !info.isDir();
}

bool F_ExistFolder(const QString &path)
{
    return !path.isEmpty() && QFileInfo(path).isDir();
}

bool isReadOnlyFile(const QString &path)
{
    QFileInfo info(path);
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

QString writeFileAtomically(const QString &path, const QByteArray &bytes)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return ioError(file);
    if (file.write(bytes) != bytes.size()) {
        QString error = ioError(file);
        file.cancelWriting();
        return error;
    }
    if (!file.commit())
        return ioError(file);
    return {};
}

QString F_WriteText(const QString &path, const QString &text, bool append, bool lineEnd)
{
    if (isReadOnlyFile(path))
        return QStringLiteral("読取専用ファイルです。");
    QByteArray bytes;
    cp932::EncodeFailure failure;
    if (!cp932::encode(text, bytes, &failure))
        return cp932::encodeFailureMessage(failure);
    if (lineEnd)
        bytes.append("\r\n");
    if (!append)
        return writeFileAtomically(path, bytes);

    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        return ioError(file);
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
