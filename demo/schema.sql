-- Demo hospital database of the laboratory report pickup station (embedded engine).
--
-- The tables, views and sequences of the hospital's Oracle schema that the station reads and
-- writes, with the columns its statements name. Column names are the hospital's. Types are
-- chosen so that SQLite compares values the way Oracle does for the station's statements:
--   TEXT     the hospital's VARCHAR2 columns (dates are texts YYYYMMDD, times HH24:MI:SS);
--   INTEGER  NUMBER columns that statements compare or count numerically (print counts, staff
--            numbers, card status, item ids);
--   REAL     numeric limits of the result dictionary;
--   NUMERIC  the parameter value XT_XTCS00.VALUE0: a VARCHAR2 on the server, but statements
--            compare it with numbers ("NVL(DYCS00,0) < (SELECT NVL(VALUE0,0) ...)"), which
--            Oracle does by converting the text. Numeric affinity stores a value that looks
--            like a number as a number, so the comparison is numeric here too; any other text
--            is kept as written.
-- A missing value is NULL, never an empty text (Oracle has no empty text).
--
-- The hospital's SQL functions SF_JUDGE_RESULT_ZY, SF_JUDGE_RESULT_JZ, SF_BQ_CSRQTONL and
-- SF_JY_UNION_XMMC00_YBPRYQ are registered by the engine on every connection
-- (src/database/hospital_functions.cpp). The engine also provides "dual" and "v$session".

------------------------------------------------------------------------------------------
-- Engine tables: accounts and sequences
------------------------------------------------------------------------------------------

-- Database accounts the embedded engine checks at connect time, as a server checks logons.
-- USER_NAME is upper case; PASSWORD_HASH is the lower-case hexadecimal SHA-256 of the bytes of
-- the SALT text followed by the GBK bytes of the password.
CREATE TABLE DB_ACCOUNTS (
    USER_NAME     TEXT PRIMARY KEY,
    SALT          TEXT NOT NULL,
    PASSWORD_HASH TEXT NOT NULL
);

-- Sequences of the embedded engine: "X.NextVal" gives NEXT_VALUE and moves it on by
-- INCREMENT_BY.
CREATE TABLE ORA_SEQUENCES (
    NAME         TEXT PRIMARY KEY COLLATE NOCASE,
    NEXT_VALUE   INTEGER NOT NULL,
    INCREMENT_BY INTEGER NOT NULL DEFAULT 1
);
INSERT INTO ORA_SEQUENCES (NAME, NEXT_VALUE, INCREMENT_BY) VALUES ('SQ_XT_ERROR0_E_ID00', 1, 1);

------------------------------------------------------------------------------------------
-- System tables (XT_)
------------------------------------------------------------------------------------------

-- Hospitals.
CREATE TABLE XT_YYXX00 (
    YYID00 TEXT PRIMARY KEY, -- hospital identifier
    YYMC00 TEXT,             -- name
    YYJC00 TEXT,             -- short name
    YYDZ00 TEXT,             -- address
    LXDH00 TEXT              -- telephone
);

-- Passwords of the schema accounts.
CREATE TABLE XT_DBMS00 (
    SJKYH0 TEXT NOT NULL, -- database user name
    SJKMM0 TEXT,          -- password, old form (older installations)
    SJKKL0 TEXT,          -- password, pair form: First = hospital id, Second = password
    SYZT00 TEXT,          -- "1": the row is in use
    BZ0000 TEXT
);
CREATE INDEX XT_DBMS00_SJKYH0 ON XT_DBMS00 (UPPER(SJKYH0));

-- System parameters.
CREATE TABLE XT_XTCS00 (
    NAME00 TEXT PRIMARY KEY,
    VALUE0 NUMERIC,
    SM0000 TEXT, -- what the parameter means
    XTDM00 TEXT  -- system that owns it
);

-- Systems of the hospital's software and how each signs staff in.
CREATE TABLE XT_YYXT00 (
    XTDM00 TEXT PRIMARY KEY, -- system code
    XTMC00 TEXT,             -- system name
    DLFS00 TEXT,             -- sign-in mode: "0" password, "Z" password or automatic,
                             -- "1" IC card with card password, "2" IC card alone
    MMXSF0 TEXT              -- "1": the staff digest is in force for the system
);

