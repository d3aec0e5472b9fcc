-- Demo laboratory request items. Each line below is one requested item; the full rows of
-- JY_YW0000 are made from it with the patient's and the item's data:
--   DAY      the day of request, collection, run and report, in days from today
--   JGZT00   0 requested, 1 received, 2 4 5 in the laboratory, 3 returned, 6 ready to print,
--            7 cancelled, 8 9 printed
--   YBH000   specimen number on the run date (NULL before the run); the run date is DAY
--   DYCS00   print count
-- Dates follow the status: collection and specimen date from status 1 on, the run date when
-- there is a specimen number, the report date for statuses 6, 8 and 9.

CREATE TEMP TABLE demo_request (
    BRID00 TEXT, TXM000 TEXT, ZLXMID INTEGER, DAY INTEGER, JGZT00 TEXT, YBH000 TEXT,
    DYCS00 INTEGER, MZZYBZ TEXT DEFAULT '0', MZKID0 TEXT, SFTJ00 TEXT DEFAULT 'N',
    BGYSZ0 TEXT, SQKSMC TEXT DEFAULT '内科门诊', ZDMC00 TEXT, BBBZ00 TEXT
);

-- 张伟: the full pickup. Printable today (one printed once, under the limit of 2), one
-- pending, one returned specimen; older reports yesterday, 7 and 8 days ago; one printed and
-- archived (status 9). Magnetic card 61000001 on his requests.
INSERT INTO demo_request (BRID00, TXM000, ZLXMID, DAY, JGZT00, YBH000, DYCS00, MZKID0, ZDMC00) VALUES
    ('20000001', '100000000101', 101, 0, '6', '0001', NULL, '000061000001', '上呼吸道感染'),
    ('20000001', '100000000102', 103, 0, '6', '0002', 0, '000061000001', '上呼吸道感染'),
    ('20000001', '100000000102', 104, 0, '6', '0002', 0, '000061000001', '上呼吸道感染'),
    ('20000001', '100000000103', 102, 0, '8', '0003', 1, '000061000001', '上呼吸道感染'),
    ('20000001', '100000000104', 105, 0, '2', '0004', NULL, '000061000001', '上呼吸道感染'),
    ('20000001', '100000000105', 107, 0, '3', NULL, NULL, '000061000001', '上呼吸道感染'),
    ('20000001', '100000000106', 106, -1, '6', '0001', NULL, '000061000001', '高脂血症'),
    ('20000001', '100000000107', 108, -7, '6', '0001', NULL, '000061000001', '高血压'),
    ('20000001', '100000000108', 109, -8, '6', '0001', NULL, '000061000001', '高血压'),
    ('20000001', '100000000109', 111, -30, '9', '0001', 1, '000061000001', '体检');

-- 李娜: only reports not yet out (received, in the laboratory, an item sent out).
-- Her requests carry her hospital card number as outpatient card id.
INSERT INTO demo_request (BRID00, TXM000, ZLXMID, DAY, JGZT00, YBH000, DYCS00, MZKID0, ZDMC00) VALUES
    ('20000002', '100000000201', 101, 0, '1', NULL, NULL, '110000100000002', '贫血'),
    ('20000002', '100000000202', 103, 0, '4', '0011', NULL, '110000100000002', '贫血'),
    ('20000002', '100000000202', 104, 0, '4', '0011', NULL, '110000100000002', '贫血'),
    ('20000002', '100000000203', 105, 0, '5', '0012', NULL, '110000100000002', '贫血'),
    ('20000002', '100000000204', 900, 0, '2', '0013', NULL, '110000100000002', '贫血');

