-- The settings row: the business's own identity and every program-wide option.
-- Exactly one row; writers update it without a condition. Widths are the CP949 byte cuts
-- the writers and the in-memory copy apply; UTF8 characters always cover them.
-- Columns marked "loaded" are kept so that existing databases load unchanged.

CREATE TABLE myinfo (
  -- no writer names a key; the check keeps the table at one row
  my_no                 INTEGER DEFAULT 1 NOT NULL PRIMARY KEY,
  -- Business identity, printed on every statement, invoice, estimate and report footer
  my_name               VARCHAR(40),
  my_saup               VARCHAR(15),
  my_subcode            VARCHAR(4),
  my_uptae              VARCHAR(40),
  my_jongmok            VARCHAR(40),
  my_daepyo             VARCHAR(30),
  my_post               VARCHAR(7),
  my_add1               VARCHAR(70),
  my_add2               VARCHAR(70),
  my_damdang            VARCHAR(30),
  my_tel                VARCHAR(30),
  my_email              VARCHAR(70),
  my_fax                VARCHAR(30),
  -- loaded into memory, read by nothing
  my_data_ver           VARCHAR(10),
  -- emptied to 0 by the data initialisation, read by nothing
  my_money              INTEGER DEFAULT 0,
  -- Sender mailbox of the mail window (SMTP over implicit TLS)
  my_smtpaddress        VARCHAR(50),
  my_smtpserver         VARCHAR(30),
  my_smtpport           INTEGER,
  my_smtpid             VARCHAR(30),
  -- protected form of a password of at most 30 bytes
  my_smtppw             VARCHAR(200),
  -- General options; readers compare the stored words exactly
  -- decimals of quantities: 0 to 3
  ki_sosu_su            VARCHAR(1),
  -- decimals of unit prices: 0 to 3
  ki_sosu_dan           VARCHAR(1),
  -- PriceSource of sale lines: 등록단가, 이전단가, 전용단가, 검색단가
  ki_maechul_dan        VARCHAR(10),
  -- PriceSource of purchase lines
  ki_maeip_dan          VARCHAR(10),
  -- 한국어 / 영어: input mode of customer search boxes
  ki_cu_language        VARCHAR(10),
  -- the same for product search boxes
  ki_pr_language        VARCHAR(10),
  -- 코드 / 거래처: customer searches start on code or name
  ki_cu_where           VARCHAR(10),
  -- 코드 / 제품
  ki_pr_where           VARCHAR(10),
  -- 코드순 / 제품순
  ki_orderby            VARCHAR(10),
  -- 알리지 않음 / 적정잔액 초과시
  ki_customer_alarm     VARCHAR(20),
  -- 알리지 않음 / 적정재고 초과시 (shown as 적정재고 부족시)
  ki_product_alarm      VARCHAR(20),
  -- ki_name1..4: loaded, never read or written
  ki_name1              VARCHAR(10),
  ki_name2              VARCHAR(10),
  ki_name3              VARCHAR(10),
  ki_name4              VARCHAR(10),
  -- backup folder; the backup windows fall back to this one
  ki_backup             VARCHAR(70),
  -- loaded, never read or written
  ki_choice             VARCHAR(20),
  -- default period of the ledger by customer: 모두, 올해, 최근6개월, 최근1년 .. 최근5년, 이번분기, 이번달
  ki_viewdate           VARCHAR(10),
  -- top offset (mm) of the ledger, period and daily report prints
  ki_top                VARCHAR(20),
  -- left offset (mm) of those prints
  ki_left               VARCHAR(10),
  -- 현재 / 모두: deal history of the product chooser
  ki_view_ip            VARCHAR(10),
  -- last discount rate of the deal entry, as typed
  ki_discount           VARCHAR(10),
  -- names shown for PriceLevel A to F
  ki_price_a            VARCHAR(20),
  ki_price_b            VARCHAR(20),
  ki_price_c            VARCHAR(20),
  ki_price_d            VARCHAR(20),
  ki_price_e            VARCHAR(20),
  ki_price_f            VARCHAR(20),
  -- 제품 / 거래처: where a new line's TaxType comes from
  ki_vat_order          VARCHAR(10),
  -- e-tax service: SmileEDI, Hiworks, Setting (none, HomeTax workbook)
  ki_connected          VARCHAR(30),
  -- printer name or 기본프린터 (Windows default)
  ki_printer            VARCHAR(70),
  -- rounding of quantity x price: 반올림, 올림, 버림
  ki_total_handle       VARCHAR(10),
  -- rounding of VAT: 반올림, 버림
  ki_vat_handle         VARCHAR(10),
  -- N / Y: product chooser picks one or several
  ki_multichoice        VARCHAR(1),
  -- loaded, never read or written
  ki_viewprgroup        VARCHAR(1),
  -- 사용함 / 사용안함
  ki_prbarcode          VARCHAR(10),
  -- ledger prints: customer block, 인쇄함 / 인쇄안함
  ki_custview           VARCHAR(10),
  -- ledger prints: monthly totals
  ki_monthtotal         VARCHAR(10),
  -- ledger prints: running totals
  ki_alltotal           VARCHAR(10),
  -- Transaction statements; layouts 0-3 old, 4-7 new; offsets are whole millimetres as text
  -- loaded, never read or written
  ga_paper              VARCHAR(10),
  -- old layouts: print flags, 인쇄함 / 인쇄안함
  ga_pr_code            VARCHAR(10),
  ga_misu               VARCHAR(10),
  ga_dang               VARCHAR(10),
  ga_hyun               VARCHAR(10),
  ga_pr_date            VARCHAR(10),
  -- 합계액 / 공급가액
  ga_sum                VARCHAR(10),
  -- readers convert it to a whole number: never empty
  ga_top1               VARCHAR(10),
  ga_left1              VARCHAR(10),
  -- 미리보기 / 바로인쇄
  ga_preview            VARCHAR(10),
  ga_gerae_message      VARCHAR(70),
  ga_gerae_message2     VARCHAR(70),
  ga_pr_dan             VARCHAR(10),
  ga_pr_gum             VARCHAR(10),
  -- statement layout 0 to 7
  ga_newpaper           VARCHAR(10),
  ga_newprinter         VARCHAR(70),
  -- new layouts: print flags, 인쇄함 / 인쇄안함
  ga_newcode            VARCHAR(10),
  ga_newprice           VARCHAR(10),
  ga_newsupply          VARCHAR(10),
  ga_newdeposit         VARCHAR(10),
  ga_newbremain         VARCHAR(10),
  ga_newcremain         VARCHAR(10),
  -- 합계액 / 공급가액
  ga_newamt             VARCHAR(10),
  ga_newdate            VARCHAR(10),
  ga_newtopdate         VARCHAR(10),
  ga_newtopperson       VARCHAR(10),
  ga_newbottomdatetime  VARCHAR(10),
  ga_newprnmemo         VARCHAR(10),
  -- 미리보기 / 바로인쇄
  ga_newmethod          VARCHAR(10),
  -- supplier copy top, -9 to 7
  ga_newstop1           VARCHAR(10),
  -- receiver copy top, -7 to 9
  ga_newrtop1           VARCHAR(10),
  -- left, -10 to 10
  ga_newleft            VARCHAR(10),
  ga_newmessage1        VARCHAR(70),
  ga_newmessage2        VARCHAR(70),
  -- Paper tax invoices and bills
  -- 가용지 (plain A4, whole form), 나용지, 다용지 (preprinted forms)
  se_texpaper           VARCHAR(10),
  -- 인쇄함 / 인쇄안함
  se_date               VARCHAR(10),
  se_bun                VARCHAR(10),
  -- ReceiptOrClaim: 영수 / 청구
  se_youngsu            VARCHAR(10),
  -- 미리보기 / 바로인쇄
  se_taxpreview         VARCHAR(10),
  -- whole millimetres; the invoice page converts them, so never empty
  se_top2               VARCHAR(10),
  se_left2              VARCHAR(10),
  se_memo_prn           VARCHAR(10),
  -- 세액포함 / 세액별도
  se_calc               VARCHAR(10),
  -- ..외 / LIST
  se_bring              VARCHAR(10),
  -- loaded, never read or written
  se_memo               VARCHAR(120),
  -- Estimates (ku_) and purchase orders (bi_)
  -- ku_condition, ku_enddate: loaded, never read or written
  ku_condition          VARCHAR(120),
  ku_enddate            VARCHAR(120),
  ku_msg1               VARCHAR(120),
  ku_msg2               VARCHAR(120),
  ku_msg3               VARCHAR(120),
  ku_msg4               VARCHAR(120),
  -- layout 0 비고, 1 합계, 2 합계+비고
  ku_gubun              VARCHAR(10),
  ku_printer            VARCHAR(70),
  ku_code               VARCHAR(10),
  ku_date               VARCHAR(10),
  -- separator every 1, 2, 3, 5 or 10 items; readers treat anything else as 5
  ku_line               INTEGER,
  -- 나눔 / 합침
  ku_split              VARCHAR(10),
  bi_msg1               VARCHAR(120),
  bi_msg2               VARCHAR(120),
  bi_msg3               VARCHAR(120),
  bi_msg4               VARCHAR(120),
  bi_gubun              VARCHAR(10),
  bi_printer            VARCHAR(70),
  bi_code               VARCHAR(10),
  bi_date               VARCHAR(10),
  bi_line               INTEGER,
  bi_split              VARCHAR(10),
  -- Stamp images (JPEG) with use flag, size and position in millimetres as text
  -- 사용함 / 사용안함
  do_myung_yes_no       VARCHAR(10),
  -- do_*_find: loaded, never read or written
  do_myung_find         VARCHAR(70),
  -- left empty so that choosing 사용함 asks for a size
  do_myung_width        VARCHAR(10),
  do_myung_height       VARCHAR(10),
  do_myung_top          VARCHAR(10),
  do_myung_left         VARCHAR(10),
  do_myung_stamp        BLOB SUB_TYPE 0,
  do_tax_yes_no         VARCHAR(70),
  do_tax_find           VARCHAR(70),
  do_tax_width          VARCHAR(10),
  do_tax_height         VARCHAR(10),
  do_tax_stamp          BLOB SUB_TYPE 0,
  do_est_yes_no         VARCHAR(10),
  do_est_find           VARCHAR(70),
  do_est_width          VARCHAR(10),
  do_est_height         VARCHAR(10),
  do_est_top            VARCHAR(10),
  do_est_left           VARCHAR(10),
  do_est_stamp          BLOB SUB_TYPE 0,
  -- Retired SMS and DM services: loaded, never read or written
  sms_id                VARCHAR(12),
  sms_pw                VARCHAR(10),
  sms_receve            VARCHAR(10),
  sms_autologin         VARCHAR(10),
  dm_my                 VARCHAR(10),
  dm_top                VARCHAR(10),
  dm_left               VARCHAR(10),
  -- E-tax service accounts
  smile_id              VARCHAR(50),
  -- protected form of a password of at most 50 bytes
  smile_pw              VARCHAR(200),
  hiworks_domain        VARCHAR(50),
  hiworks_id            VARCHAR(50),
  -- protected form of a link key of at most 50 bytes
  hiworks_no            VARCHAR(200),
  CONSTRAINT CK_MYINFO_ONE_ROW CHECK (my_no = 1)
);

