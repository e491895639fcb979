-- Estimates (견적서 and its sister kinds) and purchase orders (발주서), each a header with lines.
-- Text widths are the CP949 byte cuts the writers apply; UTF8 characters always cover them.
-- Lines go with their header: that cascade lives with the other foreign keys.

CREATE SEQUENCE GE_ESTIMATE;
CREATE SEQUENCE GE_ES_DETAIL;
CREATE SEQUENCE GE_BALJU;
CREATE SEQUENCE GE_BA_DETAIL;

CREATE TABLE estimate (
  es_no         INTEGER NOT NULL PRIMARY KEY,
  es_date       VARCHAR(10),
  es_cu_no      INTEGER DEFAULT 0,
  es_cucode     VARCHAR(20),
  es_susin      VARCHAR(30),
  es_reference  VARCHAR(40),
  es_tel        VARCHAR(30),
  es_fax        VARCHAR(30),
  es_da_no      INTEGER DEFAULT 0,
  es_dacode     VARCHAR(20),
  es_damdang    VARCHAR(30),
  es_handphon   VARCHAR(30),
  es_mail       VARCHAR(40),
  es_gum        DOUBLE PRECISION DEFAULT 0,
  es_msg1       VARCHAR(100),
  es_msg2       VARCHAR(100),
  es_msg3       VARCHAR(100),
  es_msg4       VARCHAR(100),
  -- 견적서, 수주서, 납품서, 청구서, 납품및청구서
  es_kb_gubun   VARCHAR(20),
  -- kept as typed, the entry form does not validate it
  es_delivery   VARCHAR(10),
  -- N no line delivered, M some, Y all
  es_state      VARCHAR(1) DEFAULT 'N',
  -- no window writes these two; the list shows whatever an older database brought along
  es_enddate    VARCHAR(100),
  es_condition  VARCHAR(100)
);

CREATE TABLE es_detail (
  ed_no         INTEGER NOT NULL PRIMARY KEY,
  ed_dno        INTEGER DEFAULT 0,
  ed_date       VARCHAR(10),
  ed_pr_no      INTEGER DEFAULT 0,
  ed_prcode     VARCHAR(20),
  ed_pummyung   VARCHAR(40),
  ed_gukuk      VARCHAR(30),
  ed_danwi      VARCHAR(30),
  ed_su         DOUBLE PRECISION DEFAULT 0,
  ed_dan        DOUBLE PRECISION DEFAULT 0,
  ed_salegum    DOUBLE PRECISION DEFAULT 0,
  ed_salevat    DOUBLE PRECISION DEFAULT 0,
  ed_salesum    DOUBLE PRECISION DEFAULT 0,
  ed_message    VARCHAR(100),
  -- I 포함, O 별도, N 면세, Z 영세율, E 없음
  ed_vat        VARCHAR(1),
  -- N open, Y taken into a sale
  ed_state      VARCHAR(1) DEFAULT 'N',
  ed_nab_date   VARCHAR(10) DEFAULT ''
);

-- Purchase orders mirror estimates, without the kind and the two legacy texts.
CREATE TABLE balju (
  ba_no         INTEGER NOT NULL PRIMARY KEY,
  ba_date       VARCHAR(10),
  ba_cu_no      INTEGER DEFAULT 0,
  ba_cucode     VARCHAR(20),
  ba_susin      VARCHAR(30),
  ba_reference  VARCHAR(40),
  ba_tel        VARCHAR(30),
  ba_fax        VARCHAR(30),
  ba_da_no      INTEGER DEFAULT 0,
  ba_dacode     VARCHAR(20),
  ba_damdang    VARCHAR(30),
  ba_handphon   VARCHAR(30),
  ba_mail       VARCHAR(40),
  ba_gum        DOUBLE PRECISION DEFAULT 0,
  ba_msg1       VARCHAR(100),
  ba_msg2       VARCHAR(100),
  ba_msg3       VARCHAR(100),
  ba_msg4       VARCHAR(100),
  -- planned receipt (입고예정), as typed
  ba_delivery   VARCHAR(10),
  ba_state      VARCHAR(1) DEFAULT 'N'
);

CREATE TABLE ba_detail (
  bad_no        INTEGER NOT NULL PRIMARY KEY,
  bad_dno       INTEGER DEFAULT 0,
  bad_date      VARCHAR(10),
  bad_pr_no     INTEGER DEFAULT 0,
  bad_prcode    VARCHAR(20),
  bad_pummyung  VARCHAR(40),
  bad_gukuk     VARCHAR(30),
  bad_danwi     VARCHAR(30),
  bad_su        DOUBLE PRECISION DEFAULT 0,
  bad_dan       DOUBLE PRECISION DEFAULT 0,
  bad_salegum   DOUBLE PRECISION DEFAULT 0,
  bad_salevat   DOUBLE PRECISION DEFAULT 0,
  bad_salesum   DOUBLE PRECISION DEFAULT 0,
  bad_message   VARCHAR(100),
  bad_vat       VARCHAR(1),
  -- N open, Y taken into a purchase
  bad_state     VARCHAR(1) DEFAULT 'N',
  bad_nab_date  VARCHAR(10) DEFAULT ''
);

-- Lists and the daily report read headers by period; master deletes and merges go by key.
CREATE INDEX IX_ESTIMATE_ES_DATE ON estimate(es_date);
CREATE INDEX IX_ESTIMATE_ES_CU_NO ON estimate(es_cu_no);
CREATE INDEX IX_ESTIMATE_ES_DA_NO ON estimate(es_da_no);
CREATE INDEX IX_ES_DETAIL_ED_DNO ON es_detail(ed_dno);
CREATE INDEX IX_ES_DETAIL_ED_PR_NO ON es_detail(ed_pr_no);

CREATE INDEX IX_BALJU_BA_DATE ON balju(ba_date);
CREATE INDEX IX_BALJU_BA_CU_NO ON balju(ba_cu_no);
CREATE INDEX IX_BALJU_BA_DA_NO ON balju(ba_da_no);
CREATE INDEX IX_BA_DETAIL_BAD_DNO ON ba_detail(bad_dno);
CREATE INDEX IX_BA_DETAIL_BAD_PR_NO ON ba_detail(bad_pr_no);

SET TERM ^ ;

CREATE TRIGGER ESTIMATE_BI FOR estimate ACTIVE BEFORE INSERT POSITION 0 AS
BEGIN
  IF (NEW.es_no IS NULL OR NEW.es_no = 0) THEN NEW.es_no = NEXT VALUE FOR GE_ESTIMATE;
END^

CREATE TRIGGER ES_DETAIL_BI FOR es_detail ACTIVE BEFORE INSERT POSITION 0 AS
BEGIN
  IF (NEW.ed_no IS NULL OR NEW.ed_no = 0) THEN NEW.ed_no = NEXT VALUE FOR GE_ES_DETAIL;
END^

CREATE TRIGGER BALJU_BI FOR balju ACTIVE BEFORE INSERT POSITION 0 AS
BEGIN
  IF (NEW.ba_no IS NULL OR NEW.ba_no = 0) THEN NEW.ba_no = NEXT VALUE FOR GE_BALJU;
END^

CREATE TRIGGER BA_DETAIL_BI FOR ba_detail ACTIVE BEFORE INSERT POSITION 0 AS
BEGIN
  IF (NEW.bad_no IS NULL OR NEW.bad_no = 0) THEN NEW.bad_no = NEXT VALUE FOR GE_BA_DETAIL;
END^

SET TERM ; ^
