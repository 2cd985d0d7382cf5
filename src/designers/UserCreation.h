#pragma once
// The statements of the user creation screen: CREATE USER with its options,
// one per line, and GRANT CONNECT. The password goes in double quotes, so
// blanks and symbols are part of it and cannot add clauses.

#include "util/Prompts.h"

#include <QString>

#include <optional>

namespace veld
{

struct UserCreationInput {
    QString userName;
    QString password;
    QString passwordAgain; // typed a second time, unseen like the first, so a typo cannot go through
    bool useDefaultTablespace = false;
    QString defaultTablespace;
    bool useTemporaryTablespace = false;
    QString temporaryTablespace;
    bool useQuota = false;
    QString quota; // the typed clauses, line breaks kept
    bool passwordExpire = false;
    QString profile = QStringLiteral("DEFAULT");
    bool grantConnect = true;
};

enum class UserField { UserName, Password, DefaultTablespace, TemporaryTablespace, Quota, Profile, PasswordAgain };

// Blanks removed from both ends of every text; line breaks stay.
UserCreationInput TrimUserCreationInput(const UserCreationInput &input);

// Checks the trimmed input in the screen's order; at the first refusal shows
// its warning and returns the field to put the focus in. A refused name is
// named by its field ("ユーザ名に使用できない文字が含まれています！").
std::optional<UserField> CheckUserCreation(Prompts &prompts, const UserCreationInput &input);

// The CREATE USER statement, each line ending with CR LF.
QString BuildCreateUserStatement(const UserCreationInput &input);
// "GRANT CONNECT TO " + the user name + CR LF.
QString BuildGrantConnectStatement(const UserCreationInput &input);

} // namespace veld
