-- Present values kept by the database itself, never by program code:
--   cu_nowwon    = cu_won       + cs_salesum of A, D, F, H - those of B, C, E, G
--   pr_nowsu     = pr_su        + ch_salesu of B, C - those of A, D + pe_su
--   bo_prbalance = bo_bgbalance + su_won of E, I, K - those of F, J, L
-- Reports walk balances backwards from these values, so every trigger moves them by exactly
-- what a row adds or takes away, including a change of kind, amount, customer, product or book.

SET TERM ^ ;

CREATE FUNCTION DEAL_BALANCE_SIGN (KIND VARCHAR(1)) RETURNS INTEGER DETERMINISTIC
AS
BEGIN
  IF (KIND IN ('A', 'D', 'F', 'H')) THEN RETURN 1;
  IF (KIND IN ('B', 'C', 'E', 'G')) THEN RETURN -1;
  RETURN 0;
END^

CREATE FUNCTION DEAL_STOCK_SIGN (KIND VARCHAR(1)) RETURNS INTEGER DETERMINISTIC
AS
BEGIN
  IF (KIND IN ('B', 'C')) THEN RETURN 1;
  IF (KIND IN ('A', 'D')) THEN RETURN -1;
  RETURN 0;
END^

CREATE FUNCTION CASH_BOOK_SIGN (KIND VARCHAR(1)) RETURNS INTEGER DETERMINISTIC
AS
BEGIN
  IF (KIND IN ('E', 'I', 'K')) THEN RETURN 1;
  IF (KIND IN ('F', 'J', 'L')) THEN RETURN -1;
  RETURN 0;
END^

-- Movement sums from scratch, for a master row that appears with rows already naming its key.
CREATE FUNCTION CUSTOMER_MOVEMENT (CU INTEGER) RETURNS DOUBLE PRECISION
AS
BEGIN
  RETURN COALESCE((SELECT SUM(DEAL_BALANCE_SIGN(cs_gbcode_first) * COALESCE(cs_salesum, 0))
                   FROM maechul_sum WHERE cs_cu_no = :CU), 0);
END^

CREATE FUNCTION PRODUCT_MOVEMENT (PR INTEGER) RETURNS DOUBLE PRECISION
AS
BEGIN
  RETURN COALESCE((SELECT SUM(DEAL_STOCK_SIGN(ch_gbcode_first) * COALESCE(ch_salesu, 0))
                   FROM maechul WHERE ch_pr_no = :PR), 0)
       + COALESCE((SELECT SUM(COALESCE(pe_su, 0)) FROM product_edit WHERE pe_pr_no = :PR), 0);
END^

CREATE FUNCTION BOOK_MOVEMENT (BO INTEGER) RETURNS DOUBLE PRECISION
AS
BEGIN
  RETURN COALESCE((SELECT SUM(CASH_BOOK_SIGN(su_gbcode_first) * COALESCE(su_won, 0))
                   FROM sugum WHERE su_bo_no = :BO), 0);
END^

-- Masters: the present value starts from the opening value and follows its changes.

CREATE TRIGGER CUSTOMER_PRESENT_BI FOR customer ACTIVE BEFORE INSERT POSITION 10 AS
BEGIN
  NEW.cu_nowwon = COALESCE(NEW.cu_won, 0) + CUSTOMER_MOVEMENT(NEW.cu_no);
END^

CREATE TRIGGER CUSTOMER_PRESENT_BU FOR customer ACTIVE BEFORE UPDATE POSITION 10 AS
BEGIN
  IF (NEW.cu_no IS DISTINCT FROM OLD.cu_no) THEN
    NEW.cu_nowwon = COALESCE(NEW.cu_won, 0) + CUSTOMER_MOVEMENT(NEW.cu_no);
  ELSE IF (NEW.cu_won IS DISTINCT FROM OLD.cu_won) THEN
    NEW.cu_nowwon = COALESCE(OLD.cu_nowwon, 0) + COALESCE(NEW.cu_won, 0) - COALESCE(OLD.cu_won, 0);
