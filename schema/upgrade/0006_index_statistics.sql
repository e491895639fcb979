-- How many deal lines the generator had given when the index selectivities were last computed,
-- so the sign-in computes them again once the lines have more than doubled.

CREATE SEQUENCE GE_STATISTICS_LINES;