-- 王芳: only items not yet collected (today and 3 days ago).
-- 刘洋: only returned specimens, one under the print limit and one at it.
-- 陈静: reports printed up to the limit.
-- 杨磊: inpatient requests only.
-- 赵敏: outpatient card id 88000007 of the other information system.
-- 黄强: no card id on the requests; found through that system's register.
INSERT INTO demo_request (BRID00, TXM000, ZLXMID, DAY, JGZT00, YBH000, DYCS00, MZZYBZ, MZKID0, ZDMC00) VALUES
    ('20000003', '100000000301', 101, 0, '0', NULL, NULL, '0', NULL, '发热待查'),
    ('20000003', '100000000302', 105, -3, '0', NULL, NULL, '0', NULL, '糖尿病'),
    ('20000004', '100000000401', 102, 0, '3', NULL, NULL, '0', NULL, '尿路感染'),
    ('20000004', '100000000402', 107, 0, '3', NULL, 2, '0', NULL, '术前检查'),
    ('20000005', '100000000501', 101, 0, '8', '0021', 2, '0', NULL, '体检'),
    ('20000005', '100000000502', 103, 0, '6', '0022', 3, '0', NULL, '脂肪肝'),
    ('20000006', '100000000601', 101, 0, '6', '0031', NULL, '1', NULL, '冠心病'),
    ('20000007', '100000000701', 101, 0, '6', '0041', NULL, '0', '88000007', '咳嗽'),
    ('20000008', '100000000801', 105, 0, '6', '0042', NULL, '0', NULL, '糖尿病');

-- 周杰: microbiology (urine culture with two organisms, a sputum culture without findings,
-- a blood culture still running).
-- 吴芳: a returned specimen that has no return record.
-- 徐明: a confidential sample (HIV antibody) and an ordinary one.
INSERT INTO demo_request (BRID00, TXM000, ZLXMID, DAY, JGZT00, YBH000, DYCS00, ZDMC00, BBBZ00) VALUES
    ('20000009', '100000000901', 201, 0, '6', '0051', NULL, '尿路感染', '中段尿'),
    ('20000009', '100000000902', 203, 0, '6', '0052', NULL, '肺部感染', NULL),
    ('20000009', '100000000903', 202, 0, '2', '0053', NULL, '发热待查', NULL),
    ('20000010', '100000001001', 105, 0, '3', NULL, NULL, '糖尿病', NULL),
    ('20000011', '100000001101', 110, 0, '6', '0061', NULL, '术前检查', NULL),
    ('20000011', '100000001102', 101, 0, '6', '0062', NULL, '术前检查', NULL);

-- 孙丽: name colours on the desk, a cancelled item (7) and a printed, archived one (9).
INSERT INTO demo_request (BRID00, TXM000, ZLXMID, DAY, JGZT00, YBH000, DYCS00, BGYSZ0, ZDMC00) VALUES
    ('20000012', '100000001201', 101, 0, '6', '0071', NULL, '255,200,200', '月经不调'),
    ('20000012', '100000001202', 103, 0, '7', '0072', NULL, '0, 128 ,255', '月经不调'),
    ('20000012', '100000001203', 105, 0, '8', '0073', 1, '300,0,0', '月经不调'),
    ('20000012', '100000001204', 108, 0, '6', '0074', NULL, 'abc', '月经不调'),
    ('20000012', '100000001205', 109, 0, '9', '0075', 2, NULL, '月经不调');

-- 马超: health-check batch only (SFTJ00 'Y').
INSERT INTO demo_request (BRID00, TXM000, ZLXMID, DAY, JGZT00, YBH000, SFTJ00, SQKSMC, ZDMC00) VALUES
    ('20000013', '100000001301', 101, 0, '6', '0081', 'Y', '体检中心', '体检'),
    ('20000013', '100000001302', 103, 0, '2', '0082', 'Y', '体检中心', '体检');

