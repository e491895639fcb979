-- The lines of one kind in a period in (ch_date, ch_no) order, as 매출 내역 and 매입 내역 list
-- them: read along this index, the engine sorts nothing, where it sorted every line at the full
-- width of the customer columns joined to it.
CREATE INDEX IX_MAECHUL_KIND_DATE_NO ON maechul(ch_gbcode_first, ch_date, ch_no);

-- The estimate and purchase-order lists of a period in (date, key) order, read the same way
-- instead of a sort of every header at the width of its four message columns.
CREATE INDEX IX_ESTIMATE_DATE_NO ON estimate(es_date, es_no);
CREATE INDEX IX_BALJU_DATE_NO ON balju(ba_date, ba_no);
