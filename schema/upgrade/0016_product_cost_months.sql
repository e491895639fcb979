-- Each product's stock and moving-average cost at the end of every month it moved in, with its
-- sums by kind up to then (a walk from a later limit opens from those), walked
-- by the program from the product's first movement: the reports start from the month before
-- their period instead of walking every line since the first. A write that changes what a walk
-- reads only leaves a mark naming the product (an insert, which never waits on another
-- computer's); the next report walks the marked products again and takes the marks away.
CREATE TABLE product_cost_month (
  pcm_pr_no      INTEGER NOT NULL,
  pcm_month      VARCHAR(7) NOT NULL,
  pcm_decimals   SMALLINT NOT NULL,
  pcm_first      VARCHAR(10),
  pcm_qty        DOUBLE PRECISION,
  pcm_cost0      DOUBLE PRECISION,
  pcm_cost1      DOUBLE PRECISION,
  pcm_cost2      DOUBLE PRECISION,
  pcm_scost0     DOUBLE PRECISION,
  pcm_scost1     DOUBLE PRECISION,
  pcm_scost2     DOUBLE PRECISION,
  pcm_misu       DOUBLE PRECISION,
  pcm_migum      DOUBLE PRECISION,
  pcm_misum      DOUBLE PRECISION,
  pcm_mcsu       DOUBLE PRECISION,
  pcm_bcsu       DOUBLE PRECISION,
  pcm_bisu       DOUBLE PRECISION,
  pcm_jjsu       DOUBLE PRECISION,
  CONSTRAINT PK_PRODUCT_COST_MONTH PRIMARY KEY (pcm_pr_no, pcm_month)
);

-- A mark names the transaction that wrote it (no sequence, which a rolled-back write would
-- still move): a walk takes away exactly the marks of the transactions it saw.
CREATE TABLE product_cost_stale (
  pcs_tr         BIGINT NOT NULL,
  pcs_pr_no      INTEGER NOT NULL
);

CREATE INDEX IX_PRODUCT_COST_STALE_TR ON product_cost_stale(pcs_tr);
