-- Details go with their header. A writer deletes only the header. Triggers rather than
-- foreign keys: a reference of 0 means "none" throughout, and the detail triggers still fire,
-- so stock and book balances move back with the deleted lines.

SET TERM ^ ;

CREATE TRIGGER MAECHUL_SUM_CASCADE FOR maechul_sum ACTIVE AFTER DELETE POSITION 0 AS
BEGIN
  DELETE FROM maechul WHERE ch_dno = OLD.cs_no;
  DELETE FROM sugum WHERE su_dno = OLD.cs_no;
END^

CREATE TRIGGER TEX_CASCADE FOR tex ACTIVE AFTER DELETE POSITION 0 AS
BEGIN
  DELETE FROM texdetail WHERE de_dno = OLD.te_no;
END^

CREATE TRIGGER BIL_CASCADE FOR bil ACTIVE AFTER DELETE POSITION 0 AS
BEGIN
  DELETE FROM bildetail WHERE bd_dno = OLD.bi_no;
END^

CREATE TRIGGER ESTIMATE_CASCADE FOR estimate ACTIVE AFTER DELETE POSITION 0 AS
BEGIN
  DELETE FROM es_detail WHERE ed_dno = OLD.es_no;
END^

CREATE TRIGGER BALJU_CASCADE FOR balju ACTIVE AFTER DELETE POSITION 0 AS
BEGIN
  DELETE FROM ba_detail WHERE bad_dno = OLD.ba_no;
END^

CREATE TRIGGER DELMCSUM_CASCADE FOR delmcsum ACTIVE AFTER DELETE POSITION 0 AS
BEGIN
  DELETE FROM delmc WHERE dh_dno = OLD.ds_no;
  DELETE FROM delsg WHERE du_dno = OLD.ds_no;
END^

SET TERM ; ^
