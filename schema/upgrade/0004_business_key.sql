-- The key that protects the passwords and link keys kept in myinfo (my_smtppw, smile_pw,
-- hiworks_no). It belongs to the business, so every computer that opens the database protects
-- and opens them with the same key. One row, made once by the first computer that needs it and
-- never replaced; no writer updates or deletes it.

CREATE TABLE business_key (
  bk_no                 INTEGER DEFAULT 1 NOT NULL PRIMARY KEY,
  -- 32 random bytes, base64
  bk_key                VARCHAR(64) NOT NULL,
  CONSTRAINT CK_BUSINESS_KEY_ONE_ROW CHECK (bk_no = 1)
);
