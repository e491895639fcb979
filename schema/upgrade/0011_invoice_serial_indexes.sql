-- Every save of a tax invoice or bill checks that no stored document holds its serial yet.
CREATE INDEX IX_TEX_TE_BUN ON tex(te_bun1, te_bun2);
CREATE INDEX IX_BIL_BI_BUN ON bil(bi_bun1, bi_bun2);
