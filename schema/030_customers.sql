-- Trading partners (거래처): customers, suppliers or both. Text widths are the CP949 byte
-- cuts the writers apply; UTF8 characters always cover them.
-- cu_nowwon is written only on insert (= cu_won); afterwards the balance triggers keep it.

CREATE SEQUENCE GE_CUSTOMER;

CREATE TABLE customer (
  cu_no          INTEGER NOT NULL PRIMARY KEY,
  cu_code        VARCHAR(20) NOT NULL,
  -- 상호, printed on statements and tax invoices
  cu_name        VARCHAR(40),
  -- 거래처명, shown in every list and copied into deal rows
  cu_nick        VARCHAR(40),
  -- employee in charge and main money book; 0 for none
  cu_da_no       INTEGER DEFAULT 0,
  cu_bo_no       INTEGER DEFAULT 0,
  cu_daepyo      VARCHAR(30),
  -- stored as typed, no format check
  cu_saupcode    VARCHAR(15),
  cu_subcode     VARCHAR(4),
  cu_uptae       VARCHAR(40),
  cu_jongmok     VARCHAR(40),
  cu_cpost       VARCHAR(7),
  cu_cadd1       VARCHAR(70),
  cu_cadd2       VARCHAR(70),
  cu_tel1        VARCHAR(30),
  cu_tel2        VARCHAR(30),
  cu_fax         VARCHAR(30),
  cu_cudamdang   VARCHAR(30),
  cu_handphon    VARCHAR(30),
  cu_email       VARCHAR(70),
  cu_cudamdang2  VARCHAR(30),
  cu_handphon2   VARCHAR(30),
  cu_email2      VARCHAR(70),
  -- PriceLevel A to F; the register starts a new customer on A
  cu_class       VARCHAR(1) DEFAULT 'A',
  -- TaxType: I 포함, O 별도, N 면세, Z 영세율, E 없음
  cu_tax         VARCHAR(1) DEFAULT 'I',
  -- CustomerKind: O 매출처, I 매입처, M 혼합처
  cu_gubun       VARCHAR(1) DEFAULT 'O',
  -- balances: positive when the customer owes the business
  cu_won         DOUBLE PRECISION DEFAULT 0,
  cu_nowwon      DOUBLE PRECISION DEFAULT 0,
  cu_safewon     DOUBLE PRECISION DEFAULT 0,
  -- ActiveFlag: I 거래중, O 거래정리
  cu_inout       VARCHAR(1) DEFAULT 'I',
  -- trade start date "yyyy-mm-dd"
  cu_date        VARCHAR(10),
  cu_memo        VARCHAR(100),
  -- second address pair: searched by the address modes, written by no window
  cu_hadd1       VARCHAR(70),
  cu_hadd2       VARCHAR(70)
);

-- Writers check the code first; the index makes a second row with the same code impossible.
CREATE UNIQUE INDEX UQ_CUSTOMER_CU_CODE ON customer(cu_code);
CREATE INDEX IX_CUSTOMER_CU_DA_NO ON customer(cu_da_no);
CREATE INDEX IX_CUSTOMER_CU_BO_NO ON customer(cu_bo_no);
-- lists order by name when the settings say so
CREATE INDEX IX_CUSTOMER_CU_NAME ON customer(cu_name);
CREATE INDEX IX_CUSTOMER_CU_NICK ON customer(cu_nick);
CREATE INDEX IX_CUSTOMER_CU_GUBUN ON customer(cu_gubun);
-- registers, pickers and reports show in-trade customers by default
CREATE INDEX IX_CUSTOMER_CU_INOUT ON customer(cu_inout);

SET TERM ^ ;

CREATE TRIGGER CUSTOMER_BI FOR customer ACTIVE BEFORE INSERT POSITION 0 AS
BEGIN
  IF (NEW.cu_no IS NULL OR NEW.cu_no = 0) THEN NEW.cu_no = NEXT VALUE FOR GE_CUSTOMER;
END^

SET TERM ; ^