-- Session rows: one per registered connection.
CREATE TABLE XT_XTLJ00 (
    IP0000  TEXT,
    XTDM00  TEXT,
    PROGRAM TEXT,
    SID000  TEXT,
    serial  TEXT,
    LJRQ00  TEXT, -- date YYYYMMDD
    LJSJ00  TEXT, -- time HH24:MI:SS
    BZ0000  TEXT
);
CREATE INDEX XT_XTLJ00_LJRQ00 ON XT_XTLJ00 (LJRQ00);
CREATE INDEX XT_XTLJ00_SID000 ON XT_XTLJ00 (SID000, serial);

-- Error rows saved from the error dialogs of the hospital's programs.
CREATE TABLE XT_ERROR0 (
    E_ID00 INTEGER PRIMARY KEY, -- from the sequence SQ_XT_ERROR0_E_ID00
    E_YGBH INTEGER,             -- staff number, 0 when nobody had signed in
    E_NAME TEXT,
    E_JSJ0 TEXT,                -- computer
    E_XTDM TEXT,                -- system code
    E_MSG0 TEXT,
    E_RQSJ TEXT DEFAULT (strftime('%Y%m%d %H:%M:%S', 'now', 'localtime'))
);

-- Staff rights by kind, function and instrument (for example JGCL/CKJM: may view the
-- confidential samples of an instrument).
CREATE TABLE XT_YGQX00 (
    YGBH00 INTEGER NOT NULL,
    QXLX00 TEXT NOT NULL, -- right kind
    QXGNDH TEXT NOT NULL, -- function code
    YQDH00 TEXT           -- instrument the right applies to
);
CREATE INDEX XT_YGQX00_YGBH00 ON XT_YGQX00 (YGBH00, QXLX00, QXGNDH, YQDH00);

------------------------------------------------------------------------------------------
-- Master data (BM_)
------------------------------------------------------------------------------------------

-- Staff.
CREATE TABLE BM_YGBM00 (
    YGBH00 INTEGER PRIMARY KEY, -- staff number
    XKH000 TEXT,                -- sign-in code
    YGXM00 TEXT,                -- name
    KSBM00 TEXT,                -- department code
    KSMC00 TEXT,                -- department name
    YHKL00 TEXT,                -- staff digest of the password (32 hex), NULL until set
    DLMM00 TEXT,                -- password, old form
    CZBZ00 TEXT                 -- "1": active
);
CREATE INDEX BM_YGBM00_XKH000 ON BM_YGBM00 (XKH000);
CREATE INDEX BM_YGBM00_UXKH00 ON BM_YGBM00 (UPPER(XKH000));

-- Patients.
CREATE TABLE BM_BRXXB0 (
    BRID00 TEXT PRIMARY KEY, -- patient id (digits)
    BRBLH0 TEXT,             -- record number; outpatient registration number
    BRXM00 TEXT,             -- name
    BRXB00 TEXT,             -- sex
    BRCSRQ TEXT,             -- birth date YYYYMMDD
    YBID00 TEXT,             -- insurance id number
    SFZH00 TEXT,             -- resident identity number
    LXDH00 TEXT,             -- telephone
    JTDZ00 TEXT,             -- address
    JDRQ00 TEXT              -- date the record was opened
);
CREATE INDEX BM_BRXXB0_BRBLH0 ON BM_BRXXB0 (BRBLH0);
CREATE INDEX BM_BRXXB0_YBID00 ON BM_BRXXB0 (YBID00);
CREATE INDEX BM_BRXXB0_SFZH00 ON BM_BRXXB0 (SFZH00);

-- Treatment items that can be requested (laboratory items among them).
CREATE TABLE BM_ZLZD00 (
    ZLXMID INTEGER PRIMARY KEY, -- item id
    ZLXMJC TEXT,                -- short name
    ZLXMMC TEXT,                -- full name
    BBMC00 TEXT,                -- specimen kind
    YQDH00 TEXT,                -- instrument that runs it
    XMLB00 TEXT,                -- "PT" ordinary results, "XJ" microbiology
    SFJM00 TEXT DEFAULT 'N',    -- "Y": results are confidential
    DJ0000 REAL                 -- price
);

------------------------------------------------------------------------------------------
-- Cards (IC_)
------------------------------------------------------------------------------------------

