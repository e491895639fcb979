-- Each distinct set of a line's product key and the four texts it copied from the product.
-- A line names its set by number, so the totals by product group the period's lines by a small
-- integer instead of sorting the copies of every line, and take the texts for the few rows.
-- The index finds a set by its values; it is not unique: two computers storing the same new
-- set at once each keep their own, and the reports merge sets of equal values.
CREATE SEQUENCE GE_MAECHUL_COPY_SET;

CREATE TABLE maechul_copy_set (
  mk_no          INTEGER NOT NULL,
  mk_pr_no       INTEGER,
  mk_pr_code     VARCHAR(20),
  mk_pummyung    VARCHAR(40),
  mk_gukuk       VARCHAR(30),
  mk_danwi       VARCHAR(30),
  CONSTRAINT PK_MAECHUL_COPY_SET PRIMARY KEY (mk_no)
);

CREATE INDEX IX_MAECHUL_COPY_SET_VALUES ON maechul_copy_set(mk_pr_no, mk_pr_code, mk_pummyung, mk_gukuk, mk_danwi);

ALTER TABLE maechul ADD ch_copy_set INTEGER;
