#pragma once
// The part of the Oracle Call Interface (OCI) that the driver uses, declared
// from Oracle's published OCI reference: the scalar types, the opaque handles,
// the constants by their documented values and the function signatures. The
// client library itself is loaded at run time (OciLibrary); nothing here links
// against it.
//
// The stand-in client library of the tests implements the same declarations,
// so a mistake here would pass unnoticed there: docs/oracle-driver.md lists
// what a first run against a real client confirms.

#include <cstddef>
#include <cstdint>

extern "C" {

using ub1 = std::uint8_t;
using sb1 = std::int8_t;
using ub2 = std::uint16_t;
using sb2 = std::int16_t;
using ub4 = std::uint32_t;
using sb4 = std::int32_t;
using oraub8 = std::uint64_t;
using sword = int;
using OraText = unsigned char;

// Opaque handles and descriptors: only pointers to them travel.
struct OCIEnv;
struct OCIError;
struct OCISvcCtx;
struct OCIServer;
struct OCISession;
struct OCIStmt;
struct OCIDefine;
struct OCIBind;
struct OCIParam;
struct OCISnapshot;
struct OCILobLocator;

// Function results.
constexpr sword OCI_SUCCESS = 0;
constexpr sword OCI_SUCCESS_WITH_INFO = 1;
constexpr sword OCI_NEED_DATA = 99;
constexpr sword OCI_NO_DATA = 100;
constexpr sword OCI_ERROR = -1;
constexpr sword OCI_INVALID_HANDLE = -2;

// Modes.
constexpr ub4 OCI_DEFAULT = 0x00;
constexpr ub4 OCI_THREADED = 0x01;
constexpr ub4 OCI_OBJECT = 0x02;
constexpr ub4 OCI_DESCRIBE_ONLY = 0x10;
constexpr ub4 OCI_COMMIT_ON_SUCCESS = 0x20;
constexpr ub4 OCI_STMT_CACHE = 0x40;         // OCISessionBegin: the client keeps prepared statements
constexpr ub4 OCI_STRLS_CACHE_DELETE = 0x10; // OCIStmtRelease: drop the statement from the cache
constexpr ub4 OCI_DYNAMIC_FETCH = 0x02;      // OCIDefineByPos(2): buffers given piece by piece by a callback

// What a dynamic define's callback returns to go on.
constexpr sb4 OCI_CONTINUE = -24200;

// Handle and descriptor types.
constexpr ub4 OCI_HTYPE_ENV = 1;
constexpr ub4 OCI_HTYPE_ERROR = 2;
constexpr ub4 OCI_HTYPE_SVCCTX = 3;
constexpr ub4 OCI_HTYPE_STMT = 4;
constexpr ub4 OCI_HTYPE_BIND = 5;
constexpr ub4 OCI_HTYPE_DEFINE = 6;
constexpr ub4 OCI_HTYPE_SERVER = 8;
constexpr ub4 OCI_HTYPE_SESSION = 9;
constexpr ub4 OCI_DTYPE_LOB = 50;
constexpr ub4 OCI_DTYPE_PARAM = 53;

// Attributes (the meaning depends on the handle they are read from).
constexpr ub4 OCI_ATTR_DATA_SIZE = 1;            // ub2, parameter
constexpr ub4 OCI_ATTR_DATA_TYPE = 2;            // ub2, parameter
constexpr ub4 OCI_ATTR_NAME = 4;                 // OraText *, parameter
constexpr ub4 OCI_ATTR_PRECISION = 5;            // sb2 in a statement's describe
constexpr ub4 OCI_ATTR_SCALE = 6;                // sb1, parameter
constexpr ub4 OCI_ATTR_IS_NULL = 7;              // ub1, parameter
constexpr ub4 OCI_ATTR_SERVER = 6;               // OCIServer *, service context
constexpr ub4 OCI_ATTR_SESSION = 7;              // OCISession *, service context
constexpr ub4 OCI_ATTR_CHARSET_ID = 31;          // ub2, bind or define
constexpr ub4 OCI_ATTR_CHARSET_FORM = 32;        // ub1, parameter, bind or define
constexpr ub4 OCI_ATTR_TYPE_NAME = 8;            // OraText *, parameter of a named type
constexpr ub4 OCI_ATTR_ROW_COUNT = 9;            // ub4, statement
constexpr ub4 OCI_ATTR_PREFETCH_ROWS = 11;       // ub4, statement
constexpr ub4 OCI_ATTR_PARAM_COUNT = 18;         // ub4, statement
constexpr ub4 OCI_ATTR_USERNAME = 22;            // OraText *, session
constexpr ub4 OCI_ATTR_PASSWORD = 23;            // OraText *, session
constexpr ub4 OCI_ATTR_STMT_TYPE = 24;           // ub2, statement
constexpr ub4 OCI_ATTR_PARSE_ERROR_OFFSET = 129; // ub2, error handle: byte offset in the statement
constexpr ub4 OCI_ATTR_STMTCACHESIZE = 176;      // ub4, service context
constexpr ub4 OCI_ATTR_ROWS_FETCHED = 197;       // ub4, statement
constexpr ub4 OCI_ATTR_CHAR_USED = 285;          // ub1, parameter
constexpr ub4 OCI_ATTR_CHAR_SIZE = 286;          // ub2, parameter

// Credentials, syntax, fetch orientation, LOB pieces.
constexpr ub4 OCI_CRED_RDBMS = 1;
constexpr ub4 OCI_NTV_SYNTAX = 1;
constexpr ub2 OCI_FETCH_NEXT = 0x02;
constexpr ub1 OCI_ONE_PIECE = 0;
constexpr ub1 OCI_FIRST_PIECE = 1;
constexpr ub1 OCI_NEXT_PIECE = 2;
constexpr ub1 SQLCS_IMPLICIT = 1;
constexpr ub1 SQLCS_NCHAR = 2;

// Statement types (OCI_ATTR_STMT_TYPE).
constexpr ub2 OCI_STMT_SELECT = 1;

// Character set id of AL32UTF8 (UTF-8), for OCIEnvNlsCreate.
constexpr ub2 OCI_AL32UTF8_CSID = 873;

// External data types (SQLT_*): what a describe reports and what a define or
// bind asks for.
constexpr ub2 SQLT_CHR = 1; // VARCHAR2
constexpr ub2 SQLT_NUM = 2; // NUMBER, 21-byte internal form
constexpr ub2 SQLT_INT = 3;
constexpr ub2 SQLT_FLT = 4;
constexpr ub2 SQLT_STR = 5;      // null-terminated string
constexpr ub2 SQLT_VNU = 6;      // NUMBER with a leading length byte (22 bytes)
constexpr ub2 SQLT_LNG = 8;      // LONG
constexpr ub2 SQLT_DAT = 12;     // DATE, 7 bytes
constexpr ub2 SQLT_BDOUBLE = 22; // native double
constexpr ub2 SQLT_BIN = 23;     // RAW
constexpr ub2 SQLT_LBI = 24;     // LONG RAW
constexpr ub2 SQLT_LVC = 94;     // LONG VARCHAR: 4-byte length, then the bytes
constexpr ub2 SQLT_LVB = 95;     // LONG VARRAW: 4-byte length, then the bytes
constexpr ub2 SQLT_AFC = 96;     // CHAR
constexpr ub2 SQLT_IBFLOAT = 100;
constexpr ub2 SQLT_IBDOUBLE = 101;
constexpr ub2 SQLT_RDD = 104; // ROWID
constexpr ub2 SQLT_CLOB = 112;
constexpr ub2 SQLT_BLOB = 113;
constexpr ub2 SQLT_BFILEE = 114;
constexpr ub2 SQLT_NTY = 108;  // named type: an object, a collection, XMLType
constexpr ub2 SQLT_REF = 110;  // REF to an object
constexpr ub2 SQLT_RSET = 116; // cursor expression
constexpr ub2 SQLT_JSON = 119;
constexpr ub2 SQLT_VEC = 127; // VECTOR
constexpr ub2 SQLT_BOL = 252; // BOOLEAN
constexpr ub2 SQLT_TIMESTAMP = 187;
constexpr ub2 SQLT_TIMESTAMP_TZ = 188;
constexpr ub2 SQLT_INTERVAL_YM = 189;
constexpr ub2 SQLT_INTERVAL_DS = 190;
constexpr ub2 SQLT_TIMESTAMP_LTZ = 232;

// The functions, as pointer types: the loader resolves each by its name.
using OCIEnvNlsCreate_t = sword (*)(OCIEnv **envhpp, ub4 mode, void *ctxp, void *(*malocfp)(void *, size_t),
                                    void *(*ralocfp)(void *, void *, size_t), void (*mfreefp)(void *, void *),
                                    size_t xtramemSz, void **usrmempp, ub2 charset, ub2 ncharset);
using OCIHandleAlloc_t = sword (*)(const void *parenth, void **hndlpp, ub4 type, size_t xtramemSz, void **usrmempp);
using OCIHandleFree_t = sword (*)(void *hndlp, ub4 type);
using OCIDescriptorAlloc_t = sword (*)(const void *parenth, void **descpp, ub4 type, size_t xtramemSz, void **usrmempp);
using OCIDescriptorFree_t = sword (*)(void *descp, ub4 type);
using OCIAttrGet_t = sword (*)(const void *trgthndlp, ub4 trghndltyp, void *attributep, ub4 *sizep, ub4 attrtype,
                               OCIError *errhp);
using OCIAttrSet_t = sword (*)(void *trgthndlp, ub4 trghndltyp, void *attributep, ub4 size, ub4 attrtype,
                               OCIError *errhp);
using OCIParamGet_t = sword (*)(const void *hndlp, ub4 htype, OCIError *errhp, void **parmdpp, ub4 pos);
using OCIErrorGet_t = sword (*)(void *hndlp, ub4 recordno, OraText *sqlstate, sb4 *errcodep, OraText *bufp, ub4 bufsiz,
                                ub4 type);
using OCIServerAttach_t = sword (*)(OCIServer *srvhp, OCIError *errhp, const OraText *dblink, sb4 dblinkLen, ub4 mode);
using OCIServerDetach_t = sword (*)(OCIServer *srvhp, OCIError *errhp, ub4 mode);
using OCISessionBegin_t = sword (*)(OCISvcCtx *svchp, OCIError *errhp, OCISession *usrhp, ub4 credt, ub4 mode);
using OCISessionEnd_t = sword (*)(OCISvcCtx *svchp, OCIError *errhp, OCISession *usrhp, ub4 mode);
using OCIStmtPrepare2_t = sword (*)(OCISvcCtx *svchp, OCIStmt **stmthp, OCIError *errhp, const OraText *stmttext,
                                    ub4 stmtLen, const OraText *key, ub4 keylen, ub4 language, ub4 mode);
using OCIStmtRelease_t = sword (*)(OCIStmt *stmthp, OCIError *errhp, const OraText *key, ub4 keylen, ub4 mode);
using OCIStmtExecute_t = sword (*)(OCISvcCtx *svchp, OCIStmt *stmtp, OCIError *errhp, ub4 iters, ub4 rowoff,
                                   const OCISnapshot *snapIn, OCISnapshot *snapOut, ub4 mode);
using OCIStmtFetch2_t = sword (*)(OCIStmt *stmthp, OCIError *errhp, ub4 nrows, ub2 orientation, sb4 fetchOffset,
                                  ub4 mode);
using OCIDefineByPos_t = sword (*)(OCIStmt *stmtp, OCIDefine **defnpp, OCIError *errhp, ub4 position, void *valuep,
                                   sb4 valueSz, ub2 dty, void *indp, ub2 *rlenp, ub2 *rcodep, ub4 mode);
using OCIDefineByPos2_t = sword (*)(OCIStmt *stmtp, OCIDefine **defnpp, OCIError *errhp, ub4 position, void *valuep,
                                    std::int64_t valueSz, ub2 dty, void *indp, ub4 *rlenp, ub2 *rcodep, ub4 mode);
// Called for each row (iter) of a dynamic define, for one piece at a time: sets
// the buffer, a pointer to its length in bytes (room in, bytes written out),
// the piece, the indicator and the return code.
using OCICallbackDefine_t = sb4 (*)(void *octxp, OCIDefine *defnp, ub4 iter, void **bufpp, ub4 **alenpp, ub1 *piecep,
                                    void **indpp, ub2 **rcodep);
using OCIDefineDynamic_t = sword (*)(OCIDefine *defnp, OCIError *errhp, void *octxp, OCICallbackDefine_t ocbfp);
using OCIBindByPos_t = sword (*)(OCIStmt *stmtp, OCIBind **bindpp, OCIError *errhp, ub4 position, void *valuep,
                                 sb4 valueSz, ub2 dty, void *indp, ub2 *alenp, ub2 *rcodep, ub4 maxarrLen, ub4 *curelep,
                                 ub4 mode);
using OCITransCommit_t = sword (*)(OCISvcCtx *svchp, OCIError *errhp, ub4 flags);
using OCITransRollback_t = sword (*)(OCISvcCtx *svchp, OCIError *errhp, ub4 flags);
using OCILobRead2_t = sword (*)(OCISvcCtx *svchp, OCIError *errhp, OCILobLocator *locp, oraub8 *byteAmtp,
                                oraub8 *charAmtp, oraub8 offset, void *bufp, oraub8 bufl, ub1 piece, void *ctxp,
                                sb4 (*cbfp)(void *, const void *, oraub8, ub1, void **, oraub8 *), ub2 csid, ub1 csfrm);
using OCIClientVersion_t = void (*)(sword *major, sword *minor, sword *update, sword *patch, sword *portUpdate);

} // extern "C"