END^

CREATE TRIGGER PRODUCT_PRESENT_BI FOR product ACTIVE BEFORE INSERT POSITION 10 AS
BEGIN
  NEW.pr_nowsu = COALESCE(NEW.pr_su, 0) + PRODUCT_MOVEMENT(NEW.pr_no);
END^

CREATE TRIGGER PRODUCT_PRESENT_BU FOR product ACTIVE BEFORE UPDATE POSITION 10 AS
BEGIN
  IF (NEW.pr_no IS DISTINCT FROM OLD.pr_no) THEN
    NEW.pr_nowsu = COALESCE(NEW.pr_su, 0) + PRODUCT_MOVEMENT(NEW.pr_no);
  ELSE IF (NEW.pr_su IS DISTINCT FROM OLD.pr_su) THEN
    NEW.pr_nowsu = COALESCE(OLD.pr_nowsu, 0) + COALESCE(NEW.pr_su, 0) - COALESCE(OLD.pr_su, 0);
END^

CREATE TRIGGER BOOKS_PRESENT_BI FOR books ACTIVE BEFORE INSERT POSITION 10 AS
BEGIN
  NEW.bo_prbalance = COALESCE(NEW.bo_bgbalance, 0) + BOOK_MOVEMENT(NEW.bo_no);
END^

CREATE TRIGGER BOOKS_PRESENT_BU FOR books ACTIVE BEFORE UPDATE POSITION 10 AS
BEGIN
  IF (NEW.bo_no IS DISTINCT FROM OLD.bo_no) THEN
    NEW.bo_prbalance = COALESCE(NEW.bo_bgbalance, 0) + BOOK_MOVEMENT(NEW.bo_no);
  ELSE IF (NEW.bo_bgbalance IS DISTINCT FROM OLD.bo_bgbalance) THEN
    NEW.bo_prbalance = COALESCE(OLD.bo_prbalance, 0) + COALESCE(NEW.bo_bgbalance, 0)
                     - COALESCE(OLD.bo_bgbalance, 0);
END^

-- Movements. The old row's effect is taken away and the new row's added; a row whose
-- customer, product or book is 0 (typed by hand, or its master deleted) moves nothing.

CREATE TRIGGER MAECHUL_SUM_PRESENT FOR maechul_sum ACTIVE AFTER INSERT OR UPDATE OR DELETE POSITION 10 AS
DECLARE OLD_D DOUBLE PRECISION = 0;
DECLARE NEW_D DOUBLE PRECISION = 0;
BEGIN
  IF (NOT INSERTING) THEN
    OLD_D = DEAL_BALANCE_SIGN(OLD.cs_gbcode_first) * COALESCE(OLD.cs_salesum, 0);
  IF (NOT DELETING) THEN
    NEW_D = DEAL_BALANCE_SIGN(NEW.cs_gbcode_first) * COALESCE(NEW.cs_salesum, 0);
  IF (UPDATING AND OLD.cs_cu_no IS NOT DISTINCT FROM NEW.cs_cu_no) THEN
  BEGIN
    IF (NEW_D <> OLD_D) THEN
      UPDATE customer SET cu_nowwon = cu_nowwon + (:NEW_D - :OLD_D) WHERE cu_no = NEW.cs_cu_no;
  END
  ELSE
  BEGIN
    IF (NOT INSERTING AND OLD_D <> 0) THEN
      UPDATE customer SET cu_nowwon = cu_nowwon - :OLD_D WHERE cu_no = OLD.cs_cu_no;
    IF (NOT DELETING AND NEW_D <> 0) THEN
      UPDATE customer SET cu_nowwon = cu_nowwon + :NEW_D WHERE cu_no = NEW.cs_cu_no;
  END
END^

