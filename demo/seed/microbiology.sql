-- Microbiology of the demo: the urine culture of 周杰 (barcode 100000000901) grew two
-- organisms, each with antibiotic sensitivities, and carries a specimen and an expert comment.
-- His sputum culture (100000000902) has neither results nor organisms.

CREATE TEMP TABLE demo_organism (TXM000 TEXT, XJID00 TEXT, XJJG00 TEXT, XJMS00 TEXT);
INSERT INTO demo_organism VALUES
    ('100000000901', 'ECO', '≥10^5 CFU/mL', '产超广谱β-内酰胺酶（ESBLs）'),
    ('100000000901', 'KPN', '10^4 CFU/mL', NULL);

-- MIC in mg/L, zone in mm, interpretation.
CREATE TEMP TABLE demo_sensitivity (TXM000 TEXT, XJID00 TEXT, KSSID0 TEXT, YMJG00 TEXT,
                                    YMJGKB TEXT, JGBZ00 TEXT);
INSERT INTO demo_sensitivity VALUES
    ('100000000901', 'ECO', 'AMP', '>=32', '6', 'R'),
    ('100000000901', 'ECO', 'SAM', '16', '13', 'I'),
    ('100000000901', 'ECO', 'TZP', '<=4', '23', 'S'),
    ('100000000901', 'ECO', 'CXM', '>=64', '6', 'R'),
    ('100000000901', 'ECO', 'CRO', '>=64', '8', 'R'),
    ('100000000901', 'ECO', 'CAZ', '16', '16', 'R'),
    ('100000000901', 'ECO', 'IPM', '<=0.25', '28', 'S'),
    ('100000000901', 'ECO', 'GEN', '<=1', '20', 'S'),
    ('100000000901', 'ECO', 'LEV', '>=8', '10', 'R'),
    ('100000000901', 'ECO', 'SXT', '>=320', '6', 'R'),
    ('100000000901', 'KPN', 'AMP', '>=32', '6', 'R'),
    ('100000000901', 'KPN', 'TZP', '<=4', '24', 'S'),
    ('100000000901', 'KPN', 'CRO', '<=1', '29', 'S'),
    ('100000000901', 'KPN', 'IPM', '<=0.25', '30', 'S'),
    ('100000000901', 'KPN', 'LEV', '<=0.12', '27', 'S');

INSERT INTO JY_XJJG00 (PYRQ00, YBH000, XJID00, XJJG00, XJMS00)
SELECT s.PYRQ00, s.YBH000, o.XJID00, o.XJJG00, o.XJMS00
FROM demo_organism o
JOIN (SELECT DISTINCT TXM000, PYRQ00, YBH000 FROM JY_YW0000 WHERE YBH000 IS NOT NULL) s
    ON s.TXM000 = o.TXM000
ORDER BY o.rowid;

INSERT INTO JY_XJBGJG (PYRQ00, YBH000, XJID00, KSSID0, XJJG00, YMJG00, YMJGKB, YMSM00, JGBZ00)
SELECT s.PYRQ00, s.YBH000, t.XJID00, t.KSSID0, o.XJJG00, t.YMJG00, t.YMJGKB,
       CASE t.JGBZ00 WHEN 'S' THEN '敏感' WHEN 'I' THEN '中介' ELSE '耐药' END, t.JGBZ00
FROM demo_sensitivity t
JOIN demo_organism o ON o.TXM000 = t.TXM000 AND o.XJID00 = t.XJID00
JOIN (SELECT DISTINCT TXM000, PYRQ00, YBH000 FROM JY_YW0000 WHERE YBH000 IS NOT NULL) s
    ON s.TXM000 = t.TXM000
ORDER BY t.rowid;

INSERT INTO JY_XJJGPY (PYRQ00, YBH000, LCPY00, ZJPY00, BZ0000)
SELECT PYRQ00, YBH000, '中段尿标本，送检及时，符合培养要求。',
       '大肠埃希菌产ESBLs，建议选用碳青霉烯类或哌拉西林/他唑巴坦，并注意接触隔离。', NULL
FROM JY_YW0000 WHERE TXM000 = '100000000901' LIMIT 1;

DROP TABLE demo_sensitivity;
DROP TABLE demo_organism;

-- Specimens the laboratory sent back. 刘洋's second specimen has reached the print limit;
-- 吴芳's returned specimen has no record here.
INSERT INTO JY_BBTHJL (TXM000, THYY00, THRYGB, THRQ00, THSJ00) VALUES
    ('100000000105', '标本溶血，请重新采集', 1002, DEMO_DAY(0), '09:05:00'),
    ('100000000401', '标本量不足，请重新留取', 1002, DEMO_DAY(0), '09:12:00'),
    ('100000000402', '抗凝管使用错误', 1002, DEMO_DAY(0), '09:20:00');
