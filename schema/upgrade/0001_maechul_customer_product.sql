-- One customer's lines of one product: the deal entry's last price, the chooser's traded-before
-- flag per listed product and its 이전거래품목.
-- Databases of the builds before the numbered steps already have it from the deals file and
-- no recorded step, so the index is made only where it is missing.

SET TERM ^ ;

EXECUTE BLOCK AS
BEGIN
  IF (NOT EXISTS (SELECT 1 FROM rdb$indices WHERE rdb$index_name = 'IX_MAECHUL_CU_PR')) THEN
    EXECUTE STATEMENT 'CREATE INDEX IX_MAECHUL_CU_PR ON maechul(ch_cu_no, ch_pr_no)';
END^

SET TERM ; ^
