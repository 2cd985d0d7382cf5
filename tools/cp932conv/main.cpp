// Converts a UTF-8 text file to the CP932 text with CR LF line ends that the
// program ships; fails on a character CP932 cannot hold.

#include "util/Cp932.h"

#include <QFile>

#include <cstdio>

int main(int argc, char **argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: cp932conv INPUT.utf8 OUTPUT\n");
        return 2;
    }
    QFile in(QString::fromLocal8Bit(argv[1]));
    if (!in.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cp932conv: cannot read %s\n", argv[1]);
        return 1;
    }
    QString text = QString::fromUtf8(in.readAll());
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
    QByteArray bytes;
    veld::cp932::EncodeFailure failure;
    if (!veld::cp932::encode(text, bytes, &failure)) {
        std::fprintf(stderr, "cp932conv: %s: %s\n", argv[1],
                     veld::cp932::encodeFailureMessage(failure).toUtf8().constData());
        return 1;
    }
    QFile out(QString::fromLocal8Bit(argv[2]));
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size()) {
        std::fprintf(stderr, "cp932conv: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