-- A fresh database starts with an empty identity and options every reader understands;
-- where a reader falls back on a word for an unknown value, the row holds that word.
INSERT INTO myinfo (
  my_no, my_name, my_saup, my_subcode, my_uptae, my_jongmok,
  my_daepyo, my_post, my_add1, my_add2, my_damdang, my_tel,
  my_email, my_fax, my_data_ver, my_money, my_smtpaddress, my_smtpserver,
  my_smtpport, my_smtpid, my_smtppw, ki_sosu_su, ki_sosu_dan, ki_maechul_dan,
  ki_maeip_dan, ki_cu_language, ki_pr_language, ki_cu_where, ki_pr_where, ki_orderby,
  ki_customer_alarm, ki_product_alarm, ki_name1, ki_name2, ki_name3, ki_name4,
  ki_backup, ki_choice, ki_viewdate, ki_top, ki_left, ki_view_ip,
  ki_discount, ki_price_a, ki_price_b, ki_price_c, ki_price_d, ki_price_e,
  ki_price_f, ki_vat_order, ki_connected, ki_printer, ki_total_handle, ki_vat_handle,
  ki_multichoice, ki_viewprgroup, ki_prbarcode, ki_custview, ki_monthtotal, ki_alltotal,
  ga_paper, ga_pr_code, ga_misu, ga_dang, ga_hyun, ga_pr_date,
  ga_sum, ga_top1, ga_left1, ga_preview, ga_gerae_message, ga_gerae_message2,
  ga_pr_dan, ga_pr_gum, ga_newpaper, ga_newprinter, ga_newcode, ga_newprice,
  ga_newsupply, ga_newdeposit, ga_newbremain, ga_newcremain, ga_newamt, ga_newdate,
  ga_newtopdate, ga_newtopperson, ga_newbottomdatetime, ga_newprnmemo, ga_newmethod, ga_newstop1,
  ga_newrtop1, ga_newleft, ga_newmessage1, ga_newmessage2, se_texpaper, se_date,
  se_bun, se_youngsu, se_taxpreview, se_top2, se_left2, se_memo_prn,
  se_calc, se_bring, se_memo, ku_condition, ku_enddate, ku_msg1,
  ku_msg2, ku_msg3, ku_msg4, ku_gubun, ku_printer, ku_code,
  ku_date, ku_line, ku_split, bi_msg1, bi_msg2, bi_msg3,
  bi_msg4, bi_gubun, bi_printer, bi_code, bi_date, bi_line,
  bi_split, do_myung_yes_no, do_myung_find, do_myung_width, do_myung_height, do_myung_top,
  do_myung_left, do_myung_stamp, do_tax_yes_no, do_tax_find, do_tax_width, do_tax_height,
  do_tax_stamp, do_est_yes_no, do_est_find, do_est_width, do_est_height, do_est_top,
  do_est_left, do_est_stamp, sms_id, sms_pw, sms_receve, sms_autologin,
  dm_my, dm_top, dm_left, smile_id, smile_pw, hiworks_domain,
  hiworks_id, hiworks_no
) VALUES (
  1, '', '', '', '', '',
  '', '', '', '', '', '',
  '', '', NULL, 0, '', '',
  465, '', '', '0', '0', '등록단가',
  '등록단가', '한국어', '한국어', '거래처', '제품', '코드순',
  '알리지 않음', '알리지 않음', NULL, NULL, NULL, NULL,
  'C:\Kovantu\backup', NULL, '최근1년', '0', '0', '모두',
  '0', '출고가A', '출고가B', '출고가C', '출고가D', '출고가E',
  '출고가F', '제품', 'Setting', '기본프린터', '반올림', '반올림',
  'N', NULL, '사용안함', '인쇄함', '인쇄함', '인쇄함',
  NULL, '인쇄함', '인쇄함', '인쇄함', '인쇄함', '인쇄함',
  '공급가액', '0', '0', '미리보기', '', '',
  '인쇄함', '인쇄함', '4', '기본프린터', '인쇄함', '인쇄함',
  '인쇄함', '인쇄함', '인쇄함', '인쇄함', '공급가액', '인쇄함',
  '인쇄함', '인쇄함', '인쇄함', '인쇄함', '미리보기', '0',
  '0', '0', '', '', '가용지', '인쇄함',
  '인쇄함', '영수', '미리보기', '0', '0', '인쇄함',
  '세액포함', 'LIST', NULL, NULL, NULL, '',
  '', '', '', '0', '기본프린터', '인쇄함',
  '인쇄함', 5, '나눔', '', '', '',
  '', '0', '기본프린터', '인쇄함', '인쇄함', 5,
  '나눔', '사용안함', NULL, '', '', '0',
  '0', NULL, '사용안함', NULL, '', '',
  NULL, '사용안함', NULL, '', '', '0',
  '0', NULL, NULL, NULL, NULL, NULL,
  NULL, NULL, NULL, '', '', '',
  '', ''
);

