#pragma once
// The Oracle client library (libclntsh.so, oci.dll, libclntsh.dylib), found
// and loaded at run time. It is never linked and never shipped: the user
// installs Instant Client or a full client and, when it is not on the usual
// library path, names its folder.

#include "oracle/OciApi.h"

#include <QString>
#include <QStringList>

#include <memory>

namespace veld::oracle
{

// LastServerErr of a failure on the client's side, when no server answered
// (no library, an unusable handle): OCI's own error result.
constexpr int kClientError = -1;

// The environment variable that names the client library's folder.
inline const char *const kLibraryFolderVariable = "VELD_OCI_LIB_DIR";

struct OciFunctions {
    OCIEnvNlsCreate_t EnvNlsCreate = nullptr;
    OCIHandleAlloc_t HandleAlloc = nullptr;
    OCIHandleFree_t HandleFree = nullptr;
    OCIDescriptorAlloc_t DescriptorAlloc = nullptr;
    OCIDescriptorFree_t DescriptorFree = nullptr;
    OCIAttrGet_t AttrGet = nullptr;
    OCIAttrSet_t AttrSet = nullptr;
    OCIParamGet_t ParamGet = nullptr;
    OCIErrorGet_t ErrorGet = nullptr;
    OCIServerAttach_t ServerAttach = nullptr;
    OCIServerDetach_t ServerDetach = nullptr;
    OCISessionBegin_t SessionBegin = nullptr;
    OCISessionEnd_t SessionEnd = nullptr;
    OCIStmtPrepare2_t StmtPrepare2 = nullptr;
    OCIStmtRelease_t StmtRelease = nullptr;
    OCIStmtExecute_t StmtExecute = nullptr;
    OCIStmtFetch2_t StmtFetch2 = nullptr;
    OCIDefineByPos_t DefineByPos = nullptr;
    OCIDefineByPos2_t DefineByPos2 = nullptr; // 12.1 and later
    OCIDefineDynamic_t DefineDynamic = nullptr;
    OCIBindByPos_t BindByPos = nullptr;
    OCITransCommit_t TransCommit = nullptr;
    OCITransRollback_t TransRollback = nullptr;
    OCILobRead2_t LobRead2 = nullptr;
    OCIClientVersion_t ClientVersion = nullptr;
};

// Where the library is looked for, in order: the folder of the environment
// variable, the folder set in the options, ORACLE_HOME's library folder, then
// the bare file names for the platform's loader (LD_LIBRARY_PATH, the loader's
// cache; PATH on Windows).
QStringList clientLibraryCandidates(const QString &configuredFolder, const QString &variableFolder,
                                    const QString &oracleHome);

// The message shown when no client library can be loaded: names the library,
// says how to install it and how to point the program at it, and lists where
// it was looked for.
QString missingClientMessage(const QStringList &tried, const QString &detail);

class OciLibrary
{
public:
    // Loads the first candidate that holds every function the driver uses.
    // Returns null with `error` set to the user's message when none does. The
    // library stays loaded for the life of the process (a client library is
    // never unloaded).
    static std::shared_ptr<const OciLibrary> load(const QString &configuredFolder, QString *error);

    const OciFunctions &fn() const { return m_fn; }
    QString path() const { return m_path; }
    // "major.minor.update.patch.port", as the client reports its version.
    QString version() const;

private:
    OciFunctions m_fn;
    QString m_path;
};

} // namespace veld::oracle
