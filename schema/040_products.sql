-- Products (품목) and product groups (품목 분류).
-- Text widths are the CP949 byte cuts the writers apply; UTF8 characters always cover them.

CREATE SEQUENCE GE_PRODUCT;
CREATE SEQUENCE GE_PR_BUNRYU;

CREATE TABLE product (
  pr_no          INTEGER NOT NULL PRIMARY KEY,
  pr_code        VARCHAR(20),
  pr_pummyung    VARCHAR(40),
  pr_gukuk       VARCHAR(30),
  pr_danwi       VARCHAR(30),
  -- pb_no of pr_bunryu, 0 = no group
  pr_pb_no       INTEGER DEFAULT 0,
  pr_inprice     DOUBLE PRECISION DEFAULT 0,
  -- sale prices of PriceLevel A to F
  pr_outprice    DOUBLE PRECISION DEFAULT 0,
  pr_outprice_b  DOUBLE PRECISION DEFAULT 0,
  pr_outprice_c  DOUBLE PRECISION DEFAULT 0,
  pr_outprice_d  DOUBLE PRECISION DEFAULT 0,
  pr_outprice_e  DOUBLE PRECISION DEFAULT 0,
  pr_outprice_f  DOUBLE PRECISION DEFAULT 0,
  -- opening stock and its unit cost (start of the moving average)
  pr_su          DOUBLE PRECISION DEFAULT 0,
  pr_baseprice   DOUBLE PRECISION DEFAULT 0,
  -- written once on insert (= pr_su); from then on kept by the stock triggers
  pr_nowsu       DOUBLE PRECISION DEFAULT 0,
  pr_safesu      DOUBLE PRECISION DEFAULT 0,
  -- TaxType: I 포함, O 별도, N 면세, Z 영세, E 없음 (the import keeps the case it was given)
  pr_tex         VARCHAR(1),
  -- I on sale (판매), O stopped (중단)
  pr_inout       VARCHAR(1) DEFAULT 'I',
  -- empty text means no barcode; searching for '' lists the products without one
  pr_barcode     VARCHAR(20) DEFAULT '',
  pr_memo        VARCHAR(100)
);

CREATE TABLE pr_bunryu (
  pb_no          INTEGER NOT NULL PRIMARY KEY,
  pb_code        VARCHAR(20),
  pb_name        VARCHAR(20)
);

-- The registers refuse a code twice before saving; the index keeps older or concurrent writers honest.
CREATE UNIQUE INDEX UQ_PRODUCT_PR_CODE ON product(pr_code);
CREATE UNIQUE INDEX UQ_PR_BUNRYU_PB_CODE ON pr_bunryu(pb_code);

-- Barcodes are compared only when a product is registered; edits, bulk edits and imports
-- may leave two products with the same barcode, and many products have none, so no unique index.
CREATE INDEX IX_PRODUCT_PR_BARCODE ON product(pr_barcode);
CREATE INDEX IX_PRODUCT_PR_PB_NO ON product(pr_pb_no);
CREATE INDEX IX_PRODUCT_PR_PUMMYUNG ON product(pr_pummyung);
CREATE INDEX IX_PR_BUNRYU_PB_NAME ON pr_bunryu(pb_name);

SET TERM ^ ;

CREATE TRIGGER PRODUCT_BI FOR product ACTIVE BEFORE INSERT POSITION 0 AS
BEGIN
  IF (NEW.pr_no IS NULL OR NEW.pr_no = 0) THEN NEW.pr_no = NEXT VALUE FOR GE_PRODUCT;
END^

CREATE TRIGGER PR_BUNRYU_BI FOR pr_bunryu ACTIVE BEFORE INSERT POSITION 0 AS
BEGIN
  IF (NEW.pb_no IS NULL OR NEW.pb_no = 0) THEN NEW.pb_no = NEXT VALUE FOR GE_PR_BUNRYU;
END^

SET TERM ; ^
