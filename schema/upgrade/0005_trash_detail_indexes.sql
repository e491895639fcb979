-- A deal's lines and money rows in the trash, in key order, as the trash window shows them and
-- a restore copies them: along these indexes instead of a walk along the whole key index.
CREATE INDEX IX_DELMC_DNO_NO ON delmc(dh_dno, dh_no);
CREATE INDEX IX_DELSG_DNO_NO ON delsg(du_dno, du_no);
