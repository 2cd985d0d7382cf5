/*
 * Turns the user creation screen's fields into CREATE USER and GRANT CONNECT text. The input is
 * trimmed with TrimUserCreationInput and then checked by CheckUserCreation before the statements
 * are built. The order matters because the builders insert the texts unchanged, except that the
 * user name is upper-cased. The checks stop at the first refusal, so each attempt shows one
 * warning and moves the focus to one field.
 */
#include "designers/UserCreation.h"

#include "designers/IdentifierCheck.h"

namespace veld
{
namespace
{

const QString kCrLf = QStringLiteral("\r\n");
// Seven blanks lead every line after the first, so "CREATE USER APP" is followed by lines such as
// "       PROFILE DEFAULT".
const QString kIndent(7, u' ');

// Only U+0020 is removed, unlike QString::trimmed, so tabs and line breaks at the ends stay: "  a
// b \n " becomes "a b \n". For an all-blank text the two loops meet and the result is "".
QString trimBlanks(const QString &text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && text[start] == u' ')
        ++start;
    while (end > start && text[end - 1] == u' ')
        --end;
    return text.mid(start, end - start);
}

} // namespace

UserCreationInput TrimUserCreationInput(const UserCreationInput &input)
{
    UserCreationInput out = input;
    // The booleans are copied as they are; only these seven texts are trimmed.
    for (QString *text : {&out.userName, &out.password, &out.passwordAgain, &out.defaultTablespace,
                          &out.temporaryTablespace, &out.quota, &out.profile})
        *text = trimBlanks(*text);
    return out;
}

std::optional<UserField> CheckUserCreation(Prompts &prompts, const UserCreationInput &in)
{
    // Shows the warning and returns the field, so each check below can return at once.
    auto refuse = [&](const QString &message, UserField field) {
        prompts.warning(message);
        return std::optional<UserField>(field);
    };
    // The character check of IdentifierKind names, worded for the field the name came from.
    auto name = [&](const QString &text, const QString &word, UserField field) -> std::optional<UserField> {
        // A negative index means every character passed; index 0 picks the first-character
        // message, and any later index picks the general one.
        const int at = FirstRefusedCharacter(text);
        if (at < 0)
            return std::nullopt;
        return refuse(word + (at == 0 ? QStringLiteral("の１文字目に数字または一部の記号は使えません！")
                                      : QStringLiteral("に使用できない文字が含まれています！")),
                      field);
    };
    if (in.userName.isEmpty())
        return refuse(QStringLiteral("ユーザ名を入力して下さい！"), UserField::UserName);
    if (auto f = name(in.userName, QStringLiteral("ユーザ名"), UserField::UserName))
        return f;
    if (in.password.isEmpty())
        return refuse(QStringLiteral("パスワードを入力して下さい！"), UserField::Password);
    // CR and LF are refused along with the double quote, since the password sits between double
    // quotes on one line of the statement.
    if (in.password.contains(u'"') || in.password.contains(u'\r') || in.password.contains(u'\n'))
        return refuse(QStringLiteral("パスワードに「\"」は使用できません！"), UserField::Password);
    if (in.passwordAgain != in.password)
        return refuse(QStringLiteral("パスワードが確認用のパスワードと一致しません！"), UserField::PasswordAgain);
    if (in.useDefaultTablespace) {
        if (in.defaultTablespace.isEmpty())
            return refuse(QStringLiteral("デフォルト表領域名を入力して下さい！"), UserField::DefaultTablespace);
        if (auto f = name(in.defaultTablespace, QStringLiteral("デフォルト表領域名"), UserField::DefaultTablespace))
            return f;
    }
    if (in.useTemporaryTablespace) {
        if (in.temporaryTablespace.isEmpty())
            return refuse(QStringLiteral("一時表領域名を入力して下さい！"), UserField::TemporaryTablespace);
        if (auto f = name(in.temporaryTablespace, QStringLiteral("一時表領域名"), UserField::TemporaryTablespace))
            return f;
    }
    // The quota is only tested for emptiness; it holds typed clauses, not a name.
    if (in.useQuota && in.quota.isEmpty())
        return refuse(QStringLiteral("領域の割当を入力して下さい！"), UserField::Quota);
    // The profile is required whatever the tick boxes say.
    if (in.profile.isEmpty())
        return refuse(QStringLiteral("プロファイルを入力して下さい！"), UserField::Profile);
    if (auto f = name(in.profile, QStringLiteral("プロファイル名"), UserField::Profile))
        return f;
    return std::nullopt;
}

QString BuildCreateUserStatement(const UserCreationInput &in)
{
    // Tablespaces, quota and profile go in as typed, and every line, the last one too, ends with
    // CR LF.
    QString sql = QStringLiteral("CREATE USER ") + in.userName.toUpper() + kCrLf;
    sql += kIndent + QStringLiteral("IDENTIFIED BY \"") + in.password + u'"' + kCrLf;
    if (in.useDefaultTablespace)
        sql += kIndent + QStringLiteral("DEFAULT TABLESPACE ") + in.defaultTablespace + kCrLf;
    if (in.useTemporaryTablespace)
        sql += kIndent + QStringLiteral("TEMPORARY TABLESPACE ") + in.temporaryTablespace + kCrLf;
    // The quota text goes in whole, with its own line breaks, after a single indent.
    if (in.useQuota)
        sql += kIndent + in.quota + kCrLf;
    if (in.passwordExpire)
        sql += kIndent + QStringLiteral("PASSWORD EXPIRE") + kCrLf;
    sql += kIndent + QStringLiteral("PROFILE ") + in.profile + kCrLf;
    return sql;
}

QString BuildGrantConnectStatement(const UserCreationInput &in)
{
    return QStringLiteral("GRANT CONNECT TO ") + in.userName.toUpper() + kCrLf;
}

} // namespace veld