CREATE TRIGGER MAECHUL_PRESENT FOR maechul ACTIVE AFTER INSERT OR UPDATE OR DELETE POSITION 10 AS
DECLARE OLD_D DOUBLE PRECISION = 0;
DECLARE NEW_D DOUBLE PRECISION = 0;
BEGIN
  IF (NOT INSERTING) THEN
    OLD_D = DEAL_STOCK_SIGN(OLD.ch_gbcode_first) * COALESCE(OLD.ch_salesu, 0);
  IF (NOT DELETING) THEN
    NEW_D = DEAL_STOCK_SIGN(NEW.ch_gbcode_first) * COALESCE(NEW.ch_salesu, 0);
  IF (UPDATING AND OLD.ch_pr_no IS NOT DISTINCT FROM NEW.ch_pr_no) THEN
  BEGIN
    IF (NEW_D <> OLD_D) THEN
      UPDATE product SET pr_nowsu = pr_nowsu + (:NEW_D - :OLD_D) WHERE pr_no = NEW.ch_pr_no;
  END
  ELSE
  BEGIN
    IF (NOT INSERTING AND OLD_D <> 0) THEN
      UPDATE product SET pr_nowsu = pr_nowsu - :OLD_D WHERE pr_no = OLD.ch_pr_no;
    IF (NOT DELETING AND NEW_D <> 0) THEN
      UPDATE product SET pr_nowsu = pr_nowsu + :NEW_D WHERE pr_no = NEW.ch_pr_no;
  END
END^

CREATE TRIGGER PRODUCT_EDIT_PRESENT FOR product_edit ACTIVE AFTER INSERT OR UPDATE OR DELETE POSITION 10 AS
DECLARE OLD_D DOUBLE PRECISION = 0;
DECLARE NEW_D DOUBLE PRECISION = 0;
BEGIN
  IF (NOT INSERTING) THEN
    OLD_D = COALESCE(OLD.pe_su, 0);
  IF (NOT DELETING) THEN
    NEW_D = COALESCE(NEW.pe_su, 0);
  IF (UPDATING AND OLD.pe_pr_no IS NOT DISTINCT FROM NEW.pe_pr_no) THEN
  BEGIN
    IF (NEW_D <> OLD_D) THEN
      UPDATE product SET pr_nowsu = pr_nowsu + (:NEW_D - :OLD_D) WHERE pr_no = NEW.pe_pr_no;
  END
  ELSE
  BEGIN
    IF (NOT INSERTING AND OLD_D <> 0) THEN
      UPDATE product SET pr_nowsu = pr_nowsu - :OLD_D WHERE pr_no = OLD.pe_pr_no;
    IF (NOT DELETING AND NEW_D <> 0) THEN
      UPDATE product SET pr_nowsu = pr_nowsu + :NEW_D WHERE pr_no = NEW.pe_pr_no;
  END
END^

CREATE TRIGGER SUGUM_PRESENT FOR sugum ACTIVE AFTER INSERT OR UPDATE OR DELETE POSITION 10 AS
DECLARE OLD_D DOUBLE PRECISION = 0;
DECLARE NEW_D DOUBLE PRECISION = 0;
BEGIN
  IF (NOT INSERTING) THEN
    OLD_D = CASH_BOOK_SIGN(OLD.su_gbcode_first) * COALESCE(OLD.su_won, 0);
  IF (NOT DELETING) THEN
    NEW_D = CASH_BOOK_SIGN(NEW.su_gbcode_first) * COALESCE(NEW.su_won, 0);
  IF (UPDATING AND OLD.su_bo_no IS NOT DISTINCT FROM NEW.su_bo_no) THEN
  BEGIN
    IF (NEW_D <> OLD_D) THEN
      UPDATE books SET bo_prbalance = bo_prbalance + (:NEW_D - :OLD_D) WHERE bo_no = NEW.su_bo_no;
  END
  ELSE
  BEGIN
    IF (NOT INSERTING AND OLD_D <> 0) THEN
      UPDATE books SET bo_prbalance = bo_prbalance - :OLD_D WHERE bo_no = OLD.su_bo_no;
    IF (NOT DELETING AND NEW_D <> 0) THEN
      UPDATE books SET bo_prbalance = bo_prbalance + :NEW_D WHERE bo_no = NEW.su_bo_no;
  END
END^

SET TERM ; ^
