#pragma once
// Oracle number format models (TO_CHAR / TO_NUMBER) over exact decimal text.
// Errors come back as Oracle's full text ("ORA-01722: invalid number").

#include <QString>

namespace veld::engine
{

// TO_CHAR(number, format): `decimalText` is a plain decimal ("-1234.5").
// Elements: 9 0 , . G D $ L (the yen sign) S MI PR FM X EEEE B. A value that
// does not fit gives the format's width plus one of "#", as Oracle does.
bool formatOracleNumber(const QString &decimalText, const QString &format, QString *out, QString *error);

// TO_NUMBER(text, format): the plain decimal text of the number.
bool parseOracleNumber(const QString &text, const QString &format, QString *out, QString *error);

// TO_CHAR(number) without a format: plain decimal as Oracle shows it, without
// a leading zero before the point (".5", "-.25").
QString oracleNumberText(const QString &decimalText);

} // namespace veld::engine