-- Card holders: insurance card (朱红), registration card (胡军), CPU card (郭涛), an infant of
-- 20 days (林小宝) and of 300 days (唐果), the patient with cards in every status (何平).
INSERT INTO demo_request (BRID00, TXM000, ZLXMID, DAY, JGZT00, YBH000, SQKSMC, ZDMC00) VALUES
    ('20000014', '100000001401', 106, 0, '6', '0091', '内科门诊', '高脂血症'),
    ('20000015', '100000001501', 101, 0, '6', '0092', '内科门诊', '贫血'),
    ('20000016', '100000001601', 105, 0, '6', '0093', '内分泌科门诊', '糖尿病'),
    ('20000017', '100000001701', 101, 0, '6', '0094', '儿科门诊', '新生儿黄疸'),
    ('20000018', '100000001801', 104, 0, '6', '0095', '肾内科门诊', '慢性肾病'),
    ('20000019', '100000001901', 101, 0, '6', '0096', '儿科门诊', '腹泻');

INSERT INTO JY_YW0000 (
    SQDH00, BRID00, BRXM00, XB0000, CSRQ00, NL0000, BRLX00, MZZYBZ, ZYHGHH, MZKID0, BQMC00,
    CH0000, SQKSBM, SQKSMC, SQYSXM, ZDMC00, ZLXMID, BBMC00, BBBZ00, TXM000, YQDH00, YBH000,
    SQRQ00, SQSJ00, CYRQ00, CYSJ00, BBSDRQ, BBSDSJ, PYRQ00, CBGRQ0, CBGSJ0, JGZT00, DYCS00,
    SFTJ00, SFJM00, SFYB00, BGYSZ0, BGRYGB, SHRYGB)
SELECT 'SQ' || r.TXM000, r.BRID00, p.BRXM00, p.BRXB00, p.BRCSRQ,
       SF_BQ_CSRQTONL(p.BRCSRQ),
       CASE r.MZZYBZ WHEN '0' THEN '门诊' ELSE '住院' END,
       r.MZZYBZ,
       CASE r.MZZYBZ WHEN '0' THEN p.BRBLH0 ELSE 'Z' || substr(p.BRID00, -6) END,
       r.MZKID0,
       CASE r.MZZYBZ WHEN '0' THEN NULL ELSE '心内科病区' END,
       CASE r.MZZYBZ WHEN '0' THEN NULL ELSE '12' END,
       CASE r.MZZYBZ WHEN '0' THEN 'MZ01' ELSE 'ZY03' END,
       CASE r.MZZYBZ WHEN '0' THEN r.SQKSMC ELSE '心内科' END,
       '陈医生', r.ZDMC00, r.ZLXMID, z.BBMC00, r.BBBZ00, r.TXM000, z.YQDH00, r.YBH000,
       DEMO_DAY(r.DAY), '08:10:00',
       CASE WHEN r.JGZT00 <> '0' THEN DEMO_DAY(r.DAY) END,
       CASE WHEN r.JGZT00 <> '0' THEN '08:20:00' END,
       CASE WHEN r.JGZT00 <> '0' THEN DEMO_DAY(r.DAY) END,
       CASE WHEN r.JGZT00 <> '0' THEN '08:45:00' END,
       CASE WHEN r.YBH000 IS NOT NULL THEN DEMO_DAY(r.DAY) END,
       CASE WHEN r.JGZT00 IN ('6', '8', '9') THEN DEMO_DAY(r.DAY) END,
       CASE WHEN r.JGZT00 IN ('6', '8', '9') THEN '10:30:00' END,
       r.JGZT00, r.DYCS00, r.SFTJ00, z.SFJM00,
       CASE WHEN p.YBID00 IS NULL THEN 'N' ELSE 'Y' END,
       r.BGYSZ0,
       CASE WHEN r.JGZT00 IN ('6', '8', '9') THEN 1001 END,
       CASE WHEN r.JGZT00 IN ('6', '8', '9') THEN 1002 END
FROM demo_request r
JOIN BM_BRXXB0 p ON p.BRID00 = r.BRID00
JOIN BM_ZLZD00 z ON z.ZLXMID = r.ZLXMID
ORDER BY r.rowid;

DROP TABLE demo_request;
