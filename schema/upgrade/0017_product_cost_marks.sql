-- The writes that change what a product's walk reads mark the product (the tables of the step
-- before must be committed before a trigger can name them, hence a step of its own).
SET TERM ^ ;

CREATE TRIGGER MAECHUL_COST_STALE FOR maechul ACTIVE AFTER INSERT OR UPDATE OR DELETE POSITION 20 AS
BEGIN
  IF (UPDATING) THEN
    IF (NEW.ch_pr_no IS NOT DISTINCT FROM OLD.ch_pr_no AND NEW.ch_date IS NOT DISTINCT FROM OLD.ch_date
        AND NEW.ch_gbcode_first IS NOT DISTINCT FROM OLD.ch_gbcode_first
        AND NEW.ch_salesu IS NOT DISTINCT FROM OLD.ch_salesu AND NEW.ch_saledan IS NOT DISTINCT FROM OLD.ch_saledan
        AND NEW.ch_salegum IS NOT DISTINCT FROM OLD.ch_salegum
        AND NEW.ch_salesum IS NOT DISTINCT FROM OLD.ch_salesum) THEN EXIT;
  IF (NOT INSERTING AND COALESCE(OLD.ch_pr_no, 0) <> 0) THEN
    INSERT INTO product_cost_stale (pcs_tr, pcs_pr_no) VALUES (CURRENT_TRANSACTION, OLD.ch_pr_no);
  IF (NOT DELETING AND COALESCE(NEW.ch_pr_no, 0) <> 0
      AND (INSERTING OR NEW.ch_pr_no IS DISTINCT FROM OLD.ch_pr_no)) THEN
    INSERT INTO product_cost_stale (pcs_tr, pcs_pr_no) VALUES (CURRENT_TRANSACTION, NEW.ch_pr_no);
END^

CREATE TRIGGER PRODUCT_EDIT_COST_STALE FOR product_edit ACTIVE AFTER INSERT OR UPDATE OR DELETE POSITION 20 AS
BEGIN
  IF (UPDATING) THEN
    IF (NEW.pe_pr_no IS NOT DISTINCT FROM OLD.pe_pr_no AND NEW.pe_date IS NOT DISTINCT FROM OLD.pe_date
        AND NEW.pe_su IS NOT DISTINCT FROM OLD.pe_su) THEN EXIT;
  IF (NOT INSERTING AND COALESCE(OLD.pe_pr_no, 0) <> 0) THEN
    INSERT INTO product_cost_stale (pcs_tr, pcs_pr_no) VALUES (CURRENT_TRANSACTION, OLD.pe_pr_no);
  IF (NOT DELETING AND COALESCE(NEW.pe_pr_no, 0) <> 0
      AND (INSERTING OR NEW.pe_pr_no IS DISTINCT FROM OLD.pe_pr_no)) THEN
    INSERT INTO product_cost_stale (pcs_tr, pcs_pr_no) VALUES (CURRENT_TRANSACTION, NEW.pe_pr_no);
END^

CREATE TRIGGER PRODUCT_COST_STALE_AIUD FOR product ACTIVE AFTER INSERT OR UPDATE OR DELETE POSITION 20 AS
BEGIN
  IF (INSERTING) THEN
    INSERT INTO product_cost_stale (pcs_tr, pcs_pr_no) VALUES (CURRENT_TRANSACTION, NEW.pr_no);
  ELSE IF (DELETING) THEN
    INSERT INTO product_cost_stale (pcs_tr, pcs_pr_no) VALUES (CURRENT_TRANSACTION, OLD.pr_no);
  ELSE IF (NEW.pr_no IS DISTINCT FROM OLD.pr_no) THEN
  BEGIN
    INSERT INTO product_cost_stale (pcs_tr, pcs_pr_no) VALUES (CURRENT_TRANSACTION, OLD.pr_no);
    INSERT INTO product_cost_stale (pcs_tr, pcs_pr_no) VALUES (CURRENT_TRANSACTION, NEW.pr_no);
  END
  ELSE IF (NEW.pr_su IS DISTINCT FROM OLD.pr_su OR NEW.pr_baseprice IS DISTINCT FROM OLD.pr_baseprice
           OR NEW.pr_tex IS DISTINCT FROM OLD.pr_tex) THEN
    INSERT INTO product_cost_stale (pcs_tr, pcs_pr_no) VALUES (CURRENT_TRANSACTION, NEW.pr_no);
END^

SET TERM ; ^

-- An existing database: every product is walked by the first report that needs it.
INSERT INTO product_cost_stale (pcs_tr, pcs_pr_no) SELECT CURRENT_TRANSACTION, pr_no FROM product;
