#pragma once
// What the login screen decides: the thirty connection profiles kept in the
// settings file, their editing, and connecting. The screen copies values
// between its widgets and this object and calls one function per action.

#include "startup/AppState.h"

#include <QStringList>

namespace veld
{

struct ConnectionProfile {
    QString name;
    QString user;
    QString host;
    QString pass; // the Pass key as stored: "", a credential marker, or the old encoded form
};

// The fields of the screen, the password in the clear.
struct LoginFields {
    QString name;
    QString user;
    QString password;
    QString host;
};

enum class LoginField { None, Name, User, Password, Host };

class LoginModel
{
public:
    static constexpr int kProfileCount = 30;
    static inline const QString kEmptyEntry = QStringLiteral("────────────");

    explicit LoginModel(AppState &state);

    // The thirty list texts, "────────────" for empty slots.
    QStringList listEntries() const;
    ConnectionProfile storedProfile(int index) const;
    // The entry's fields with its saved password read back.
    LoginFields fieldsOf(int index) const;
    // "接続01" to "接続30".
    static QString frameCaption(int index);

    bool savePassword() const;
    void setSavePassword(bool on);

    // Each returns the field to focus when refused, None otherwise.
    LoginField save(int index, const LoginFields &fields, bool savePassword);
    // Asks first; true when the entry was deleted.
    bool remove(int index);
    void copy(int index);
    // True when the entry was overwritten.
    bool paste(int index);
    // The position now selected (unchanged at either end).
    int moveUp(int index);
    int moveDown(int index);

    // Opens the database; on success the connection globals are set and the
    // database is the session's. Returns the field to focus on refusal, or
    // None; `connected` tells success.
    LoginField connect(const LoginFields &fields, bool &connected);

    void showClientVersion(const QString &host);
    void openHelpFile(const QString &fileName);

private:
    QString section(int index) const;
    void writeProfile(int index, const ConnectionProfile &profile);
    void forgetSecret(const QString &pass);
    ConnectionProfile m_clipboard;
    QString m_clipboardSecret;
    AppState &m_state;
};

// Opens a file of the program folder (the help texts) in the desktop's default
// application; a missing file gives the warning "ファイルが見つかりません。".
void OpenProgramFile(AppState &state, const QString &fileName);

// Creates ProgramFolder + the connection's folder name; sets HistoryFilePath
// to "History.dat" in it, or, when the folder cannot be made, to the folder
// name + ".dat" beside the program. True when the folder exists.
bool EnsureConnectionFolder(AppState &state);

} // namespace veld
