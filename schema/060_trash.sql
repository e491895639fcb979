-- Trash of deleted deals: a deleted deal header with its goods lines or its
-- money/discount rows, kept until restored as a new deal or emptied for good.
--
-- Every trash row keeps the key of the row it copies (ds_no = cs_no,
-- dh_no = ch_no, du_no = su_no) and the inserts supply those keys themselves,
-- so these tables have no generator and no key trigger.
-- Lines and rows point at their trash header by the old header key:
-- dh_dno = du_dno = ds_no.
-- Text widths are those of the deal-table columns they copy; the columns that
-- have no fixed width there are kept wide enough for anything the deal tables
-- can hold, because nothing is cut on the way into the trash.

CREATE TABLE delmcsum (
  ds_no             INTEGER NOT NULL PRIMARY KEY,
  ds_date           VARCHAR(10),
  ds_cu_no          INTEGER DEFAULT 0,
  ds_da_no          INTEGER DEFAULT 0,
  ds_detail         VARCHAR(255),
  ds_supplyamt      DOUBLE PRECISION DEFAULT 0,
  ds_vatamt         DOUBLE PRECISION DEFAULT 0,
  ds_salesum        DOUBLE PRECISION DEFAULT 0,
  ds_gbcode_first   VARCHAR(1),
  ds_memo           VARCHAR(100),
  ds_maech          VARCHAR(30),
  ds_myung          VARCHAR(1),
  ds_tax            VARCHAR(1),
  ds_cucode         VARCHAR(20),
  ds_cunick         VARCHAR(40),
  ds_dacode         VARCHAR(20),
  ds_daname         VARCHAR(30),
  ds_insdate        VARCHAR(10),
  ds_insid          VARCHAR(20),
  ds_edtdate        VARCHAR(10),
  ds_edtid          VARCHAR(20),
  ds_deldate        VARCHAR(10),
  ds_delid          VARCHAR(20),
  ds_businessnumber VARCHAR(30)
);

CREATE TABLE delmc (
  dh_no             INTEGER NOT NULL PRIMARY KEY,
  dh_date           VARCHAR(10),
  dh_cu_no          INTEGER DEFAULT 0,
  dh_pr_no          INTEGER DEFAULT 0,
  dh_pr_code        VARCHAR(20),
  dh_pr_pummyung    VARCHAR(40),
  dh_pr_gukuk       VARCHAR(30),
  dh_pr_danwi       VARCHAR(30),
  dh_da_no          INTEGER DEFAULT 0,
  dh_salesu         DOUBLE PRECISION DEFAULT 0,
  dh_saledan        DOUBLE PRECISION DEFAULT 0,
  dh_salegum        DOUBLE PRECISION DEFAULT 0,
  dh_salevat        DOUBLE PRECISION DEFAULT 0,
  dh_salesum        DOUBLE PRECISION DEFAULT 0,
  dh_vat            VARCHAR(1),
  dh_gbcode_first   VARCHAR(1),
  dh_dno            INTEGER DEFAULT 0,
  dh_maech          VARCHAR(30),
  dh_cucode         VARCHAR(20),
  dh_cunick         VARCHAR(40),
  dh_dacode         VARCHAR(20),
  dh_daname         VARCHAR(30)
);

CREATE TABLE delsg (
  du_no             INTEGER NOT NULL PRIMARY KEY,
  du_date           VARCHAR(10),
  du_cu_no          INTEGER DEFAULT 0,
  du_da_no          INTEGER DEFAULT 0,
  du_won            DOUBLE PRECISION DEFAULT 0,
  du_gbcode_first   VARCHAR(1),
  du_gbcode_last    VARCHAR(1),
  du_gmcode         INTEGER DEFAULT 0,
  du_bo_no          INTEGER DEFAULT 0,
  du_bocode         VARCHAR(20),
  du_boname         VARCHAR(30),
  du_dno            INTEGER DEFAULT 0,
  du_maech          VARCHAR(30),
  du_cucode         VARCHAR(20),
  du_cunick         VARCHAR(40),
  du_dacode         VARCHAR(20),
  du_daname         VARCHAR(30)
);

-- The trash list filters by deal date or by deletion date, optionally by employee.
CREATE INDEX IX_DELMCSUM_DS_DATE ON delmcsum(ds_date);
CREATE INDEX IX_DELMCSUM_DS_DELDATE ON delmcsum(ds_deldate);
CREATE INDEX IX_DELMCSUM_DS_CU_NO ON delmcsum(ds_cu_no);
CREATE INDEX IX_DELMCSUM_DS_DA_NO ON delmcsum(ds_da_no);

-- Detail lookups by trash header, and key rewrites when masters are merged or deleted.
CREATE INDEX IX_DELMC_DH_DNO ON delmc(dh_dno);
CREATE INDEX IX_DELMC_DH_CU_NO ON delmc(dh_cu_no);
CREATE INDEX IX_DELMC_DH_PR_NO ON delmc(dh_pr_no);
CREATE INDEX IX_DELMC_DH_DA_NO ON delmc(dh_da_no);

CREATE INDEX IX_DELSG_DU_DNO ON delsg(du_dno);
CREATE INDEX IX_DELSG_DU_CU_NO ON delsg(du_cu_no);
CREATE INDEX IX_DELSG_DU_DA_NO ON delsg(du_da_no);
CREATE INDEX IX_DELSG_DU_BO_NO ON delsg(du_bo_no);
CREATE INDEX IX_DELSG_DU_GMCODE ON delsg(du_gmcode);
