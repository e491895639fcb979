-- Staff and login accounts (담당자/사원) with their rights, and the event log.
-- Text widths are the CP949 byte cuts the writers apply; UTF8 characters always cover them.

CREATE SEQUENCE GE_DAMDANG;
CREATE SEQUENCE GE_LOG;

CREATE TABLE damdang (
  da_no                  INTEGER NOT NULL PRIMARY KEY,
  -- employee code; for a login account the login ID the sign-in looks up
  da_code                VARCHAR(20) NOT NULL,
  da_name                VARCHAR(30),
  -- salted one-way hash ("pbkdf2-sha256$<iterations>$<salt>$<hash>"); rows from older
  -- databases may still hold the password in clear (at most 20 characters)
  da_bimil               VARCHAR(200),
  da_tel                 VARCHAR(30),
  da_hand                VARCHAR(30),
  da_email               VARCHAR(40),
  -- ActiveFlag: I 재직, O 퇴사
  da_inout               VARCHAR(1) DEFAULT 'I',
  -- EmployeeRole: A 최고 관리자, U 권한 사용자; left empty on rows made in the employee register
  da_type                VARCHAR(1),
  -- EmployeeOrigin: H login account, P employee record that cannot sign in
  da_belong              VARCHAR(1) DEFAULT 'P',
  -- ApprovalState: Y approved, N waiting; an account nobody approved explicitly waits
  da_permission          VARCHAR(1) DEFAULT 'N',
  -- Carried into the in-memory employee row but written and shown by no window
  da_bunho               VARCHAR(14),
  da_post                VARCHAR(7),
  da_add1                VARCHAR(70),
  da_add2                VARCHAR(70),
  da_birth               VARCHAR(10),
  da_ipsa                VARCHAR(10),
  da_barcode             VARCHAR(20),
  -- Rights (PermissionFlag): only the exact value N refuses. Every sign-in that creates or
  -- takes over an account writes all of them; the employee register writes none, so the
  -- defaults are what the rights editor stores for an unset right: boxes N, choices Y.
  -- Areas: use, _i insert, _e edit and delete, _p print and export
  da_customer            VARCHAR(1) DEFAULT 'N',
  da_customer_i          VARCHAR(1) DEFAULT 'N',
  da_customer_e          VARCHAR(1) DEFAULT 'N',
  da_customer_p          VARCHAR(1) DEFAULT 'N',
  da_product             VARCHAR(1) DEFAULT 'N',
  da_product_i           VARCHAR(1) DEFAULT 'N',
  da_product_e           VARCHAR(1) DEFAULT 'N',
  da_product_p           VARCHAR(1) DEFAULT 'N',
  da_books               VARCHAR(1) DEFAULT 'N',
  da_books_i             VARCHAR(1) DEFAULT 'N',
  da_books_e             VARCHAR(1) DEFAULT 'N',
  da_books_p             VARCHAR(1) DEFAULT 'N',
  da_accounttitle        VARCHAR(1) DEFAULT 'N',
  da_accounttitle_i      VARCHAR(1) DEFAULT 'N',
  da_accounttitle_e      VARCHAR(1) DEFAULT 'N',
  da_accounttitle_p      VARCHAR(1) DEFAULT 'N',
  da_deal                VARCHAR(1) DEFAULT 'N',
  da_deal_i              VARCHAR(1) DEFAULT 'N',
  da_deal_e              VARCHAR(1) DEFAULT 'N',
  da_deal_p              VARCHAR(1) DEFAULT 'N',
  da_acount              VARCHAR(1) DEFAULT 'N',
  da_acount_i            VARCHAR(1) DEFAULT 'N',
  da_acount_e            VARCHAR(1) DEFAULT 'N',
  da_acount_p            VARCHAR(1) DEFAULT 'N',
  da_estimate            VARCHAR(1) DEFAULT 'N',
  da_estimate_i          VARCHAR(1) DEFAULT 'N',
  da_estimate_e          VARCHAR(1) DEFAULT 'N',
  da_estimate_p          VARCHAR(1) DEFAULT 'N',
  da_management          VARCHAR(1) DEFAULT 'N',
  da_management_i        VARCHAR(1) DEFAULT 'N',
  da_management_e        VARCHAR(1) DEFAULT 'N',
  da_management_p        VARCHAR(1) DEFAULT 'N',
  da_tax                 VARCHAR(1) DEFAULT 'N',
  da_tax_i               VARCHAR(1) DEFAULT 'N',
  da_tax_e               VARCHAR(1) DEFAULT 'N',
  da_tax_p               VARCHAR(1) DEFAULT 'N',
  da_inventory           VARCHAR(1) DEFAULT 'N',
  da_inventory_i         VARCHAR(1) DEFAULT 'N',
  da_inventory_e         VARCHAR(1) DEFAULT 'N',
  da_inventory_p         VARCHAR(1) DEFAULT 'N',
  -- The settings area has no insert and no print right
  da_setting             VARCHAR(1) DEFAULT 'N',
  da_setting_e           VARCHAR(1) DEFAULT 'N',
  -- Report groups: use and print/export
  da_rptdaily            VARCHAR(1) DEFAULT 'N',
  da_rptdaily_p          VARCHAR(1) DEFAULT 'N',
  da_rptmonth            VARCHAR(1) DEFAULT 'N',
  da_rptmonth_p          VARCHAR(1) DEFAULT 'N',
  da_rpttransaction      VARCHAR(1) DEFAULT 'N',
  da_rpttransaction_p    VARCHAR(1) DEFAULT 'N',
  da_rptcustomer         VARCHAR(1) DEFAULT 'N',
  da_rptcustomer_p       VARCHAR(1) DEFAULT 'N',
  da_rptproduct          VARCHAR(1) DEFAULT 'N',
  da_rptproduct_p        VARCHAR(1) DEFAULT 'N',
  da_rptemployee         VARCHAR(1) DEFAULT 'N',
  da_rptemployee_p       VARCHAR(1) DEFAULT 'N',
  da_rptbooks            VARCHAR(1) DEFAULT 'N',
  da_rptbooks_p          VARCHAR(1) DEFAULT 'N',
  da_rptaccount          VARCHAR(1) DEFAULT 'N',
  da_rptaccount_p        VARCHAR(1) DEFAULT 'N',
  da_rptprofit           VARCHAR(1) DEFAULT 'N',
  da_rptprofit_p         VARCHAR(1) DEFAULT 'N',
  da_rptrecentprice      VARCHAR(1) DEFAULT 'N',
  da_rptrecentprice_p    VARCHAR(1) DEFAULT 'N',
  da_rptpfluctuation     VARCHAR(1) DEFAULT 'N',
  da_rptpfluctuation_p   VARCHAR(1) DEFAULT 'N',
  da_rpttax              VARCHAR(1) DEFAULT 'N',
  da_rpttax_p            VARCHAR(1) DEFAULT 'N',
  -- Issuing transaction statements; the _i/_e/_p copies follow it and are read by nothing
  da_specification       VARCHAR(1) DEFAULT 'Y',
  da_specification_i     VARCHAR(1) DEFAULT 'Y',
  da_specification_e     VARCHAR(1) DEFAULT 'Y',
  da_specification_p     VARCHAR(1) DEFAULT 'Y',
  -- N: lists and ledgers show only this employee's customers and deals
  da_view                VARCHAR(1) DEFAULT 'Y',
  -- N: the ledgers hide their totals; N: purchase prices are hidden in the product pickers
  da_total               VARCHAR(1) DEFAULT 'Y',
  da_purchaseprice       VARCHAR(1) DEFAULT 'Y',
  -- right of a companion smartphone application; nothing in this program reads it
  da_mobile              VARCHAR(1) DEFAULT 'N',
  -- older rights, loaded with the employee row and used by nothing
  da_ins                 VARCHAR(1),
  da_edit                VARCHAR(1),
  da_report              VARCHAR(1)
);

