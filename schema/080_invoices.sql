-- Tax invoices (tex/texdetail), bills (bil/bildetail) and the monthly serial
-- counter shared by both. Documents keep a copy of the partner's data as it
-- was when written: no column refers to a customer or to the source deals
-- (the deals carry cs_tax instead).

CREATE TABLE tex (
  te_no          INTEGER NOT NULL PRIMARY KEY,
  te_date        VARCHAR(10),
  te_bun1        VARCHAR(4),
  te_bun2        VARCHAR(4),
  te_yc          VARCHAR(1),
  te_gubun       VARCHAR(4),
  te_salegum     DOUBLE PRECISION DEFAULT 0,
  te_salevat     DOUBLE PRECISION DEFAULT 0,
  te_salesum     DOUBLE PRECISION DEFAULT 0,
  te_saup        VARCHAR(15),
  te_name        VARCHAR(40),
  te_captain     VARCHAR(30),
  te_add1        VARCHAR(70),
  te_add2        VARCHAR(70),
  te_uptae       VARCHAR(40),
  te_jongmok     VARCHAR(40),
  te_return      VARCHAR(10),
  te_bigo        VARCHAR(200),
  te_money       DOUBLE PRECISION DEFAULT 0,
  te_moneycheck  DOUBLE PRECISION DEFAULT 0,
  te_bill        DOUBLE PRECISION DEFAULT 0,
  te_uncollect   DOUBLE PRECISION DEFAULT 0,
  te_method      VARCHAR(1),
  te_subcode     VARCHAR(4),
  te_damdang     VARCHAR(30),
  te_tel         VARCHAR(30),
  te_email       VARCHAR(70),
  te_damdang2    VARCHAR(30),
  te_tel2        VARCHAR(30),
  te_email2      VARCHAR(70),
  -- no default: a document written without a kind stays null and is shown without one
  te_doctype     VARCHAR(2)
);

-- Item rows have no position column; readers get them back in key order.
CREATE TABLE texdetail (
  de_no          INTEGER NOT NULL PRIMARY KEY,
  de_date        VARCHAR(10),
  de_product     VARCHAR(40),
  de_gukuk       VARCHAR(30),
  de_su          DOUBLE PRECISION DEFAULT 0,
  de_dan         DOUBLE PRECISION DEFAULT 0,
  de_salegum     DOUBLE PRECISION DEFAULT 0,
  de_salevat     DOUBLE PRECISION DEFAULT 0,
  de_salesum     DOUBLE PRECISION DEFAULT 0,
  de_wol         VARCHAR(2),
  de_il          VARCHAR(2),
  de_bigo        VARCHAR(20),
  de_dno         INTEGER DEFAULT 0
);

-- A bill has no VAT: bi_salesum is its total, which is its supply value.
CREATE TABLE bil (
  bi_no          INTEGER NOT NULL PRIMARY KEY,
  bi_date        VARCHAR(10),
  bi_bun1        VARCHAR(4),
  bi_bun2        VARCHAR(4),
  bi_yc          VARCHAR(1),
  bi_gubun       VARCHAR(4),
  bi_salesum     DOUBLE PRECISION DEFAULT 0,
  bi_saup        VARCHAR(15),
  bi_name        VARCHAR(40),
  bi_captain     VARCHAR(30),
  bi_add1        VARCHAR(70),
  bi_add2        VARCHAR(70),
  bi_uptae       VARCHAR(40),
  bi_jongmok     VARCHAR(40),
  bi_return      VARCHAR(10),
  bi_bigo        VARCHAR(200),
  bi_money       DOUBLE PRECISION DEFAULT 0,
  bi_moneycheck  DOUBLE PRECISION DEFAULT 0,
  bi_bill        DOUBLE PRECISION DEFAULT 0,
  bi_uncollect   DOUBLE PRECISION DEFAULT 0,
  bi_method      VARCHAR(1),
  bi_subcode     VARCHAR(4),
  bi_damdang     VARCHAR(30),
  bi_tel         VARCHAR(30),
  bi_email       VARCHAR(70),
  bi_damdang2    VARCHAR(30),
  bi_tel2        VARCHAR(30),
  bi_email2      VARCHAR(70),
  bi_doctype     VARCHAR(2)
);

CREATE TABLE bildetail (
  bd_no          INTEGER NOT NULL PRIMARY KEY,
  bd_date        VARCHAR(10),
  bd_product     VARCHAR(40),
  bd_gukuk       VARCHAR(30),
  bd_su          DOUBLE PRECISION DEFAULT 0,
  bd_dan         DOUBLE PRECISION DEFAULT 0,
  bd_salesum     DOUBLE PRECISION DEFAULT 0,
  bd_wol         VARCHAR(2),
  bd_il          VARCHAR(2),
  bd_bigo        VARCHAR(20),
  bd_dno         INTEGER DEFAULT 0
);

-- One row per month "YYMM": the serial number of the document saved last in
-- that month. Rows are only inserted or updated, never deleted, and survive
-- the data initialisation.
CREATE TABLE serial_count (
  sc_bun1        VARCHAR(4) NOT NULL,
  sc_bun2        VARCHAR(4),
  CONSTRAINT PK_SERIAL_COUNT PRIMARY KEY (sc_bun1)
);

CREATE SEQUENCE GE_TEX;
CREATE SEQUENCE GE_TEXDETAIL;
CREATE SEQUENCE GE_BIL;
CREATE SEQUENCE GE_BILDETAIL;

SET TERM ^ ;

CREATE TRIGGER TEX_BI FOR tex ACTIVE BEFORE INSERT POSITION 0 AS
BEGIN
  IF (NEW.te_no IS NULL OR NEW.te_no = 0) THEN NEW.te_no = NEXT VALUE FOR GE_TEX;
END^

CREATE TRIGGER TEXDETAIL_BI FOR texdetail ACTIVE BEFORE INSERT POSITION 0 AS
BEGIN
  IF (NEW.de_no IS NULL OR NEW.de_no = 0) THEN NEW.de_no = NEXT VALUE FOR GE_TEXDETAIL;
END^

CREATE TRIGGER BIL_BI FOR bil ACTIVE BEFORE INSERT POSITION 0 AS
BEGIN
  IF (NEW.bi_no IS NULL OR NEW.bi_no = 0) THEN NEW.bi_no = NEXT VALUE FOR GE_BIL;
END^

CREATE TRIGGER BILDETAIL_BI FOR bildetail ACTIVE BEFORE INSERT POSITION 0 AS
BEGIN
  IF (NEW.bd_no IS NULL OR NEW.bd_no = 0) THEN NEW.bd_no = NEXT VALUE FOR GE_BILDETAIL;
END^

SET TERM ; ^

-- Registers, reports and the data delete select by writing date, mostly for one side.
CREATE INDEX IX_TEX_TE_DATE ON tex(te_date);
CREATE INDEX IX_TEX_TE_GUBUN_DATE ON tex(te_gubun, te_date);
CREATE INDEX IX_TEX_TE_METHOD ON tex(te_method);
CREATE INDEX IX_TEXDETAIL_DE_DNO ON texdetail(de_dno);

CREATE INDEX IX_BIL_BI_DATE ON bil(bi_date);
CREATE INDEX IX_BIL_BI_GUBUN_DATE ON bil(bi_gubun, bi_date);
CREATE INDEX IX_BIL_BI_METHOD ON bil(bi_method);
CREATE INDEX IX_BILDETAIL_BD_DNO ON bildetail(bd_dno);
