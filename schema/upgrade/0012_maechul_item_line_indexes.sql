-- The lines of one product, and of one dealing employee, in a period, in date order.
CREATE INDEX IX_MAECHUL_PR_DATE_NO ON maechul(ch_pr_no, ch_date, ch_no);
CREATE INDEX IX_MAECHUL_DA_DATE_NO ON maechul(ch_da_no, ch_date, ch_no);
