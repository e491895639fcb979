-- Money books (장부) and income/expense titles (금전출납 항목).

CREATE SEQUENCE GE_BOOKS;
CREATE SEQUENCE GE_ACOUNT;

CREATE TABLE books (
  bo_no         INTEGER NOT NULL PRIMARY KEY,
  -- unique only through the register's duplicate check; older data may hold a code twice
  bo_code       VARCHAR(20),
  bo_name       VARCHAR(30),
  -- BookType: 1 현금, 2 통장, 3 카드매출, 4 신용카드, 5 받을어음, 6 지급어음
  bo_type       VARCHAR(1),
  bo_bgbalance  DOUBLE PRECISION DEFAULT 0,
  -- written once on insert (= bo_bgbalance); from then on kept by the balance triggers
  bo_prbalance  DOUBLE PRECISION DEFAULT 0,
  bo_memo       VARCHAR(100)
);

CREATE TABLE acount (
  ac_no         INTEGER NOT NULL PRIMARY KEY,
  ac_code       VARCHAR(20),
  ac_gwamok     VARCHAR(20),
  -- amount the cash entry proposes for this title (기초금액)
  ac_won        DOUBLE PRECISION DEFAULT 0
);

-- Imports and the deal entry find books by exact code; registers check codes before saving.
CREATE INDEX IX_BOOKS_BO_CODE ON books(bo_code);
CREATE INDEX IX_ACOUNT_AC_CODE ON acount(ac_code);

SET TERM ^ ;

CREATE TRIGGER BOOKS_BI FOR books ACTIVE BEFORE INSERT POSITION 0 AS
BEGIN
  IF (NEW.bo_no IS NULL OR NEW.bo_no = 0) THEN NEW.bo_no = NEXT VALUE FOR GE_BOOKS;
END^

CREATE TRIGGER ACOUNT_BI FOR acount ACTIVE BEFORE INSERT POSITION 0 AS
BEGIN
  IF (NEW.ac_no IS NULL OR NEW.ac_no = 0) THEN NEW.ac_no = NEXT VALUE FOR GE_ACOUNT;
END^

SET TERM ; ^

-- Deal rows write these keys into su_gmcode, so they must exist from the start:
-- 1 for collections (E), 2 payment discounts (H), 3 payments (F), 4 collection discounts (G).
INSERT INTO acount (ac_no, ac_code, ac_gwamok, ac_won) VALUES (1, '0001', '수금', 0);
INSERT INTO acount (ac_no, ac_code, ac_gwamok, ac_won) VALUES (2, '0002', '지불할인', 0);
INSERT INTO acount (ac_no, ac_code, ac_gwamok, ac_won) VALUES (3, '0003', '지불', 0);
INSERT INTO acount (ac_no, ac_code, ac_gwamok, ac_won) VALUES (4, '0004', '수금할인', 0);

-- Firebird 3: the next generated key is 5.
ALTER SEQUENCE GE_ACOUNT RESTART WITH 4;
