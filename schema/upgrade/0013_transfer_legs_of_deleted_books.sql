-- A transfer leg whose writing book was deleted: its own book takes it over as an entry of its
-- own, so that it can be edited and deleted there. Until now the leg kept naming the deleted
-- book as its writer and no window would touch it.

UPDATE sugum s
   SET su_write_no = s.su_bo_no,
       su_skey = GEN_ID(GE_SUGUM_SKEY, 1)
 WHERE s.su_gbcode_first IN ('K', 'L')
   AND s.su_bo_no <> 0
   AND s.su_write_no IS DISTINCT FROM s.su_bo_no
   AND EXISTS (SELECT 1 FROM books b WHERE b.bo_no = s.su_bo_no)
   AND NOT EXISTS (SELECT 1 FROM books b WHERE b.bo_no = s.su_write_no);
