-- The number of the last upgrade step (schema/upgrade/NNNN_name.sql) applied to this database,
-- in one row that each step's own transaction moves on. A database of a build before this
-- table is at step 0; the upgrade creates the table before its first step.

CREATE TABLE schema_step (
  ss_step  INTEGER NOT NULL
);

INSERT INTO schema_step (ss_step) VALUES (0);
