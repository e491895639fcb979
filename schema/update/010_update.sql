-- The update database on the maker's server: installers per program version and a
-- counter of sign-ins. A database of its own, apart from the business data.

CREATE SEQUENCE GE_LOGIN_COUNT;

-- One row per program version for which an installer exists; the update check looks the
-- running version up and acts only on exactly one row.
CREATE TABLE gsupdate (
  ex_ver         VARCHAR(20) NOT NULL PRIMARY KEY,
  -- download address of the installer
  server_give    VARCHAR(500),
  -- local file path the installer is saved to
  server_take    VARCHAR(500),
  -- release notes shown in the update wizard
  memo           VARCHAR(4000)
);

-- One row per sign-in.
CREATE TABLE login_count (
  lc_no          INTEGER NOT NULL PRIMARY KEY,
  -- the login ID as typed, uncut
  lc_memberid    VARCHAR(100),
  lc_membercode  VARCHAR(50),
  lc_membername  VARCHAR(50),
  -- program generation
  lc_ver         INTEGER
);

SET TERM ^ ;

CREATE TRIGGER LOGIN_COUNT_BI FOR login_count ACTIVE BEFORE INSERT POSITION 0 AS
BEGIN
  IF (NEW.lc_no IS NULL OR NEW.lc_no = 0) THEN NEW.lc_no = NEXT VALUE FOR GE_LOGIN_COUNT;
END^

SET TERM ; ^
