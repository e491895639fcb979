-- Deals (거래): one header per deal part (goods, money or discount) with its goods lines
-- or its money/discount rows. sugum also holds the cash-book rows, which have no header.
-- Text widths are the CP949 byte cuts the writers apply; UTF8 characters always cover them.
-- Returns (C, D) are stored with negative quantities and amounts and a positive unit price.
-- Detail deletion with the header, and the balances, live with the other database duties.

CREATE SEQUENCE GE_MAECHUL_SUM;
CREATE SEQUENCE GE_MAECHUL;
CREATE SEQUENCE GE_SUGUM;

CREATE TABLE maechul_sum (
  cs_no              INTEGER NOT NULL PRIMARY KEY,
  cs_date            VARCHAR(10),
  cs_cu_no           INTEGER DEFAULT 0,
  cs_da_no           INTEGER DEFAULT 0,
  -- summary: first product / book / discount word, plus " 외 n"; some writers do not cut it
  cs_detail          VARCHAR(255),
  -- goods headers only
  cs_supplyamt       DOUBLE PRECISION DEFAULT 0,
  cs_vatamt          DOUBLE PRECISION DEFAULT 0,
  cs_salesum         DOUBLE PRECISION DEFAULT 0,
  -- DealKind: A 매출, B 매입, C 반출, D 반입, E 수금, F 지불, G 수금할인, H 지불할인
  cs_gbcode_first    VARCHAR(1),
  cs_memo            VARCHAR(100),
  -- DealGroupKey shared by the parts saved together: deal date + cs_no of the first part; empty for one part
  cs_maech           VARCHAR(30),
  -- IssuedFlags of the goods header: statement, tax invoice or bill
  cs_myung           VARCHAR(1) DEFAULT 'N',
  cs_tax             VARCHAR(1) DEFAULT 'N',
  cs_cucode          VARCHAR(20),
  cs_cunick          VARCHAR(40),
  cs_dacode          VARCHAR(20),
  cs_daname          VARCHAR(30),
  cs_insdate         VARCHAR(10),
  cs_insid           VARCHAR(20),
  cs_edtdate         VARCHAR(10),
  cs_edtid           VARCHAR(20),
  -- 거래번호, the time stamp a collection/payment import run leaves on its last header
  cs_businessnumber  VARCHAR(30)
);

CREATE TABLE maechul (
  ch_no              INTEGER NOT NULL PRIMARY KEY,
  ch_date            VARCHAR(10),
  ch_cu_no           INTEGER DEFAULT 0,
  -- 0 for a product typed by hand or since deleted
  ch_pr_no           INTEGER DEFAULT 0,
  ch_pr_code         VARCHAR(20),
  ch_pr_pummyung     VARCHAR(40),
  ch_pr_gukuk        VARCHAR(30),
  ch_pr_danwi        VARCHAR(30),
  ch_da_no           INTEGER DEFAULT 0,
  ch_salesu          DOUBLE PRECISION DEFAULT 0,
  ch_saledan         DOUBLE PRECISION DEFAULT 0,
  ch_salegum         DOUBLE PRECISION DEFAULT 0,
  ch_salevat         DOUBLE PRECISION DEFAULT 0,
  ch_salesum         DOUBLE PRECISION DEFAULT 0,
  -- TaxType: I 포함, O 별도, N 면세, Z 영세, E 없음
  ch_vat             VARCHAR(1),
  -- DealKind of the goods part: A, B, C or D
  ch_gbcode_first    VARCHAR(1),
  -- cs_no of the header
  ch_dno             INTEGER DEFAULT 0,
  ch_maech           VARCHAR(30),
  ch_cucode          VARCHAR(20),
  ch_cunick          VARCHAR(40),
  ch_dacode          VARCHAR(20),
  ch_daname          VARCHAR(30)
);

