-- Every text a line is stored with reaches maechul_text; a text no line holds any more may stay
-- there, which a search only pays for with an empty walk. The table of step 9 must be committed
-- before a trigger or a statement can name it, hence a step of its own.
SET TERM ^ ;

CREATE TRIGGER MAECHUL_TEXT_AIU FOR maechul ACTIVE AFTER INSERT OR UPDATE POSITION 20 AS
BEGIN
  IF (INSERTING OR NEW.ch_pr_pummyung IS DISTINCT FROM OLD.ch_pr_pummyung
      OR NEW.ch_pr_gukuk IS DISTINCT FROM OLD.ch_pr_gukuk) THEN
    IF (NOT EXISTS (SELECT 1 FROM maechul_text
                    WHERE mt_pummyung IS NOT DISTINCT FROM NEW.ch_pr_pummyung
                      AND mt_gukuk IS NOT DISTINCT FROM NEW.ch_pr_gukuk)) THEN
    BEGIN
      INSERT INTO maechul_text (mt_pummyung, mt_gukuk) VALUES (NEW.ch_pr_pummyung, NEW.ch_pr_gukuk);
      -- Another computer stored the same new text at the same moment: it is there either way.
      WHEN GDSCODE unique_key_violation DO
      BEGIN
      END
    END
END^

SET TERM ; ^

INSERT INTO maechul_text (mt_pummyung, mt_gukuk)
  SELECT DISTINCT ch_pr_pummyung, ch_pr_gukuk FROM maechul;
