-- The lines of one kind in a period in (ch_date, ch_no) order, as 매출 내역 and 매입 내역 list
-- them: read along this index, the engine sorts nothing, where it sorted every line at the full
-- width of the customer columns joined to it.
CREATE INDEX IX_MAECHUL_KIND_DATE_NO ON maechul(ch_gbcode_first, ch_date, ch_no);
