-- The product chooser's history over every customer: the newest lines first, read along the
-- index instead of a sort of every line.
CREATE DESCENDING INDEX IX_MAECHUL_DATE_DESC ON maechul(ch_date, ch_no);

-- The two ledgers read their headers in (cs_date, cs_no) order. Along these indexes the engine
-- needs no sort, which it makes at the full declared width of every text column.
CREATE INDEX IX_MAECHUL_SUM_CU_DATE_NO ON maechul_sum(cs_cu_no, cs_date, cs_no);
CREATE INDEX IX_MAECHUL_SUM_DATE_NO ON maechul_sum(cs_date, cs_no);

-- A deal's lines and money rows in key order, instead of a walk along the whole key index.
CREATE INDEX IX_MAECHUL_DNO_NO ON maechul(ch_dno, ch_no);
CREATE INDEX IX_SUGUM_DNO_NO ON sugum(su_dno, su_no);
