#pragma once
// What the tests ask of the stand-in client library besides OCI: counters of
// the calls that cost a round trip on a real server, and injected faults.
// Resolved by name from the loaded stand-in (StandInLibrary in the tests).

extern "C" {

struct VeldStandInCounters {
    int parses;    // statements prepared anew (not taken from the statement cache)
    int executes;  // OCIStmtExecute calls
    int fetches;   // OCIStmtFetch2 calls
    int lobReads;  // OCILobRead2 calls
    int commits;   // statements committed by OCI_COMMIT_ON_SUCCESS, and OCITransCommit calls
    int rollbacks; // OCITransRollback calls
    unsigned lastExecuteMode;
    int nationalBinds;      // binds given SQLCS_NCHAR (OCI_ATTR_CHARSET_FORM)
    int nationalDefines;    // defines given SQLCS_NCHAR
    int lastLobCharsetId;   // csid of the last OCILobRead2
    int lastLobCharsetForm; // csfrm of the last OCILobRead2
    // Time spent inside the calls that do a server's work (execute, fetch,
    // LOB reads), in nanoseconds: what a benchmark takes off the driver's time.
    long long insideNanoseconds;
};

using VeldStandInCounters_t = void (*)(VeldStandInCounters *out);
using VeldStandInReset_t = void (*)();
// The connection is lost at the n-th fetch call from now (1 = the next): that
// call fails with ORA-03113, every later call on the connection with ORA-03114.
using VeldStandInLoseConnection_t = void (*)(int fetchCalls);
// The next logon fails with this ORA- number (28001: the password has expired);
// 28002 logs on with the warning that the password will expire.
using VeldStandInFailNextLogon_t = void (*)(int number);
// The next failing statement whose error has no position of its own reports
// this one (a character offset), as Oracle does for most parse errors.
using VeldStandInNextErrorPosition_t = void (*)(int characters);
// Columns of this name are described with this type code (0: the engine's),
// character set form and type name (of a named type), until the next reset.
using VeldStandInDescribeColumn_t = void (*)(const char *name, int type, int charsetForm, const char *typeName);
}
