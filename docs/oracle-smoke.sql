-- A first run of VELD for Oracle's driver against a real Oracle server:
--   veldsql --tsv USER/PASSWORD@//host:port/service @docs/oracle-smoke.sql
-- Makes the table VELD_SMOKE in the user's schema, reads it back and drops it.
-- Compare standard output with "Expected output" in docs/oracle-driver.md;
-- the errors on standard error are expected too (section 4).
WHENEVER SQLERROR CONTINUE

-- 1. The database character set: AL32UTF8 keeps every Japanese character.
SELECT value AS charset FROM nls_database_parameters WHERE parameter = 'NLS_CHARACTERSET';

-- 2. Values of every kind, written as literals and read through the driver.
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
  TO_DATE('2024-02-29 23:59:58', 'YYYY-MM-DD HH24:MI:SS'),
  TO_TIMESTAMP('2024-02-29 23:59:58.25', 'YYYY-MM-DD HH24:MI:SS.FF'), '00FF10', '日本語のCLOB', 'CAFE');
INSERT INTO veld_smoke (id, n) VALUES (2, -0.00012345678901234567890123456789012345678);
INSERT INTO veld_smoke (id) VALUES (3);
SELECT id, n, v, c, nv, d, ts, r, cl, bl FROM veld_smoke ORDER BY id;
SELECT id, TO_CHAR(n) AS n_text, LENGTH(v) AS v_chars, LENGTHB(v) AS v_bytes FROM veld_smoke ORDER BY id;

-- 3. Describe data: the types the program's table definitions read.
SELECT column_name, data_type, data_length, data_precision, data_scale, nullable
  FROM user_tab_columns WHERE table_name = 'VELD_SMOKE' ORDER BY column_id;

-- 4. Errors with their numbers (all three fail).
SELECT * FROM veld_no_such_table;
INSERT INTO veld_smoke (id) VALUES (1);
SELECT id FROM veld_smoke WHERE id = 'x';

-- 5. Rows processed, and the clean-up.
UPDATE veld_smoke SET v = 'x' WHERE id >= 2;
SELECT COUNT(*) AS updated FROM veld_smoke WHERE v = 'x';
DROP TABLE veld_smoke PURGE;
EXIT