-- Mails sent from the mail window. SEND_DATE is a real DATE, unlike the text dates elsewhere;
-- the sent-mail list filters it with the "yyyy-mm-dd" texts of its period boxes.
-- Its presence also tells the sign-in that the database has reached schema generation 7.3.
CREATE SEQUENCE GE_SENDMAIL;

CREATE TABLE SENDMAIL (
  SEND_NO      INTEGER NOT NULL PRIMARY KEY,
  SEND_DATE    DATE,
  -- MailKind: A 거래장, B 거래명세서, C 견적서, D 발주서
  SEND_KIND    VARCHAR(1),
  -- recipients as typed, ";"-separated; the only column the writer cuts
  SEND_REMAIL  VARCHAR(70),
  -- subject and customer name are typed and stored uncut: room to spare
  SEND_TITLE   VARCHAR(500),
  -- sender address as shown in the window, saved or not
  SEND_MAIL    VARCHAR(100),
  -- full path of the attached PDF
  SEND_FILE    VARCHAR(500),
  SEND_CUNO    INTEGER DEFAULT 0,
  SEND_CUCODE  VARCHAR(20),
  -- customer name as shown, possibly edited, in the mail window
  SEND_CUNICK  VARCHAR(100)
);

CREATE INDEX IX_SENDMAIL_SEND_DATE ON SENDMAIL(SEND_DATE);
CREATE INDEX IX_SENDMAIL_SEND_CUNO ON SENDMAIL(SEND_CUNO);

SET TERM ^ ;

CREATE TRIGGER SENDMAIL_BI FOR SENDMAIL ACTIVE BEFORE INSERT POSITION 0 AS
BEGIN
  IF (NEW.SEND_NO IS NULL OR NEW.SEND_NO = 0) THEN NEW.SEND_NO = NEXT VALUE FOR GE_SENDMAIL;
END^

SET TERM ; ^
