#pragma once
// What the login screen decides: the thirty connection profiles kept in the
// settings file, their editing, and connecting. The screen copies values
// between its widgets and this object and calls one function per action.

#include "startup/AppState.h"

#include <QStringList>

#include <vector>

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

// The field to focus after a refusal. `Form`: refused with no field at fault
// (the settings file refused the write); the screen keeps what was typed.
enum class LoginField { None, Name, User, Password, Host, Form };

class IniSnapshot;
struct IniEntry;

class LoginModel
{
public:
    static constexpr int kProfileCount = 30;
    static inline const QString kEmptyEntry = QStringLiteral("────────────");

    explicit LoginModel(AppState &state);

    // Each reader reads the settings file once, or takes it already read.
    // The thirty list texts, "────────────" for empty slots.
    QStringList listEntries() const;
    QStringList listEntries(const IniSnapshot &settings) const;
    ConnectionProfile storedProfile(int index) const;
    ConnectionProfile storedProfile(int index, const IniSnapshot &settings) const;
    // The entry's fields with its saved password read back.
    LoginFields fieldsOf(int index) const;
    LoginFields fieldsOf(int index, const IniSnapshot &settings) const;
    // "接続01" to "接続30".
    static QString frameCaption(int index);

    bool savePassword() const;
    bool savePassword(const IniSnapshot &settings) const;
    // False, after a warning, when the settings file refused the value.
    bool setSavePassword(bool on);

    // Every change below writes a profile whole or not at all: a value the
    // settings file cannot hold, or a file that refuses the write, is reported
    // and leaves every profile as it was.
    // Returns the field to focus when refused, None otherwise.
    LoginField save(int index, const LoginFields &fields, bool savePassword);
    // Asks first; true when the entry was deleted.
    bool remove(int index);
    void copy(int index);
    // True when the entry was overwritten.
    bool paste(int index);
    // The position now selected (unchanged at either end, or when refused).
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
    std::vector<IniEntry> profileEntries(int index, const ConnectionProfile &profile) const;
    // Writes all entries or none; on refusal warns "<what>できませんでした。" with the reason.
    bool writeEntries(const std::vector<IniEntry> &entries, const QString &what);
    int move(int from, int to);
    void forgetSecret(const QString &pass);
    ConnectionProfile m_clipboard;
    QString m_clipboardSecret;
    AppState &m_state;
};

// The first start: when the settings file does not exist yet, writes it with
// the sample database's connection in the first profile (接続名
// "サンプル (embedded)", user SCOTT, host "embedded", no password saved), the
// other profiles blank. An existing settings file is left as it is. False only
// when the file was missing and could not be written (reported).
bool WriteFirstStartProfile(AppState &state);

// Opens a file of the program folder (the help texts) in the desktop's default
// application; a missing file gives the warning "ファイルが見つかりません。", a
// desktop without an application for it a warning naming the file.
void OpenProgramFile(AppState &state, const QString &fileName);

// Creates ProgramFolder + the connection's folder name; sets HistoryFilePath
// to "History.dat" in it, or, when the folder cannot be made, to the folder
// name + ".dat" beside the program. True when the folder exists.
bool EnsureConnectionFolder(AppState &state);

} // namespace veld
