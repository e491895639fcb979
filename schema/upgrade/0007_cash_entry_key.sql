-- The key shared by the rows of one cash-book entry (sugum.su_skey). Taken from this generator
-- inside the writing transaction, so entries written on two computers at once never share a key;
-- it starts above every key already written.

CREATE SEQUENCE GE_SUGUM_SKEY;

SET TERM ^ ;
EXECUTE BLOCK AS
  DECLARE TOP INTEGER;
BEGIN
  SELECT COALESCE(MAX(su_skey), 0) FROM sugum INTO :TOP;
  IF (TOP > 0) THEN
    EXECUTE STATEMENT 'ALTER SEQUENCE GE_SUGUM_SKEY RESTART WITH ' || TOP;
END^
SET TERM ; ^
