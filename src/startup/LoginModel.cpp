#include "startup/LoginModel.h"

#include "startup/Passwords.h"
#include "startup/SettingsFile.h"
#include "startup/SqlTraceLog.h"
#include "util/Paths.h"
#include "util/Prompts.h"
#include "util/TextFile.h"

#include <QDir>

namespace veld
{
namespace
{

const QString kOption = QStringLiteral("Option");
const QString kName = QStringLiteral("Name");
const QString kUser = QStringLiteral("User");
const QString kHost = QStringLiteral("Host");
const QString kPass = QStringLiteral("Pass");

} // namespace

LoginModel::LoginModel(AppState &state) : m_state(state) {}

QString LoginModel::section(int index) const
{
    return QStringLiteral("DataBase_") + QString::number(index);
}

QStringList LoginModel::listEntries() const
{
    QStringList entries;
    for (int i = 0; i < kProfileCount; ++i) {
        QString name = ReadIniValue(section(i), kName, kEmptyEntry, m_state.startup.SettingsFilePath);
        entries << (name.isEmpty() ? kEmptyEntry : name);
    }
    return entries;
}

ConnectionProfile LoginModel::storedProfile(int index) const
{
    const QString &file = m_state.startup.SettingsFilePath;
    const QString s = section(index);
    return {ReadIniValue(s, kName, {}, file), ReadIniValue(s, kUser, {}, file), ReadIniValue(s, kHost, {}, file),
            ReadIniValue(s, kPass, {}, file)};
}

LoginFields LoginModel::fieldsOf(int index) const
{
    ConnectionProfile p = storedProfile(index);
    QString password;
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
    return QStringLiteral("接続") + QStringLiteral("%1").arg(index + 1, 2, 10, QLatin1Char('0'));
}

bool LoginModel::savePassword() const
{
    return ReadIniValue(kOption, QStringLiteral("SavePass"), QStringLiteral("FALSE"),
                        m_state.startup.SettingsFilePath) == QLatin1String("TRUE");
}

void LoginModel::setSavePassword(bool on)
{
    WriteIniValue(kOption, QStringLiteral("SavePass"), on ? QStringLiteral("TRUE") : QStringLiteral("FALSE"),
                  m_state.startup.SettingsFilePath);
}

void LoginModel::writeProfile(int index, const ConnectionProfile &p)
{
    const QString &file = m_state.startup.SettingsFilePath;
    const QString s = section(index);
    WriteIniValue(s, kName, p.name, file);
    WriteIniValue(s, kUser, p.user, file);
    WriteIniValue(s, kHost, p.host, file);
    WriteIniValue(s, kPass, p.pass, file);
}

void LoginModel::forgetSecret(const QString &pass)
{
    QString key = credentialKeyOf(pass);
    QString error;
    if (!key.isEmpty() && m_state.services.credentials)
        m_state.services.credentials->remove(key, error);
}

LoginField LoginModel::save(int index, const LoginFields &fields, bool savePassword)
{
    Prompts &prompts = *m_state.services.prompts;
    if (fields.name.trimmed().isEmpty()) {
        prompts.warning(QStringLiteral("接続名が未入力です！"));
        return LoginField::Name;
    }
    if (fields.user.trimmed().isEmpty()) {
        prompts.warning(QStringLiteral("ユーザー名が未入力です！"));
        return LoginField::User;
    }
    const ConnectionProfile old = storedProfile(index);
    ConnectionProfile p{fields.name, fields.user, fields.host, QString()};
    if (savePassword && !fields.password.isEmpty()) {
        QString key = credentialKeyOf(old.pass);
        if (key.isEmpty())
            key = newCredentialKey();
        QString error;
        if (!m_state.services.credentials || !m_state.services.credentials->write(key, fields.password, error)) {
            prompts.warning(QStringLiteral("パスワードを保存できません。資格情報ストアが使えません。\n") + error +
                            QStringLiteral("\n\nパスワードを保存せずに接続情報を保存する場合は、"
                                           "「パスワードも保存する」のチェックを外して下さい。"));
            return LoginField::Password;
        }
        p.pass = credentialMarker(key);
    } else {
        forgetSecret(old.pass);
    }
    writeProfile(index, p);
    return LoginField::None;
}

bool LoginModel::remove(int index)
{
    if (!m_state.services.prompts->question(QStringLiteral("削除しても良いですか？")))
        return false;
    forgetSecret(storedProfile(index).pass);
    writeProfile(index, {});
    return true;
}

void LoginModel::copy(int index)
{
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
    if (m_clipboard.user.isEmpty()) {
        prompts.warning(QStringLiteral("コピー内容が空です！"));
        return false;
    }
    if (index < 0 || index >= kProfileCount)
        return false;
    if (prompts.message(PromptIcon::Question, QStringLiteral("元の内容が上書きされますが良いですか？"),
                        PromptButtons::OkCancel) != PromptAnswer::Ok)
        return false;
    ConnectionProfile p = m_clipboard;
    const ConnectionProfile old = storedProfile(index);
    if (!credentialKeyOf(p.pass).isEmpty()) {
        // The copy gets a secret of its own, so that deleting either profile
        // leaves the other's password in place.
        const QString key = newCredentialKey();
        QString error;
        if (!m_clipboardSecret.isEmpty() && m_state.services.credentials &&
            m_state.services.credentials->write(key, m_clipboardSecret, error)) {
            p.pass = credentialMarker(key);
        } else {
            p.pass.clear();
            prompts.warning(QStringLiteral("パスワードは貼り付けられませんでした。資格情報ストアが使えません。\n") +
                            error);
        }
    }
    if (old.pass != p.pass)
        forgetSecret(old.pass);
    writeProfile(index, p);
    return true;
}

int LoginModel::moveUp(int index)
{
    if (index <= 0 || index >= kProfileCount)
        return index;
    ConnectionProfile a = storedProfile(index), b = storedProfile(index - 1);
    writeProfile(index, b);
    writeProfile(index - 1, a);
    return index - 1;
}

int LoginModel::moveDown(int index)
{
    if (index < 0 || index >= kProfileCount - 1)
        return index;
    ConnectionProfile a = storedProfile(index), b = storedProfile(index + 1);
    writeProfile(index, b);
    writeProfile(index + 1, a);
    return index + 1;
}

LoginField LoginModel::connect(const LoginFields &fields, bool &connected)
{
    connected = false;
    Prompts &prompts = *m_state.services.prompts;
    if (fields.user.isEmpty()) {
        prompts.warning(QStringLiteral("ユーザー名が空です！"));
        return LoginField::User;
    }
    std::unique_ptr<Session> session =
        m_state.services.sessions ? m_state.services.sessions->CreateSession(fields.host) : nullptr;
    if (!session) {
        prompts.warning(QStringLiteral("OraSessionオブジェクトの作成に失敗！\n"
                                       "oo4o(Oracle Objects for OLE)が正しくインストールされていない可能性があります"));
        return LoginField::None;
    }
    if (session->LastServerErr() != 0) {
        prompts.warning(QString::number(session->LastServerErr()) + u'\n' + session->LastServerErrText());
        session->LastServerErrReset();
        return LoginField::None;
    }
    std::unique_ptr<Database> database;
    try {
        database = session->DbOpenDatabase(fields.host, fields.user + u'/' + fields.password, 0);
    } catch (const DbError &e) {
        prompts.warning(QString::number(e.number()) + u'\n' + e.text());
        session->LastServerErrReset();
        return LoginField::None;
    }
    if (!database) {
        prompts.warning(QStringLiteral("OraDataBaseオブジェクトの作成に失敗！"));
        return LoginField::None;
    }
    if (session->LastServerErr() != 0) {
        prompts.warning(QString::number(session->LastServerErr()) + u'\n' + session->LastServerErrText());
        session->LastServerErrReset();
        return LoginField::None;
    }
    m_state.db.releaseAll();
    m_state.db.session = std::move(session);
    m_state.db.database = std::move(database);
    m_state.connection.LoginUser = fields.user.trimmed().toUpper();
    m_state.connection.ConnectionLabel = fields.user + u'@' + fields.host;
    EnsureConnectionFolder(m_state);
    connected = true;
    return LoginField::None;
}

bool EnsureConnectionFolder(AppState &state)
{
    const QString name = ConnectionFolderName(state.connection.ConnectionLabel);
    const QString folder = state.startup.ProgramFolder + name;
    if (QDir().mkpath(folder) && F_ExistFolder(folder)) {
        state.connection.HistoryFilePath = paths::join(folder, QStringLiteral("History.dat"));
        return true;
    }
    state.connection.HistoryFilePath = folder + QStringLiteral(".dat");
    return false;
}

void LoginModel::showClientVersion(const QString &host)
{
    Prompts &prompts = *m_state.services.prompts;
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
    const QString path = state.startup.ProgramFolder + fileName;
    if (!F_ExistFile(path) || !state.services.launcher || !state.services.launcher->openFile(path))
        state.services.prompts->warning(QStringLiteral("ファイルが見つかりません。"));
}

} // namespace veld
