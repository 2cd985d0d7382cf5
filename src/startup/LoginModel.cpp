/*
 * Keeps the login screen's thirty connection profiles in the settings file and opens connections
 * from them. Readers take an IniSnapshot of the file, or build one, and read the DataBase_<n>
 * section of a slot. Every change builds the four key values of a profile with profileEntries and
 * passes them to writeEntries, which writes them in one WriteIniValues call and warns when the
 * file refuses. Saved passwords live in the credential store, and the Pass key holds only a marker
 * naming the entry. save, remove and paste write the file first and forget the old secret only
 * afterwards; when the write fails they forget the new secret instead. connect replaces the
 * session and database held in AppState only after both have been made without error.
 */
#include "startup/LoginModel.h"

#include "startup/Passwords.h"
#include "startup/SettingsFile.h"
#include "startup/SqlTraceLog.h"
#include "util/Cp932.h"
#include "util/Paths.h"
#include "util/Prompts.h"
#include "util/TextFile.h"

#include <QDir>
#include <QFileInfo>

namespace veld
{
namespace
{

// Option is the section that holds the SavePass flag; the other four are the keys inside each
// profile section.
const QString kOption = QStringLiteral("Option");
const QString kName = QStringLiteral("Name");
const QString kUser = QStringLiteral("User");
const QString kHost = QStringLiteral("Host");
const QString kPass = QStringLiteral("Pass");

} // namespace

LoginModel::LoginModel(AppState &state) : m_state(state) {}

QString LoginModel::section(int index) const
{
    // Slot 0 maps to DataBase_0 and slot 29 to DataBase_29; no range check is made here.
    return QStringLiteral("DataBase_") + QString::number(index);
}

QStringList LoginModel::listEntries() const
{
    return listEntries(IniSnapshot(m_state.startup.SettingsFilePath));
}

QStringList LoginModel::listEntries(const IniSnapshot &settings) const
{
    QStringList entries;
    for (int i = 0; i < kProfileCount; ++i) {
        // A missing Name key defaults to the placeholder, and a present but empty one is turned
        // into it too, so a cleared slot lists as empty.
        QString name = settings.value(section(i), kName, kEmptyEntry);
        entries << (name.isEmpty() ? kEmptyEntry : name);
    }
    return entries;
}

ConnectionProfile LoginModel::storedProfile(int index) const
{
    return storedProfile(index, IniSnapshot(m_state.startup.SettingsFilePath));
}

ConnectionProfile LoginModel::storedProfile(int index, const IniSnapshot &settings) const
{
    const QString s = section(index);
    // Missing keys give empty strings, so an unused slot yields a profile whose four fields are
    // all empty.
    return {settings.value(s, kName, {}), settings.value(s, kUser, {}), settings.value(s, kHost, {}),
            settings.value(s, kPass, {})};
}

LoginFields LoginModel::fieldsOf(int index) const
{
    return fieldsOf(index, IniSnapshot(m_state.startup.SettingsFilePath));
}

LoginFields LoginModel::fieldsOf(int index, const IniSnapshot &settings) const
{
    ConnectionProfile p = storedProfile(index, settings);
    QString password;
    // A Pass value that names a credential key is looked up in the store; a missing store or a
    // failed read leaves the password empty, and the error text is dropped. Any other value, the
    // empty one included, goes to DecodePassword.
    if (QString key = credentialKeyOf(p.pass); !key.isEmpty()) {
        QString error;
        if (m_state.services.credentials)
            password = m_state.services.credentials->read(key, error).value_or(QString());
    } else {
        password = DecodePassword(p.pass);
    }
    return {p.name, p.user, password, p.host};
}

QString LoginModel::frameCaption(int index)
{
    // The number is index + 1, padded with zeros to two digits: index 0 gives 接続01 and index 9
    // gives 接続10.
    return QStringLiteral("接続") + QStringLiteral("%1").arg(index + 1, 2, 10, QLatin1Char('0'));
}

bool LoginModel::savePassword() const
{
    return savePassword(IniSnapshot(m_state.startup.SettingsFilePath));
}

bool LoginModel::savePassword(const IniSnapshot &settings) const
{
    // Only the exact text TRUE counts as on; a missing key defaults to FALSE, and any other
    // spelling reads as off.
    return settings.value(kOption, QStringLiteral("SavePass"), QStringLiteral("FALSE")) == QLatin1String("TRUE");
}

bool LoginModel::setSavePassword(bool on)
{
    return writeEntries({{kOption, QStringLiteral("SavePass"), on ? QStringLiteral("TRUE") : QStringLiteral("FALSE")}},
                        QStringLiteral("「パスワードも保存する」の設定を保存"));
}

std::vector<IniEntry> LoginModel::profileEntries(int index, const ConnectionProfile &p) const
{
    const QString s = section(index);
    // An all-empty profile gives four empty values, which is how remove clears a slot.
    return {{s, kName, p.name}, {s, kUser, p.user}, {s, kHost, p.host}, {s, kPass, p.pass}};
}

bool LoginModel::writeEntries(const std::vector<IniEntry> &entries, const QString &what)
{
    // WriteIniValues reports failure as a non-empty reason. The warning joins the action text, the
    // file path and that reason on separate lines.
    const QString error = WriteIniValues(m_state.startup.SettingsFilePath, entries);
    if (error.isEmpty())
        return true;
    m_state.services.prompts->warning(what + QStringLiteral("できませんでした。\n") + m_state.startup.SettingsFilePath +
                                      u'\n' + error);
    return false;
}

bool WriteFirstStartProfile(AppState &state)
{
    // Any existing file, even one with no profiles, counts as success and is left untouched.
    if (QFileInfo::exists(state.startup.SettingsFilePath))
        return true;
    LoginModel model(state);
    // Saving goes through save, so its checks and its single write apply. With savePassword false
    // no credential is written, and the empty password is never used.
    return model.save(0,
                      {QStringLiteral("サンプル (embedded)"), QStringLiteral("SCOTT"), {}, QStringLiteral("embedded")},
                      false) == LoginField::None;
}

void LoginModel::forgetSecret(const QString &pass)
{
    // Only a Pass value that names a credential key removes anything; an empty or encoded value
    // does nothing, and a failed removal is ignored.
    QString key = credentialKeyOf(pass);
    QString error;
    if (!key.isEmpty() && m_state.services.credentials)
        m_state.services.credentials->remove(key, error);
}

LoginField LoginModel::save(int index, const LoginFields &fields, bool savePassword)
{
    Prompts &prompts = *m_state.services.prompts;
    // Name and user are checked after trimming, so entries of only spaces are refused, but the
    // values are saved as typed.
    if (fields.name.trimmed().isEmpty()) {
        prompts.warning(QStringLiteral("接続名が未入力です！"));
        return LoginField::Name;
    }
    if (fields.user.trimmed().isEmpty()) {
        prompts.warning(QStringLiteral("ユーザー名が未入力です！"));
        return LoginField::User;
    }
    // The settings file is CP932: a character it cannot hold is named before
    // anything is written, rather than lost or turned into "?".
    const struct {
        LoginField field;
        QString label;
        const QString &text;
    } stored[] = {{LoginField::Name, QStringLiteral("接続名"), fields.name},
                  {LoginField::User, QStringLiteral("ユーザー名"), fields.user},
                  {LoginField::Host, QStringLiteral("ホスト文字列"), fields.host}};
    for (const auto &[field, label, text] : stored) {
        QByteArray encoded;
        cp932::EncodeFailure failure;
        // failure.character is a code point, shown both as the character and through
        // describeCharacter. The first field that fails is returned as the one to focus.
        if (!cp932::encode(text, encoded, &failure)) {
            prompts.warning(label + QStringLiteral("に、Shift_JIS(CP932)で表せない文字「%1」(%2)が含まれています。\n"
                                                   "接続情報は保存されませんでした。")
                                        .arg(QString::fromUcs4(&failure.character, 1),
                                             cp932::describeCharacter(failure.character)));
            return field;
        }
    }
    // The old profile is read before the write so that its secret can be forgotten once the new
    // profile has replaced it.
    const ConnectionProfile old = storedProfile(index);
    ConnectionProfile p{fields.name, fields.user, fields.host, QString()};
    // Without savePassword, or with an empty password, Pass stays empty, and the old secret is
    // still forgotten below.
    if (savePassword && !fields.password.isEmpty()) {
        // A new entry of its own: the old one stays valid until the profile
        // naming the new one is written.
        const QString key = newCredentialKey();
        QString error;
        if (!m_state.services.credentials || !m_state.services.credentials->write(key, fields.password, error)) {
            prompts.warning(QStringLiteral("パスワードを保存できません。資格情報ストアが使えません。\n") + error +
                            QStringLiteral("\n\nパスワードを保存せずに接続情報を保存する場合は、"
                                           "「パスワードも保存する」のチェックを外して下さい。"));
            return LoginField::Password;
        }
        // From here on Pass holds the new marker, so a refused write below forgets this new secret
        // through forgetSecret(p.pass).
        p.pass = credentialMarker(key);
    }
    if (!writeEntries(profileEntries(index, p), QStringLiteral("接続情報を保存"))) {
        // This undoes the credential just written; when Pass is empty it does nothing.
        forgetSecret(p.pass);
        return LoginField::Form;
    }
    // The old secret is dropped only after the file names the new one. An interruption between the
    // two steps leaves an unused entry, never a profile naming a removed one.
    forgetSecret(old.pass);
    return LoginField::None;
}

bool LoginModel::remove(int index)
{
    // A declined question returns false without touching the file.
    if (!m_state.services.prompts->destructiveQuestion(QStringLiteral("削除しても良いですか？")))
        return false;
    const ConnectionProfile old = storedProfile(index);
    if (!writeEntries(profileEntries(index, {}), QStringLiteral("接続情報を削除")))
        return false;
    // The secret is forgotten only after the slot is blanked, so a refused write keeps the
    // profile's password usable.
    forgetSecret(old.pass);
    return true;
}

void LoginModel::copy(int index)
{
    // The copy keeps the stored Pass text and, for a marker, the secret read now, so paste can
    // still give the copy a password after the source is changed or removed. A failed read leaves
    // the secret empty.
    m_clipboard = storedProfile(index);
    m_clipboardSecret.clear();
    if (QString key = credentialKeyOf(m_clipboard.pass); !key.isEmpty() && m_state.services.credentials) {
        QString error;
        m_clipboardSecret = m_state.services.credentials->read(key, error).value_or(QString());
    }
}

bool LoginModel::paste(int index)
{
    Prompts &prompts = *m_state.services.prompts;
    // An empty user stands for an empty clipboard: either nothing has been copied yet, or an empty
    // slot was copied.
    if (m_clipboard.user.isEmpty()) {
        prompts.warning(QStringLiteral("コピー内容が空です！"));
        return false;
    }
    // An out-of-range slot is refused without a message.
    if (index < 0 || index >= kProfileCount)
        return false;
    // Pasting overwrites a saved profile: Enter and Esc answer Cancel.
    if (prompts.message(PromptIcon::Question, QStringLiteral("元の内容が上書きされますが良いですか？"),
                        PromptButtons::OkCancel, {}, PromptAnswer::Cancel) != PromptAnswer::Ok)
        return false;
    ConnectionProfile p = m_clipboard;
    const ConnectionProfile old = storedProfile(index);
    // Only a credential marker needs a new secret; an encoded or empty Pass value is pasted as
    // text.
    if (!credentialKeyOf(p.pass).isEmpty()) {
        // The copy gets a secret of its own, so that deleting either profile
        // leaves the other's password in place.
        const QString key = newCredentialKey();
        QString error;
        // When the copy found no secret, the store is missing or the write fails, the profile is
        // pasted without a password and a warning says so. In the first two cases the error text
        // is empty.
        if (!m_clipboardSecret.isEmpty() && m_state.services.credentials &&
            m_state.services.credentials->write(key, m_clipboardSecret, error)) {
            p.pass = credentialMarker(key);
        } else {
            p.pass.clear();
            prompts.warning(QStringLiteral("パスワードは貼り付けられませんでした。資格情報ストアが使えません。\n") +
                            error);
        }
    }
    // On refusal the new secret is forgotten, and the target slot keeps its old contents and its
    // secret.
    if (!writeEntries(profileEntries(index, p), QStringLiteral("接続情報を貼り付け"))) {
        forgetSecret(p.pass);
        return false;
    }
    // The target slot's earlier secret is forgotten only when its Pass text changed.
    if (old.pass != p.pass)
        forgetSecret(old.pass);
    return true;
}

int LoginModel::move(int from, int to)
{
    // One snapshot serves both reads, so the swap works from a single reading of the file.
    const IniSnapshot settings(m_state.startup.SettingsFilePath);
    // Each slot receives the other's stored profile. For from 3 and to 2, DataBase_3 and
    // DataBase_2 exchange all four keys. Markers travel with their profiles, so no credential is
    // touched.
    std::vector<IniEntry> entries = profileEntries(from, storedProfile(to, settings));
    for (IniEntry &e : profileEntries(to, storedProfile(from, settings)))
        entries.push_back(std::move(e));
    // Both sections in one write: never two profiles with one name.
    return writeEntries(entries, QStringLiteral("接続情報を移動")) ? to : from;
}

int LoginModel::moveUp(int index)
{
    // Slot 0 cannot move up, and an out-of-range index is returned unchanged.
    if (index <= 0 || index >= kProfileCount)
        return index;
    return move(index, index - 1);
}

int LoginModel::moveDown(int index)
{
    // The last slot, 29, cannot move down.
    if (index < 0 || index >= kProfileCount - 1)
        return index;
    return move(index, index + 1);
}

LoginField LoginModel::connect(const LoginFields &fields, bool &connected)
{
    connected = false;
    Prompts &prompts = *m_state.services.prompts;
    // Only the user is required. It is checked untrimmed, and an empty password is passed on as
    // given.
    if (fields.user.isEmpty()) {
        prompts.warning(QStringLiteral("ユーザー名が空です！"));
        return LoginField::User;
    }
    // A missing factory is treated like a factory that returns no session.
    std::unique_ptr<Session> session =
        m_state.services.sessions ? m_state.services.sessions->CreateSession(fields.host) : nullptr;
    if (!session) {
        prompts.warning(QStringLiteral("OraSessionオブジェクトの作成に失敗！\n"
                                       "oo4o(Oracle Objects for OLE)が正しくインストールされていない可能性があります"));
        return LoginField::None;
    }
    // A session whose client library failed to load carries the reason here from its creation. The
    // reason is shown and cleared, and the session is dropped on return.
    if (session->LastServerErr() != 0) {
        prompts.warning(QString::number(session->LastServerErr()) + u'\n' + session->LastServerErrText());
        session->LastServerErrReset();
        return LoginField::None;
    }
    std::unique_ptr<Database> database;
    try {
        // The logon string is user/password. DbOpenDatabase signals failure by throwing DbError,
        // whose number and text are shown.
        database = session->DbOpenDatabase(fields.host, fields.user + u'/' + fields.password, 0);
    } catch (const DbError &e) {
        prompts.warning(QString::number(e.number()) + u'\n' + e.text());
        session->LastServerErrReset();
        return LoginField::None;
    }
    // A driver that returns null without throwing is refused the same way.
    if (!database) {
        prompts.warning(QStringLiteral("OraDataBaseオブジェクトの作成に失敗！"));
        return LoginField::None;
    }
    // An error the session recorded without throwing also refuses the logon.
    if (session->LastServerErr() != 0) {
        prompts.warning(QString::number(session->LastServerErr()) + u'\n' + session->LastServerErrText());
        session->LastServerErrReset();
        return LoginField::None;
    }
    // The earlier connection is released and replaced only now; every refusal above leaves it in
    // place.
    m_state.db.releaseAll();
    m_state.db.session = std::move(session);
    m_state.db.database = std::move(database);
    // LoginUser is trimmed and upper-cased (scott becomes SCOTT), while the label keeps the typed
    // forms, as in scott@embedded.
    m_state.connection.LoginUser = fields.user.trimmed().toUpper();
    m_state.connection.ConnectionLabel = fields.user + u'@' + fields.host;
    // The result is ignored because HistoryFilePath is set either way.
    EnsureConnectionFolder(m_state);
    connected = true;
    // A logon warning (ORA-28002: the password will expire) once connected.
    if (const int warning = m_state.db.database->LastServerWarning(); warning != 0)
        prompts.warning(QString::number(warning) + u'\n' + m_state.db.database->LastServerWarningText());
    return LoginField::None;
}

bool EnsureConnectionFolder(AppState &state)
{
    // ProgramFolder and the name are joined by plain concatenation, with no separator added.
    const QString name = ConnectionFolderName(state.connection.ConnectionLabel);
    const QString folder = state.startup.ProgramFolder + name;
    // The folder is used only when mkpath succeeds and F_ExistFolder then finds it.
    if (QDir().mkpath(folder) && F_ExistFolder(folder)) {
        state.connection.HistoryFilePath = paths::join(folder, QStringLiteral("History.dat"));
        return true;
    }
    // Fallback: a folder path X gives the file path X.dat.
    state.connection.HistoryFilePath = folder + QStringLiteral(".dat");
    return false;
}

void LoginModel::showClientVersion(const QString &host)
{
    Prompts &prompts = *m_state.services.prompts;
    // A session is made only to ask for the version; no logon happens, and the session is dropped
    // on return.
    std::unique_ptr<Session> session =
        m_state.services.sessions ? m_state.services.sessions->CreateSession(host) : nullptr;
    if (!session || session->LastServerErr() != 0) {
        // The client's own reason (which library is missing, where it was
        // looked for) follows the standard message.
        const QString reason = session ? session->LastServerErrText() : QString();
        if (session)
            session->LastServerErrReset();
        prompts.warning(QStringLiteral("oo4o(Oracle Objects for OLE)が正しくインストールされていない可能性があります") +
                        (reason.isEmpty() ? QString() : QStringLiteral("\n\n") + reason));
        return;
    }
    prompts.information(QStringLiteral("お使いのマシンにインストールされている oo4o のバージョンは ") +
                        session->OipVersionNumber() + QStringLiteral(" です。"));
}

void LoginModel::openHelpFile(const QString &fileName)
{
    OpenProgramFile(m_state, fileName);
}

void OpenProgramFile(AppState &state, const QString &fileName)
{
    // The path is plain concatenation with ProgramFolder, as in EnsureConnectionFolder.
    const QString path = state.startup.ProgramFolder + fileName;
    if (!F_ExistFile(path)) {
        state.services.prompts->warning(QStringLiteral("ファイルが見つかりません。"));
        return;
    }
    // The file is there but the desktop has no application for it (no
    // desktop environment installed): say so rather than "not found".
    if (!state.services.launcher || !state.services.launcher->openFile(path))
        state.services.prompts->warning(
            QStringLiteral("ファイルを開くアプリケーションが見つかりません。\nテキストエディタで開いて下さい。\n") +
            path);
}

} // namespace veld
