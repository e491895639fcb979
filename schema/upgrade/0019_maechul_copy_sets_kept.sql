-- Every line names the set of its copies (the table and the column of the step before must be
-- committed before a trigger can name them, hence a step of its own).
SET TERM ^ ;

CREATE TRIGGER MAECHUL_COPY_SET_BIU FOR maechul ACTIVE BEFORE INSERT OR UPDATE POSITION 10 AS
DECLARE k INTEGER;
BEGIN
  -- A write that leaves the copies alone keeps the set, whatever it wrote into the column.
  IF (UPDATING) THEN
    IF (OLD.ch_copy_set IS NOT NULL AND NEW.ch_pr_no IS NOT DISTINCT FROM OLD.ch_pr_no
        AND NEW.ch_pr_code IS NOT DISTINCT FROM OLD.ch_pr_code
        AND NEW.ch_pr_pummyung IS NOT DISTINCT FROM OLD.ch_pr_pummyung
        AND NEW.ch_pr_gukuk IS NOT DISTINCT FROM OLD.ch_pr_gukuk
        AND NEW.ch_pr_danwi IS NOT DISTINCT FROM OLD.ch_pr_danwi) THEN
    BEGIN
      NEW.ch_copy_set = OLD.ch_copy_set;
      EXIT;
    END
  SELECT FIRST 1 mk_no FROM maechul_copy_set
    WHERE mk_pr_no IS NOT DISTINCT FROM NEW.ch_pr_no AND mk_pr_code IS NOT DISTINCT FROM NEW.ch_pr_code
      AND mk_pummyung IS NOT DISTINCT FROM NEW.ch_pr_pummyung AND mk_gukuk IS NOT DISTINCT FROM NEW.ch_pr_gukuk
      AND mk_danwi IS NOT DISTINCT FROM NEW.ch_pr_danwi
    INTO :k;
  IF (k IS NULL) THEN
  BEGIN
    k = NEXT VALUE FOR GE_MAECHUL_COPY_SET;
    INSERT INTO maechul_copy_set (mk_no, mk_pr_no, mk_pr_code, mk_pummyung, mk_gukuk, mk_danwi)
      VALUES (:k, NEW.ch_pr_no, NEW.ch_pr_code, NEW.ch_pr_pummyung, NEW.ch_pr_gukuk, NEW.ch_pr_danwi);
  END
  NEW.ch_copy_set = k;
END^

-- The lines already stored, in one pass over the table without a sort: the trigger above only
-- fires for the writes after this step's commit. Writing the new column alone leaves the stock,
-- text and cost triggers nothing to do.
EXECUTE BLOCK AS
DECLARE k INTEGER;
DECLARE p INTEGER;
DECLARE c VARCHAR(20);
DECLARE n VARCHAR(40);
DECLARE g VARCHAR(30);
DECLARE d VARCHAR(30);
BEGIN
  FOR SELECT ch_pr_no, ch_pr_code, ch_pr_pummyung, ch_pr_gukuk, ch_pr_danwi FROM maechul
      INTO :p, :c, :n, :g, :d AS CURSOR walk DO
  BEGIN
    k = NULL;
    SELECT FIRST 1 mk_no FROM maechul_copy_set
      WHERE mk_pr_no IS NOT DISTINCT FROM :p AND mk_pr_code IS NOT DISTINCT FROM :c
        AND mk_pummyung IS NOT DISTINCT FROM :n AND mk_gukuk IS NOT DISTINCT FROM :g
        AND mk_danwi IS NOT DISTINCT FROM :d
      INTO :k;
    IF (k IS NULL) THEN
    BEGIN
      k = NEXT VALUE FOR GE_MAECHUL_COPY_SET;
      INSERT INTO maechul_copy_set (mk_no, mk_pr_no, mk_pr_code, mk_pummyung, mk_gukuk, mk_danwi)
        VALUES (:k, :p, :c, :n, :g, :d);
    END
    UPDATE maechul SET ch_copy_set = :k WHERE CURRENT OF walk;
  END
END^

SET TERM ; ^
