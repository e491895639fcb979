-- A customer's latest header of one kind, read newest first along the index: the balance
-- reports' latest deal and payment dates without a read of every header.
CREATE DESCENDING INDEX IX_MAECHUL_SUM_CU_KIND_DATE ON maechul_sum(cs_cu_no, cs_gbcode_first, cs_date);

-- A money book's rows in (su_date, su_no) order: the cash book reads them along the index
-- instead of a sort at the full width of every text column.
CREATE INDEX IX_SUGUM_BO_DATE_NO ON sugum(su_bo_no, su_date, su_no);
