/*
 * Finds and loads the Oracle client library at run time. clientLibraryCandidates builds an ordered
 * list of full paths and bare file names from the environment variable, the configured folder and
 * ORACLE_HOME. OciLibrary::load walks that list, skips paths whose file is absent, and keeps the
 * first library that both loads and resolves every function pointer of OciFunctions. When none
 * does, missingClientMessage turns the candidate list and the last failure detail into the message
 * for the user.
 */
#include "oracle/OciLibrary.h"

#include <QDir>
#include <QLibrary>

namespace veld::oracle
{
namespace
{

// The file names for the current platform, in the order they are tried; the first is the name
// missingClientMessage shows. Elsewhere than Windows and macOS the plain name comes first, then
// the versioned names from newest to oldest.
QStringList libraryFileNames()
{
#if defined(Q_OS_WIN)
    return {QStringLiteral("oci.dll")};
#elif defined(Q_OS_MACOS)
    return {QStringLiteral("libclntsh.dylib")};
#else
    // Instant Client ships the versioned file; the plain name is a link that
    // older packages lack.
    return {QStringLiteral("libclntsh.so"),      QStringLiteral("libclntsh.so.23.1"),
            QStringLiteral("libclntsh.so.21.1"), QStringLiteral("libclntsh.so.19.1"),
            QStringLiteral("libclntsh.so.18.1"), QStringLiteral("libclntsh.so.12.1"),
            QStringLiteral("libclntsh.so.11.1")};
#endif
}

// Appends folder/name for every platform file name. A blank or whitespace-only folder adds
// nothing, so an unset variable or option adds no candidates.
void addFolder(QStringList &out, const QString &folder)
{
    if (folder.trimmed().isEmpty())
        return;
    for (const QString &name : libraryFileNames())
        out << QDir(folder.trimmed()).filePath(name);
}

// Looks up one symbol and stores it in `slot`, cast to that slot's function pointer type. On
// failure it writes the symbol's name to `missing` and returns false. A chain of calls joined by
// && therefore stops at the first absent function and reports that function.
template <typename F>
bool resolve(QLibrary &lib, const char *name, F &slot, QString *missing)
{
    slot = reinterpret_cast<F>(lib.resolve(name));
    if (!slot)
        *missing = QString::fromLatin1(name);
    return slot != nullptr;
}

} // namespace

QStringList clientLibraryCandidates(const QString &configuredFolder, const QString &variableFolder,
                                    const QString &oracleHome)
{
    QStringList out;
    addFolder(out, variableFolder);
    addFolder(out, configuredFolder);
    // ORACLE_HOME's bin or lib folder is tried before ORACLE_HOME itself.
    if (!oracleHome.trimmed().isEmpty()) {
#if defined(Q_OS_WIN)
        addFolder(out, QDir(oracleHome.trimmed()).filePath(QStringLiteral("bin")));
#else
        addFolder(out, QDir(oracleHome.trimmed()).filePath(QStringLiteral("lib")));
#endif
        // An Instant Client folder named as ORACLE_HOME holds the library itself.
        addFolder(out, oracleHome);
    }
    // The bare names come last, so a folder the user named wins over whatever the platform loader
    // would find. removeDuplicates keeps each first occurrence, so a folder given both by the
    // variable and in the options stays at the variable's place.
    out << libraryFileNames();
    out.removeDuplicates();
    return out;
}

QString missingClientMessage(const QStringList &tried, const QString &detail)
{
    const QString name = libraryFileNames().first();
    QString text = QStringLiteral("Oracle クライアントライブラリ (%1) を読み込めません。\n"
                                  "Oracle Instant Client (Basic または Basic Light) をインストールし、"
                                  "そのフォルダーをオプション画面 (VELD_O.ini の [Option] OCI_LIB_DIR) か"
                                  "環境変数 %2 で指定するか、ライブラリの検索パス"
#if defined(Q_OS_WIN)
                                  " (PATH)"
#else
                                  " (LD_LIBRARY_PATH)"
#endif
                                  " に加えてください。\n"
                                  "組み込みデータベース (ホスト文字列 embedded) はこのままお使いになれます。")
                       .arg(name, QString::fromLatin1(kLibraryFolderVariable));
    // Any detail comes from a candidate given by path. The tried list shows every candidate, bare
    // names included.
    if (!detail.isEmpty())
        text += QStringLiteral("\n詳細: ") + detail;
    if (!tried.isEmpty())
        text += QStringLiteral("\n探した場所: ") + tried.join(QStringLiteral(", "));
    return text;
}

std::shared_ptr<const OciLibrary> OciLibrary::load(const QString &configuredFolder, QString *error)
{
    const QStringList candidates = clientLibraryCandidates(
        configuredFolder, qEnvironmentVariable(kLibraryFolderVariable), qEnvironmentVariable("ORACLE_HOME"));
    QString detail;
    for (const QString &candidate : candidates) {
        // A path is tried only when the file is there; a bare name goes to the loader.
        if (candidate.contains(QDir::separator()) || candidate.contains(u'/')) {
            if (!QFileInfo::exists(candidate))
                continue;
        }
        QLibrary lib(candidate);
        // ResolveAllSymbolsHint makes the loader bind symbols when the library loads, so a library
        // that cannot be completed fails here as a load error.
        lib.setLoadHints(QLibrary::ResolveAllSymbolsHint);
        if (!lib.load()) {
            // Only a candidate given by path sets detail. A bare name is tried last, and its
            // failure therefore cannot replace the error of a named folder.
            if (candidate.contains(u'/') || candidate.contains(QDir::separator()))
                detail = lib.errorString();
            continue;
        }
        auto library = std::shared_ptr<OciLibrary>(new OciLibrary);
        OciFunctions &f = library->m_fn;
        QString missing;
        // Resolution stops at the first missing function and leaves its name in `missing`. The
        // library object built above is then dropped, and the next candidate is tried.
        const bool all =
            resolve(lib, "OCIEnvNlsCreate", f.EnvNlsCreate, &missing) &&
            resolve(lib, "OCIHandleAlloc", f.HandleAlloc, &missing) &&
            resolve(lib, "OCIHandleFree", f.HandleFree, &missing) &&
            resolve(lib, "OCIDescriptorAlloc", f.DescriptorAlloc, &missing) &&
            resolve(lib, "OCIDescriptorFree", f.DescriptorFree, &missing) &&
            resolve(lib, "OCIAttrGet", f.AttrGet, &missing) && resolve(lib, "OCIAttrSet", f.AttrSet, &missing) &&
            resolve(lib, "OCIParamGet", f.ParamGet, &missing) && resolve(lib, "OCIErrorGet", f.ErrorGet, &missing) &&
            resolve(lib, "OCIServerAttach", f.ServerAttach, &missing) &&
            resolve(lib, "OCIServerDetach", f.ServerDetach, &missing) &&
            resolve(lib, "OCISessionBegin", f.SessionBegin, &missing) &&
            resolve(lib, "OCISessionEnd", f.SessionEnd, &missing) &&
            resolve(lib, "OCIStmtPrepare2", f.StmtPrepare2, &missing) &&
            resolve(lib, "OCIStmtRelease", f.StmtRelease, &missing) &&
            resolve(lib, "OCIStmtExecute", f.StmtExecute, &missing) &&
            resolve(lib, "OCIStmtFetch2", f.StmtFetch2, &missing) &&
            resolve(lib, "OCIDefineByPos", f.DefineByPos, &missing) &&
            resolve(lib, "OCIDefineByPos2", f.DefineByPos2, &missing) &&
            resolve(lib, "OCIDefineDynamic", f.DefineDynamic, &missing) &&
            resolve(lib, "OCIBindByPos", f.BindByPos, &missing) &&
            resolve(lib, "OCITransCommit", f.TransCommit, &missing) &&
            resolve(lib, "OCITransRollback", f.TransRollback, &missing) &&
            resolve(lib, "OCILobRead2", f.LobRead2, &missing) &&
            resolve(lib, "OCIClientVersion", f.ClientVersion, &missing);
        if (!all) {
            detail = QStringLiteral("%1 に %2 がありません (古すぎるクライアントです)").arg(lib.fileName(), missing);
            continue;
        }
        library->m_path = lib.fileName();
        return library;
    }
    // error is optional; with null the caller sees only the null result.
    if (error)
        *error = missingClientMessage(candidates, detail);
    return nullptr;
}

// Asks the loaded client for its five version numbers and joins them with dots, so 1, 2, 3, 4, 5
// gives "1.2.3.4.5".
QString OciLibrary::version() const
{
    sword major = 0, minor = 0, update = 0, patch = 0, port = 0;
    m_fn.ClientVersion(&major, &minor, &update, &patch, &port);
    return QStringLiteral("%1.%2.%3.%4.%5").arg(major).arg(minor).arg(update).arg(patch).arg(port);
}

} // namespace veld::oracle
