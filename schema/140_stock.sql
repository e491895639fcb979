-- Special prices per customer, product and side (전용단가) and stock adjustments (재고조정).

CREATE SEQUENCE GE_ASSIGNMENTPRICE;
CREATE SEQUENCE GE_PRODUCT_EDIT;

-- No copy of product code or name here: the register joins product by ap_prno.
-- Rows outlive their customer and product.
CREATE TABLE assignmentprice (
  ap_no         INTEGER NOT NULL PRIMARY KEY,
  ap_cuno       INTEGER DEFAULT 0,
  ap_prno       INTEGER DEFAULT 0,
  ap_qty        DOUBLE PRECISION DEFAULT 0,
  ap_price      DOUBLE PRECISION DEFAULT 0,
  -- TaxType: I 포함, O 별도, N 면세, Z 영세, E 없음
  ap_typetax    VARCHAR(1),
  -- DealSide: A 매출, B 매입
  ap_typedeal   VARCHAR(1)
);

CREATE TABLE product_edit (
  pe_no           INTEGER NOT NULL PRIMARY KEY,
  pe_date         VARCHAR(10),
  pe_pr_no        INTEGER DEFAULT 0,
  pe_pr_code      VARCHAR(20),
  pe_pr_pummyung  VARCHAR(40),
  pe_pr_gukuk     VARCHAR(30),
  pe_pr_danwi     VARCHAR(30),
  -- counted minus computed stock; negative when stock was short
  pe_su           DOUBLE PRECISION DEFAULT 0,
  pe_memo         VARCHAR(100)
);

-- Price look-ups take the single row of a customer, product and side; a second row for the
-- same three would make them pick at random, so the database refuses it.
CREATE UNIQUE INDEX UQ_ASSIGNMENTPRICE_CU_PR_DEAL ON assignmentprice(ap_cuno, ap_prno, ap_typedeal);
CREATE INDEX IX_ASSIGNMENTPRICE_AP_PRNO ON assignmentprice(ap_prno);

CREATE INDEX IX_PRODUCT_EDIT_PE_DATE ON product_edit(pe_date);
CREATE INDEX IX_PRODUCT_EDIT_PE_PR_NO ON product_edit(pe_pr_no);

SET TERM ^ ;

CREATE TRIGGER ASSIGNMENTPRICE_BI FOR assignmentprice ACTIVE BEFORE INSERT POSITION 0 AS
BEGIN
  IF (NEW.ap_no IS NULL OR NEW.ap_no = 0) THEN NEW.ap_no = NEXT VALUE FOR GE_ASSIGNMENTPRICE;
END^

CREATE TRIGGER PRODUCT_EDIT_BI FOR product_edit ACTIVE BEFORE INSERT POSITION 0 AS
BEGIN
  IF (NEW.pe_no IS NULL OR NEW.pe_no = 0) THEN NEW.pe_no = NEXT VALUE FOR GE_PRODUCT_EDIT;
END^

SET TERM ; ^