CREATE TABLE sugum (
  su_no              INTEGER NOT NULL PRIMARY KEY,
  su_date            VARCHAR(10),
  su_cu_no           INTEGER DEFAULT 0,
  su_da_no           INTEGER DEFAULT 0,
  su_won             DOUBLE PRECISION DEFAULT 0,
  -- CashKind: E 수금, F 지불, G 수금할인, H 지불할인 (deal rows);
  -- I 수입, J 지출, K transfer into the book, L transfer out of it (cash book)
  su_gbcode_first    VARCHAR(1),
  -- DiscountKind of G and H rows: 1 에누리, 2 and 3 the two allowances
  su_gbcode_last     VARCHAR(1),
  -- income/expense title (acount.ac_no): 1 E, 3 F, 4 G, 2 H; the cash book's chosen title
  su_gmcode          INTEGER DEFAULT 0,
  -- money book; 0 on discount rows
  su_bo_no           INTEGER DEFAULT 0,
  su_bocode          VARCHAR(20),
  su_boname          VARCHAR(30),
  -- cs_no of the deal header; 0 on cash-book rows
  su_dno             INTEGER DEFAULT 0,
  su_maech           VARCHAR(30),
  su_cucode          VARCHAR(20),
  su_cunick          VARCHAR(40),
  su_dacode          VARCHAR(20),
  su_daname          VARCHAR(30),
  -- cash-book columns, left empty by deal rows
  su_jukyo           VARCHAR(100),
  -- the book on the other side of a transfer leg, 0 on income/expense rows
  su_lbo_no          INTEGER DEFAULT 0,
  su_lbocode         VARCHAR(20),
  su_lboname         VARCHAR(30),
  -- BookType of that book, 1 to 6; empty text on income/expense rows, hence not CHAR
  su_lbotype         VARCHAR(1),
  -- entry key shared by all rows of one cash-book entry (largest su_no + 1 when written)
  su_skey            INTEGER DEFAULT 0,
  -- the book the entry was written in
  su_write_no        INTEGER DEFAULT 0
);

-- Ledgers and reports select headers by date range, customer, employee and kind;
-- the customer ledger takes customer and period together.
CREATE INDEX IX_MAECHUL_SUM_CU_DATE ON maechul_sum(cs_cu_no, cs_date);
CREATE INDEX IX_MAECHUL_SUM_CS_DATE ON maechul_sum(cs_date);
CREATE INDEX IX_MAECHUL_SUM_CS_DA_NO ON maechul_sum(cs_da_no);
CREATE INDEX IX_MAECHUL_SUM_CS_MAECH ON maechul_sum(cs_maech);
CREATE INDEX IX_MAECHUL_SUM_CS_GBCODE_FIRST ON maechul_sum(cs_gbcode_first);

-- Lines are read by header, product, date and customer; merges rewrite by product and employee.
CREATE INDEX IX_MAECHUL_CH_DNO ON maechul(ch_dno);
CREATE INDEX IX_MAECHUL_CH_PR_NO ON maechul(ch_pr_no);
CREATE INDEX IX_MAECHUL_CH_DATE ON maechul(ch_date);
CREATE INDEX IX_MAECHUL_CH_CU_NO ON maechul(ch_cu_no);
CREATE INDEX IX_MAECHUL_CH_DA_NO ON maechul(ch_da_no);

-- The cash book lists one book from a start date on.
CREATE INDEX IX_SUGUM_BO_DATE ON sugum(su_bo_no, su_date);
CREATE INDEX IX_SUGUM_SU_DATE ON sugum(su_date);
CREATE INDEX IX_SUGUM_SU_DNO ON sugum(su_dno);
CREATE INDEX IX_SUGUM_SU_CU_NO ON sugum(su_cu_no);
CREATE INDEX IX_SUGUM_SU_DA_NO ON sugum(su_da_no);
CREATE INDEX IX_SUGUM_SU_SKEY ON sugum(su_skey);
CREATE INDEX IX_SUGUM_SU_GMCODE ON sugum(su_gmcode);
CREATE INDEX IX_SUGUM_SU_LBO_NO ON sugum(su_lbo_no);
CREATE INDEX IX_SUGUM_SU_WRITE_NO ON sugum(su_write_no);
-- A new cash-book entry key is the largest su_no plus one.
CREATE DESCENDING INDEX IX_SUGUM_SU_NO_DESC ON sugum(su_no);

SET TERM ^ ;

CREATE TRIGGER MAECHUL_SUM_BI FOR maechul_sum ACTIVE BEFORE INSERT POSITION 0 AS
BEGIN
  IF (NEW.cs_no IS NULL OR NEW.cs_no = 0) THEN NEW.cs_no = NEXT VALUE FOR GE_MAECHUL_SUM;
END^

CREATE TRIGGER MAECHUL_BI FOR maechul ACTIVE BEFORE INSERT POSITION 0 AS
BEGIN
  IF (NEW.ch_no IS NULL OR NEW.ch_no = 0) THEN NEW.ch_no = NEXT VALUE FOR GE_MAECHUL;
END^

CREATE TRIGGER SUGUM_BI FOR sugum ACTIVE BEFORE INSERT POSITION 0 AS
BEGIN
  IF (NEW.su_no IS NULL OR NEW.su_no = 0) THEN NEW.su_no = NEXT VALUE FOR GE_SUGUM;
END^

SET TERM ; ^
