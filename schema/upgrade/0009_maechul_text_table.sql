-- The distinct item texts (name, size) of the deal lines. A search of the lines' texts finds the
-- few names containing the text here, then walks each name's lines newest first along its own
-- index, instead of every line of the table when the text is rare.
CREATE TABLE maechul_text (
  mt_pummyung    VARCHAR(40),
  mt_gukuk       VARCHAR(30)
);

CREATE UNIQUE INDEX IX_MAECHUL_TEXT ON maechul_text(mt_pummyung, mt_gukuk);

CREATE DESCENDING INDEX IX_MAECHUL_NAME_DATE_DESC ON maechul(ch_pr_pummyung, ch_date, ch_no);