-- The sign-in finds an account by its code and gives up on a code held twice, so two
-- first sign-ins with one new ID must not both succeed.
CREATE UNIQUE INDEX UQ_DAMDANG_DA_CODE ON damdang(da_code);
CREATE INDEX IX_DAMDANG_DA_NAME ON damdang(da_name);

-- Sign-ins, data deletes, data initialisations and trash emptying. The key is the
-- database's own: no writer or reader of this program touches it.
CREATE TABLE log (
  log_no        INTEGER NOT NULL PRIMARY KEY,
  -- "yyyy-mm-dd" and "hh:mm:ss", local clock; compared as text by the viewer and the purge
  log_date      VARCHAR(10),
  log_time      VARCHAR(8),
  log_da_code   VARCHAR(20),
  log_da_name   VARCHAR(30),
  -- LogEvent: Login, Delete, Initialize, EmptyTrash
  log_gubun     VARCHAR(20),
  -- LogSource: P this program on a PC, M a smartphone application
  log_kind      VARCHAR(1),
  -- device information: the PC's IP address, or what the smartphone application sends
  log_notice    VARCHAR(200)
);

-- The viewer lists by period and every sign-in purges rows older than twelve months.
CREATE INDEX IX_LOG_LOG_DATE ON log(log_date, log_time);

SET TERM ^ ;

CREATE TRIGGER DAMDANG_BI FOR damdang ACTIVE BEFORE INSERT POSITION 0 AS
BEGIN
  IF (NEW.da_no IS NULL OR NEW.da_no = 0) THEN NEW.da_no = NEXT VALUE FOR GE_DAMDANG;
END^

CREATE TRIGGER LOG_BI FOR log ACTIVE BEFORE INSERT POSITION 0 AS
BEGIN
  IF (NEW.log_no IS NULL OR NEW.log_no = 0) THEN NEW.log_no = NEXT VALUE FOR GE_LOG;
END^

SET TERM ; ^
