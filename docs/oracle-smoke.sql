-- A first run of VELD for Oracle's driver against a real Oracle server.
--   veldsql USER/PASSWORD@//host:port/service @docs/oracle-smoke.sql
-- Makes the table VELD_SMOKE in the user's schema, reads it back and drops it.
-- Compare the output with "Expected output" in docs/oracle-driver.md.
WHENEVER SQLERROR CONTINUE
SET LINESIZE 200

PROMPT == 1. The database character set (AL32UTF8 keeps every Japanese character)
SELECT value AS charset FROM nls_database_parameters WHERE parameter = 'NLS_CHARACTERSET';

PROMPT == 2. Values of every kind, fetched
DROP TABLE veld_smoke PURGE;
CREATE TABLE veld_smoke (
  id NUMBER(4) PRIMARY KEY,
  n NUMBER,
  v VARCHAR2(40 CHAR),
  c CHAR(4),
  nv NVARCHAR2(20),
  d DATE,
  ts TIMESTAMP,
  r RAW(8),
  cl CLOB,
  bl BLOB
);
INSERT INTO veld_smoke VALUES (1, 12345678901234567890123456789012345678, '髙橋～①', 'ab', N'全角テキスト',
  TO_DATE('2024-02-29 23:59:58', 'YYYY-MM-DD HH24:MI:SS'), TIMESTAMP '2024-02-29 23:59:58.5',
  HEXTORAW('00FF10'), TO_CLOB(RPAD('あ', 3000, 'い')) || TO_CLOB(RPAD('う', 3000, 'え')), HEXTORAW('CAFE'));
INSERT INTO veld_smoke (id, n) VALUES (2, -0.000000000000000000000000000000000012345678901234567890123456789012345678);
INSERT INTO veld_smoke (id) VALUES (3);
SELECT id, TO_CHAR(n) AS n_text, v, LENGTH(v) AS v_len, c, nv, TO_CHAR(d, 'YYYY-MM-DD HH24:MI:SS') AS d_text,
       RAWTOHEX(r) AS r_hex, DBMS_LOB.GETLENGTH(cl) AS cl_len, DBMS_LOB.GETLENGTH(bl) AS bl_len
  FROM veld_smoke ORDER BY id;
SELECT n FROM veld_smoke WHERE id = 1;
SELECT d, ts FROM veld_smoke WHERE id = 1;
SELECT cl FROM veld_smoke WHERE id = 1;

PROMPT == 3. Describe data (the program's column types read these)
SELECT * FROM veld_smoke WHERE 1 = 0;

PROMPT == 4. Errors with their numbers
SELECT * FROM veld_no_such_table;
INSERT INTO veld_smoke (id) VALUES (1);
SELEC 1 FROM dual;

PROMPT == 5. Rows processed, and the clean-up
UPDATE veld_smoke SET v = 'x' WHERE id >= 2;
DROP TABLE veld_smoke PURGE;
EXIT
