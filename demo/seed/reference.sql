-- Reference data of the demo hospital: hospitals, systems, parameters, card kinds,
-- instruments, item and result dictionaries, organisms, antibiotics and staff rights.

INSERT INTO XT_YYXX00 (YYID00, YYMC00, YYJC00, YYDZ00, LXDH00) VALUES
    ('100001', '示例市第一人民医院', '市一医院', '示例市健康路1号', '0591-80000001');

-- Hospital cards of these hospitals are accepted (the second is the hospital's eastern campus).
INSERT INTO IC_YYID00 (YYID00, YYMC00) VALUES
    ('100001', '示例市第一人民医院'),
    ('100002', '示例市第一人民医院东院');

-- Systems and how each signs staff in. "A" is this station (start-up check with user "0"),
-- "J" its staff desk; "8" and "Z" sign in by IC card.
INSERT INTO XT_YYXT00 (XTDM00, XTMC00, DLFS00, MMXSF0) VALUES
    ('A', '检验自助取单', '0', '1'),
    ('J', '检验门诊取单', 'Z', '0'),
    ('8', '门诊收费', '1', '0'),
    ('Z', '住院护士站', '2', '1');

-- Parameters the station reads. JY_BGDZDDYCS: a report or receipt prints while its print
-- count is below it. JY_SGZZQDYGBH: staff numbers allowed to use the desk (whole numbers:
-- 100 is not permitted by 1001).
-- IC_YBYYJKLM: window class of the insurance interface program. IC_BBH: lowest card-reader
-- library version allowed.
INSERT INTO XT_XTCS00 (NAME00, VALUE0, SM0000, XTDM00) VALUES
    ('JY_BGDZDDYCS', 2, '检验报告单最大打印次数', 'J'),
    ('JY_SGZZQDYGBH', '1001,1002,1003,1004,1006,1007,1008', '允许使用门诊取单模块的员工编号', 'J'),
    ('IC_YBYYJKLM', 'TfrmYBJK', '医保接口程序窗口类名', 'A'),
    ('IC_BBH', 1, '读卡动态库最低版本', 'A');

-- Card kinds. SYBZ00 "0" means not in use; otherwise it orders the kinds of a group code.
INSERT INTO IC_KLDM00 (KLDH00, KLMC00, KLLB00, KHQZBH, SYBZ00) VALUES
    ('ALL', '全部卡类', NULL, NULL, '1'),
    ('YY-ALL', '全部院内卡', '0', NULL, '1'),
    ('YB-ALL', '全部医保卡', '1', NULL, '1'),
    ('SLE4442', '院内IC卡', '0', NULL, '1'),
    ('CK', '磁卡', '0', NULL, '2'),
    ('JMCK', '加密磁卡', '0', NULL, '2'),
    ('YB-CPUK', '社保CPU卡', '1', 'CPUK', '3'),
    ('YB-FZYB', '市医保卡', '1', 'FZYB', '4'),
    ('YB-FJYB', '省医保卡', '1', 'FJYB', '5'),
    ('YB-MTYB', '铁路医保卡', '1', 'MTYB', '6'),
    ('YB-LYYB', '异地医保卡', '1', 'LYYB', '0'),
    ('YB-SFZH', '身份证登记卡', '1', 'SFZH', '7'),
    ('YB-NPYB', '农保登记卡', '1', 'NPYB', '8');

INSERT INTO JY_YQZD00 (YQDH00, YQMC00, ZDMC00) VALUES
    ('XN01', '血液分析仪', '临检组'),
    ('UA01', '尿液分析仪', '临检组'),
    ('AU01', '生化分析仪', '生化组'),
    ('CA01', '凝血分析仪', '临检组'),
    ('MY01', '化学发光免疫分析仪', '免疫组'),
    ('XJ01', '微生物鉴定药敏分析仪', '微生物组'),
    ('WS01', '外送检验', '外送');

-- Requestable laboratory items.
INSERT INTO BM_ZLZD00 (ZLXMID, ZLXMJC, ZLXMMC, BBMC00, YQDH00, XMLB00, SFJM00, DJ0000) VALUES
    (101, '血常规', '血细胞分析（五分类）', '全血', 'XN01', 'PT', 'N', 20),
    (102, '尿常规', '尿液分析', '尿液', 'UA01', 'PT', 'N', 10),
    (103, '肝功能', '肝功能八项', '血清', 'AU01', 'PT', 'N', 60),
    (104, '肾功能', '肾功能三项', '血清', 'AU01', 'PT', 'N', 30),
    (105, '血糖', '空腹血糖', '血清', 'AU01', 'PT', 'N', 5),
    (106, '血脂', '血脂四项', '血清', 'AU01', 'PT', 'N', 40),
    (107, '凝血四项', '凝血功能四项', '血浆', 'CA01', 'PT', 'N', 80),
    (108, '电解质', '电解质三项', '血清', 'AU01', 'PT', 'N', 25),
    (109, 'CRP', 'C反应蛋白', '血清', 'AU01', 'PT', 'N', 30),
    (110, 'HIV抗体', '人类免疫缺陷病毒抗体', '血清', 'MY01', 'PT', 'Y', 50),
    (111, '乙肝五项', '乙型肝炎病毒标志物', '血清', 'MY01', 'PT', 'N', 90),
    (201, '尿培养', '尿培养+药敏', '中段尿', 'XJ01', 'XJ', 'N', 120),
    (202, '血培养', '血培养+药敏', '血液', 'XJ01', 'XJ', 'N', 150),
    (203, '痰培养', '痰培养+药敏', '痰', 'XJ01', 'XJ', 'N', 120),
    (900, '基因检测', '外送基因检测', '全血', 'WS01', 'PT', 'N', 800);

-- Report items with units, ranges and critical limits.
INSERT INTO JY_BGXMZD (BGXMID, ZLXMID, BZBM00, BGXMMC, JGDW00, CKFW00, CKXX00, CKSX00,
                       WJXX00, WJSX00, CKZ000, JYFF00, DYSX00) VALUES
    (10101, 101, 'WBC', '白细胞计数', '10^9/L', '3.5-9.5', 3.5, 9.5, 1.0, 30.0, NULL, '电阻抗法', 1),
    (10102, 101, 'NEUT%', '中性粒细胞百分比', '%', '40-75', 40, 75, NULL, NULL, NULL, '流式细胞术', 2),
    (10103, 101, 'RBC', '红细胞计数', '10^12/L', '4.3-5.8', 4.3, 5.8, NULL, NULL, NULL, '电阻抗法', 3),
    (10104, 101, 'HGB', '血红蛋白', 'g/L', '130-175', 130, 175, 50, 200, NULL, '比色法', 4),
    (10105, 101, 'PLT', '血小板计数', '10^9/L', '125-350', 125, 350, 20, 1000, NULL, '电阻抗法', 5),
    (10201, 102, 'PRO', '尿蛋白', NULL, '阴性', NULL, NULL, NULL, NULL, '阴性', '干化学法', 1),
    (10202, 102, 'GLU', '尿糖', NULL, '阴性', NULL, NULL, NULL, NULL, '阴性', '干化学法', 2),
    (10203, 102, 'PH', '酸碱度', NULL, '5.0-8.0', 5.0, 8.0, NULL, NULL, NULL, '干化学法', 3),
    (10204, 102, 'WBC', '尿白细胞', '/μL', '0-25', 0, 25, NULL, NULL, NULL, '流式细胞术', 4),
    (10301, 103, 'ALT', '谷丙转氨酶', 'U/L', '9-50', 9, 50, NULL, 1000, NULL, '速率法', 1),
    (10302, 103, 'AST', '谷草转氨酶', 'U/L', '15-40', 15, 40, NULL, 1000, NULL, '速率法', 2),
    (10303, 103, 'TBIL', '总胆红素', 'μmol/L', '0-26', 0, 26, NULL, 340, NULL, '钒酸盐氧化法', 3),
    (10304, 103, 'ALB', '白蛋白', 'g/L', '40-55', 40, 55, 15, NULL, NULL, '溴甲酚绿法', 4),
    (10401, 104, 'UREA', '尿素', 'mmol/L', '3.1-8.0', 3.1, 8.0, NULL, 35, NULL, '脲酶法', 1),
    (10402, 104, 'CREA', '肌酐', 'μmol/L', '57-111', 57, 111, NULL, 700, NULL, '酶法', 2),
    (10403, 104, 'UA', '尿酸', 'μmol/L', '208-428', 208, 428, NULL, NULL, NULL, '尿酸酶法', 3),
    (10501, 105, 'GLU', '葡萄糖', 'mmol/L', '3.9-6.1', 3.9, 6.1, 2.2, 25.0, NULL, '己糖激酶法', 1),
    (10601, 106, 'TC', '总胆固醇', 'mmol/L', '<5.2', NULL, 5.2, NULL, NULL, NULL, '酶法', 1),
    (10602, 106, 'TG', '甘油三酯', 'mmol/L', '<1.7', NULL, 1.7, NULL, NULL, NULL, '酶法', 2),
    (10603, 106, 'HDL-C', '高密度脂蛋白胆固醇', 'mmol/L', '>1.04', 1.04, NULL, NULL, NULL, NULL, '直接法', 3),
    (10604, 106, 'LDL-C', '低密度脂蛋白胆固醇', 'mmol/L', '<3.4', NULL, 3.4, NULL, NULL, NULL, '直接法', 4),
    (10701, 107, 'PT', '凝血酶原时间', 's', '9.4-12.5', 9.4, 12.5, NULL, 30, NULL, '凝固法', 1),
    (10702, 107, 'APTT', '活化部分凝血活酶时间', 's', '25.1-36.5', 25.1, 36.5, NULL, 70, NULL, '凝固法', 2),
    (10703, 107, 'FIB', '纤维蛋白原', 'g/L', '2.0-4.0', 2.0, 4.0, 1.0, NULL, NULL, 'Clauss法', 3),
    (10704, 107, 'TT', '凝血酶时间', 's', '10.3-16.6', 10.3, 16.6, NULL, NULL, NULL, '凝固法', 4),
    (10801, 108, 'K', '钾', 'mmol/L', '3.5-5.3', 3.5, 5.3, 2.8, 6.2, NULL, '离子选择电极法', 1),
    (10802, 108, 'NA', '钠', 'mmol/L', '137-147', 137, 147, 120, 160, NULL, '离子选择电极法', 2),
    (10803, 108, 'CL', '氯', 'mmol/L', '99-110', 99, 110, NULL, NULL, NULL, '离子选择电极法', 3),
    (10901, 109, 'CRP', 'C反应蛋白', 'mg/L', '0-10', 0, 10, NULL, NULL, NULL, '免疫比浊法', 1),
    (11001, 110, 'HIV', 'HIV抗体', NULL, '阴性', NULL, NULL, NULL, NULL, '阴性', '化学发光法', 1),
    (11101, 111, 'HBSAG', '乙肝表面抗原', NULL, '阴性', NULL, NULL, NULL, NULL, '阴性', '化学发光法', 1),
    (11102, 111, 'HBSAB', '乙肝表面抗体', NULL, '阴性', NULL, NULL, NULL, NULL, '阴性', '化学发光法', 2),
    (11103, 111, 'HBEAG', '乙肝e抗原', NULL, '阴性', NULL, NULL, NULL, NULL, '阴性', '化学发光法', 3),
    (11104, 111, 'HBEAB', '乙肝e抗体', NULL, '阴性', NULL, NULL, NULL, NULL, '阴性', '化学发光法', 4),
    (11105, 111, 'HBCAB', '乙肝核心抗体', NULL, '阴性', NULL, NULL, NULL, NULL, '阴性', '化学发光法', 5),
    (90001, 900, 'GENE', '基因检测结果', NULL, '见报告', NULL, NULL, NULL, NULL, NULL, '测序法', 1);

INSERT INTO JY_XJZD00 (XJID00, XJYWMC, ZWMC00) VALUES
    ('ECO', 'Escherichia coli', '大肠埃希菌'),
    ('KPN', 'Klebsiella pneumoniae', '肺炎克雷伯菌'),
    ('SAU', 'Staphylococcus aureus', '金黄色葡萄球菌'),
    ('PAE', 'Pseudomonas aeruginosa', '铜绿假单胞菌'),
    ('EFA', 'Enterococcus faecalis', '粪肠球菌');

INSERT INTO JY_KSSZD0 (KSSID0, ZWMC00, YWMC00, MCSX00, XH0000) VALUES
    ('AMP', '氨苄西林', 'Ampicillin', 'AMP', 1),
    ('SAM', '氨苄西林/舒巴坦', 'Ampicillin/Sulbactam', 'SAM', 2),
    ('TZP', '哌拉西林/他唑巴坦', 'Piperacillin/Tazobactam', 'TZP', 3),
    ('CXM', '头孢呋辛', 'Cefuroxime', 'CXM', 4),
    ('CRO', '头孢曲松', 'Ceftriaxone', 'CRO', 5),
    ('CAZ', '头孢他啶', 'Ceftazidime', 'CAZ', 6),
    ('IPM', '亚胺培南', 'Imipenem', 'IPM', 7),
    ('GEN', '庆大霉素', 'Gentamicin', 'GEN', 8),
    ('LEV', '左氧氟沙星', 'Levofloxacin', 'LEV', 9),
    ('SXT', '复方新诺明', 'Trimethoprim/Sulfamethoxazole', 'SXT', 10),
    ('VAN', '万古霉素', 'Vancomycin', 'VAN', 11);

-- Confidential samples of the immunology analyser may be viewed by these staff members.
INSERT INTO XT_YGQX00 (YGBH00, QXLX00, QXGNDH, YQDH00) VALUES
    (1001, 'JGCL', 'CKJM', 'MY01'),
    (1003, 'JGCL', 'CKJM', 'MY01'),
    (1003, 'JGCL', 'CKJM', 'XJ01');

-- Session rows of earlier days (the station removes those three days old and older).
INSERT INTO XT_XTLJ00 (IP0000, XTDM00, PROGRAM, SID000, serial, LJRQ00, LJSJ00, BZ0000) VALUES
    ('192.168.10.21', 'A', 'lis-station+检验自助取单', '41', '1201', DEMO_DAY(-5), '07:58:12', 'KX_HOSPITAL@0:0'),
    ('192.168.10.21', 'A', 'lis-station+检验自助取单', '44', '877', DEMO_DAY(-4), '07:59:40', 'KX_HOSPITAL@0:0'),
    ('192.168.10.22', 'J', 'lis-station+检验门诊取单', '57', '3302', DEMO_DAY(-3), '08:01:05', 'KX_HOSPITAL@0:0'),
    ('192.168.10.22', 'J', 'lis-station+检验门诊取单', '61', '409', DEMO_DAY(-1), '08:00:33', 'KX_HOSPITAL@0:0');
