-- The deal-line loader reads one customer's lines of a period in (ch_date, ch_no) order.
CREATE INDEX IX_MAECHUL_CU_DATE_NO ON maechul(ch_cu_no, ch_date, ch_no);