-- Card kinds.
CREATE TABLE IC_KLDM00 (
    KLDH00 TEXT PRIMARY KEY, -- card-kind code
    KLMC00 TEXT,             -- name
    KLLB00 TEXT,             -- "0" hospital cards, "1" insurance cards
    KHQZBH TEXT,             -- number prefix of insurance cards
    SYBZ00 TEXT              -- "0" not in use; otherwise in use, and the sort key
);

-- Hospital codes whose hospital cards are accepted here.
CREATE TABLE IC_YYID00 (
    YYID00 TEXT PRIMARY KEY,
    YYMC00 TEXT
);

-- Issued cards.
CREATE TABLE IC_YHXX00 (
    ICKH00 TEXT NOT NULL, -- card number (with the kind's prefix for insurance cards)
    ICKNBH TEXT,          -- inner number
    KLDH00 TEXT,          -- card kind
    YGBH00 INTEGER,       -- staff number of a staff card
    BRID00 TEXT,          -- patient id of a patient card
    KMH000 TEXT,          -- number printed on the card
    ZT0000 INTEGER,       -- 0 blank, 1 valid, 2 paused, 3 void, 4 invalid
    ICKMM0 TEXT,          -- card password, old form
    FKRQ00 TEXT,          -- date issued
    FKRYGB INTEGER        -- staff number of the issuer
);
CREATE UNIQUE INDEX IC_YHXX00_ICKH00 ON IC_YHXX00 (ICKH00, ICKNBH);
CREATE INDEX IC_YHXX00_ICKNBH ON IC_YHXX00 (ICKNBH);
CREATE INDEX IC_YHXX00_BRID00 ON IC_YHXX00 (BRID00);
CREATE INDEX IC_YHXX00_YGBH00 ON IC_YHXX00 (YGBH00);

------------------------------------------------------------------------------------------
-- Laboratory (JY_)
------------------------------------------------------------------------------------------

-- Instruments.
CREATE TABLE JY_YQZD00 (
    YQDH00 TEXT PRIMARY KEY,
    YQMC00 TEXT,
    ZDMC00 TEXT -- laboratory section
);

-- Laboratory request items: one row per requested item. The patient's data are copied into
-- the row when the request is made, as the laboratory system does.
CREATE TABLE JY_YW0000 (
    YWID00 INTEGER PRIMARY KEY, -- row id
    SQDH00 TEXT,                -- request number
    BRID00 TEXT,                -- patient id
    BRXM00 TEXT,                -- name
    XB0000 TEXT,                -- sex
    CSRQ00 TEXT,                -- birth date
    NL0000 TEXT,                -- age when requested
    BRLX00 TEXT,                -- patient kind: "门诊" or "住院"
    MZZYBZ TEXT,                -- "0" outpatient, "1" inpatient
    ZYHGHH TEXT,                -- registration number (outpatients) or admission number
    MZKID0 TEXT,                -- outpatient card id
    BQMC00 TEXT,                -- ward
    CH0000 TEXT,                -- bed
    SQKSBM TEXT,                -- requesting department code
    SQKSMC TEXT,                -- requesting department
    SQYSXM TEXT,                -- requesting doctor
    ZDMC00 TEXT,                -- clinical diagnosis
    ZLXMID INTEGER,             -- item id (BM_ZLZD00)
    BBMC00 TEXT,                -- specimen kind
    BBBZ00 TEXT,                -- specimen remark
    TXM000 TEXT,                -- specimen barcode (digits)
    YQDH00 TEXT,                -- instrument
    YBH000 TEXT,                -- specimen number, unique per run date
    SQRQ00 TEXT,                -- request date
    SQSJ00 TEXT,
    CYRQ00 TEXT,                -- collection date
    CYSJ00 TEXT,
    BBSDRQ TEXT,                -- specimen date (arrival in the laboratory, or return)
    BBSDSJ TEXT,
    PYRQ00 TEXT,                -- run date
    CBGRQ0 TEXT,                -- report date
    CBGSJ0 TEXT,
    JGZT00 TEXT,                -- status: 0 requested, 1 2 4 5 in the laboratory,
                                -- 3 returned, 6 ready to print, 7 cancelled, 8 9 printed
    DYCS00 INTEGER,             -- print count; NULL counts as 0
    SFTJ00 TEXT DEFAULT 'N',    -- "N": an ordinary request ("Y": health-check batch)
    SFJM00 TEXT DEFAULT 'N',    -- "Y": confidential sample
    SFYB00 TEXT,                -- "Y": insurance patient
    BGYSZ0 TEXT,                -- colour of the name on the desk: "R,G,B"
    BGRYGB INTEGER,             -- staff number of the reporter
    SHRYGB INTEGER              -- staff number of the auditor
);
CREATE INDEX JY_YW0000_BRID00 ON JY_YW0000 (BRID00);
CREATE INDEX JY_YW0000_TXM000 ON JY_YW0000 (TXM000);
CREATE INDEX JY_YW0000_MZKID0 ON JY_YW0000 (MZKID0);
CREATE INDEX JY_YW0000_ZYHGHH ON JY_YW0000 (ZYHGHH);
CREATE INDEX JY_YW0000_PYRQ00 ON JY_YW0000 (PYRQ00, YBH000);
CREATE INDEX JY_YW0000_CBGRQ0 ON JY_YW0000 (CBGRQ0);
CREATE INDEX JY_YW0000_SQRQ00 ON JY_YW0000 (SQRQ00);

-- Report items (what a result line reports), with units, reference ranges and critical
-- limits. A qualitative item has a normal value CKZ000 instead of limits.
CREATE TABLE JY_BGXMZD (
    BGXMID INTEGER PRIMARY KEY,
    ZLXMID INTEGER, -- the request item it belongs to
    BZBM00 TEXT,    -- standard code
    BGXMMC TEXT,    -- name
    JGDW00 TEXT,    -- unit
    CKFW00 TEXT,    -- reference range as printed
    CKXX00 REAL,    -- reference range, low
    CKSX00 REAL,    -- reference range, high
    WJXX00 REAL,    -- critical limit, low
    WJSX00 REAL,    -- critical limit, high
    CKZ000 TEXT,    -- normal value of a qualitative item
    JYFF00 TEXT,    -- method
    DYSX00 INTEGER  -- print order
);
CREATE INDEX JY_BGXMZD_ZLXMID ON JY_BGXMZD (ZLXMID);

-- Ordinary results: one row per report item of a specimen.
CREATE TABLE JY_JYJG00 (
    PYRQ00 TEXT NOT NULL,
    YBH000 TEXT NOT NULL,
    BGXMID INTEGER NOT NULL,
    JYJG00 TEXT, -- result as reported
    JGZCBZ TEXT, -- flag shown beside it: "↑" high, "↓" low, "*" abnormal qualitative
    DYSX00 INTEGER
);
CREATE UNIQUE INDEX JY_JYJG00_PK ON JY_JYJG00 (PYRQ00, YBH000, BGXMID);

-- Organisms.
CREATE TABLE JY_XJZD00 (
    XJID00 TEXT PRIMARY KEY,
    XJYWMC TEXT, -- English name
    ZWMC00 TEXT  -- Chinese name
);

-- Antibiotics.
CREATE TABLE JY_KSSZD0 (
    KSSID0 TEXT PRIMARY KEY,
    ZWMC00 TEXT, -- Chinese name
    YWMC00 TEXT, -- English name
    MCSX00 TEXT, -- abbreviation
    XH0000 INTEGER -- order on the report
);

-- Organisms identified in a specimen.
CREATE TABLE JY_XJJG00 (
    PYRQ00 TEXT NOT NULL,
    YBH000 TEXT NOT NULL,
    XJID00 TEXT NOT NULL,
    XJJG00 TEXT, -- finding, e.g. a colony count
    XJMS00 TEXT  -- description
);
CREATE UNIQUE INDEX JY_XJJG00_PK ON JY_XJJG00 (PYRQ00, YBH000, XJID00);

-- Antibiotic sensitivities of an organism.
CREATE TABLE JY_XJBGJG (
    BGJGID INTEGER PRIMARY KEY,
    PYRQ00 TEXT NOT NULL,
    YBH000 TEXT NOT NULL,
    XJID00 TEXT NOT NULL,
    KSSID0 TEXT NOT NULL,
    XJJG00 TEXT,
    YMJG00 TEXT, -- MIC
    YMJGKB TEXT, -- disc diffusion zone (mm)
    YMSM00 TEXT, -- interpretation: 敏感 / 中介 / 耐药
    JGBZ00 TEXT  -- S / I / R
);
CREATE INDEX JY_XJBGJG_YBH000 ON JY_XJBGJG (PYRQ00, YBH000, XJID00);

-- Microbiology comments of a specimen.
CREATE TABLE JY_XJJGPY (
    PYRQ00 TEXT NOT NULL,
    YBH000 TEXT NOT NULL,
    LCPY00 TEXT, -- specimen comment
    ZJPY00 TEXT, -- expert comment
    BZ0000 TEXT
);
CREATE INDEX JY_XJJGPY_YBH000 ON JY_XJJGPY (PYRQ00, YBH000);

-- Specimens the laboratory sent back, with the reason.
CREATE TABLE JY_BBTHJL (
    TXM000 TEXT NOT NULL,
    THYY00 TEXT, -- reason
    THRYGB INTEGER, -- staff number of who returned it
    THRQ00 TEXT,
    THSJ00 TEXT
);
CREATE INDEX JY_BBTHJL_TXM000 ON JY_BBTHJL (TXM000);

------------------------------------------------------------------------------------------
-- Register of the hospital's other information system
------------------------------------------------------------------------------------------

CREATE TABLE sick_basic_info (
    sick_id    TEXT PRIMARY KEY,
    CASE_NO    TEXT, -- case number; matches BM_BRXXB0.BRBLH0
    ic_card_id TEXT, -- number of the patient's card
    sick_name  TEXT,
    sex        TEXT,
    birthday   TEXT
);
CREATE INDEX sick_basic_info_card ON sick_basic_info (ic_card_id);

------------------------------------------------------------------------------------------
-- Views
------------------------------------------------------------------------------------------

-- Request items with the item's short name and the names of reporter and auditor.
CREATE VIEW VW_JY_YW0000 AS
SELECT a.*, z.ZLXMJC, r.YGXM00 AS BGRXM0, s.YGXM00 AS JYRXM0
FROM JY_YW0000 a
LEFT JOIN BM_ZLZD00 z ON z.ZLXMID = a.ZLXMID
LEFT JOIN BM_YGBM00 r ON r.YGBH00 = a.BGRYGB
LEFT JOIN BM_YGBM00 s ON s.YGBH00 = a.SHRYGB;

-- Ordinary results with their report item's code, name, unit, range and method.
CREATE VIEW VW_JY_JYJG00 AS
SELECT a.PYRQ00, a.YBH000, a.BGXMID, b.BZBM00, b.BGXMMC, a.JYJG00, a.JGZCBZ, b.JGDW00,
       b.CKFW00, b.JYFF00, COALESCE(a.DYSX00, b.DYSX00) AS DYSX00
FROM JY_JYJG00 a
JOIN JY_BGXMZD b ON b.BGXMID = a.BGXMID;

-- Organisms of a specimen with their names and the specimen's remark and status.
CREATE VIEW VW_JY_XJJG00 AS
SELECT a.PYRQ00, a.YBH000, a.XJID00, b.XJYWMC, b.ZWMC00, a.XJJG00, y.BBBZ00, y.JGZT00,
       a.XJMS00
FROM JY_XJJG00 a
LEFT JOIN JY_XJZD00 b ON b.XJID00 = a.XJID00
LEFT JOIN JY_YW0000 y ON y.PYRQ00 = a.PYRQ00 AND y.YBH000 = a.YBH000;

-- One row per returned specimen for the return receipt.
CREATE VIEW VW_JY_BBTHDY AS
SELECT t.TXM000, y.BRID00, y.BRXM00, y.XB0000, y.NL0000, y.ZYHGHH,
       COALESCE(y.BQMC00, y.SQKSMC) AS BQMC00, y.CH0000, y.SQKSMC, y.ZLXMID,
       t.THYY00, y.BBSDRQ, y.BBSDSJ, e.YGXM00 AS THRXM0
FROM JY_BBTHJL t
JOIN JY_YW0000 y ON y.YWID00 = (SELECT MIN(YWID00) FROM JY_YW0000 WHERE TXM000 = t.TXM000)
LEFT JOIN BM_YGBM00 e ON e.YGBH00 = t.THRYGB;

-- Staff rights with the staff member's name.
CREATE VIEW VW_JY_YGQXZD AS
SELECT q.YGBH00, g.YGXM00, q.QXLX00, q.QXGNDH, q.YQDH00
FROM XT_YGQX00 q
LEFT JOIN BM_YGBM00 g ON g.YGBH00 = q.YGBH00;
