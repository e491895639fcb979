-- The save token of a deal header: one value per save attempt, written on every header that
-- save wrote. When the answer to a commit is lost with the connection, the next connection
-- looks the token up to tell whether the deal was stored.

ALTER TABLE maechul_sum ADD cs_save_token VARCHAR(32);

CREATE INDEX IX_MAECHUL_SUM_CS_SAVE_TOKEN ON maechul_sum(cs_save_token);
