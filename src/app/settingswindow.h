#pragma once

#include "app/settings.h"

#include <QByteArray>
#include <QDialog>
#include <QString>

#include <functional>
#include <map>
#include <optional>
#include <vector>

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QScrollArea;
class QTabWidget;
class QUrl;

namespace kovantu::app {

class AmountBox;
class Tdbmdl_f;
class ProgramFolder;

// The messages of the settings window.
inline const QString kSettingsSaved = QStringLiteral("저장 완료 하였습니다.");
inline const QString kSettingsSaveFailed = QStringLiteral(
    "예기치 않은 오류!!\r변경 내용을 저장하지 못했습니다.\r입력한 정보를 다시 한번 확인 후 저장하세요.");
inline const QString kSettingsChoiceMissing =
    QStringLiteral("환경 설정 저장에 문제가 발생했습니다. 프로그램을 종료한 다음 다시 시작하세요.");
inline const QString kStatementStampSizeMissing =
    QStringLiteral("거래명세서에 도장을 사용하려면 도장 파일과 크기를 지정해야합니다.");
inline const QString kInvoiceStampSizeMissing =
    QStringLiteral("세금계산서에 도장을 사용하려면 도장 파일과 크기를 지정해야합니다.");
inline const QString kEstimateStampSizeMissing =
    QStringLiteral("견적서에 도장을 사용하려면 도장 파일과 크기를 지정해야합니다.");
inline const QString kStatementStampUnreadable =
    QStringLiteral("거래명세서 도장 불러오기 오류입니다. 도장파일을 새로 지정하세요.");
inline const QString kInvoiceStampUnreadable =
    QStringLiteral("세금계산서 도장 불러오기 오류입니다. 도장파일을 새로 지정하세요.");
inline const QString kEstimateStampUnreadable =
    QStringLiteral("견적서 도장 불러오기 오류입니다. 도장파일을 새로 지정하세요.");
inline const QString kBackupFolderTitle = QStringLiteral("백업파일이 저장될 폴더를 선택하시오.");

// The home pages the e-tax tab and the sign-up guide open, and the help page of the window.
inline const QString kHiworksHomePage = QStringLiteral("https://www.hiworks.com");
inline const QString kSmileEdiHomePage = QStringLiteral("https://www.smileedi.com");
inline const QString kSettingsHelpPage = QStringLiteral("Use3_1_3");

// The JPEG data stored for a chosen stamp picture: a JPEG file as it is, any other picture Qt
// reads (bitmap, GIF, PNG, ...) compressed at quality 100 on a white ground, since every reader
// loads the stamp columns as JPEG. Empty when the file is no picture Qt can read.
QByteArray stampJpegFromFile(const QString &path);

// "환경설정": the business's identity and the program-wide options of the settings row, in nine
// tabs. "저장" writes, in one statement, only the columns whose control shows something else
// than what the window loaded, so settings another computer saved in the meantime survive; the
// stamp buttons write their picture column at once.
class TSetting_f : public QDialog {
    Q_OBJECT
public:
    TSetting_f(Tdbmdl_f &dm, const ProgramFolder &folder, QWidget *parent = nullptr);

    // The address search: opened modally by "우편번호 찾기" after AddressSearchCaller := "3";
    // it writes into edt_post and edt_add1 and moves the focus to edt_add2. Nothing happens
    // while no search is registered.
    inline static std::function<void(QWidget *settingsWindow)> openAddressSearch;

    // Replaceable for tests: the picture file chooser of a stamp's "찾기" (empty: cancelled),
    // the folder chooser of the backup folder, and the browser.
    std::function<QString(Stamp which)> chooseImageFile;
    std::function<QString(const QString &current)> chooseBackupFolder;
    std::function<void(const QUrl &)> openUrl;

    QTabWidget *pcl_main;
    QWidget *ts_my, *ts_co1, *ts_co2, *ts_in, *ts_edi, *ts_ta, *ts_es, *ts_bi, *ts_st;
    QAction *ac_ext, *ac_sav, *ac_help;
    QPushButton *btn_ext, *btn_sav, *btn_help;

    // 사업장
    QLineEdit *edt_saup, *edt_subcode, *edt_name, *edt_daepyo, *edt_post, *edt_add1, *edt_add2,
        *edt_uptae, *edt_jongmok, *edt_tel, *edt_fax, *edt_damdang, *edt_email;
    QPushButton *btn_post, *btn_edi;
    // 종합1
    QComboBox *cmb_sosu_su, *cmb_sosu_dan, *cmb_maechuldan, *cmb_maeipdan, *cmb_cu_language,
        *cmb_pr_language, *cmb_prbarcode, *cmb_vat, *cmb_totalhandle, *cmb_vathandle, *cmb_cu_where,
        *cmb_pr_where, *cmb_customer_alarm, *cmb_product_alarm;
    QLineEdit *edt_backup;
    QPushButton *btn_backup;
    // 종합2
    QComboBox *cmb_orderby, *cmb_viewdate, *cmb_printer;
    QLineEdit *edt_a, *edt_b, *edt_c, *edt_d, *edt_e, *edt_f;
    AmountBox *spedt_top3, *spedt_left3;
    // 거래명세서, with the inner pages 신형 and 구형
    QComboBox *cmb_newpaper;
    QTabWidget *pcl_spec;
    QWidget *tabsheetnew, *tabsheetold;
    QComboBox *cmb_ganewprinter, *cmb_newmethod, *cmb_preview;
    QCheckBox *cb_newcode, *cb_newprice, *cb_newsupply, *cb_newdeposit, *cb_newbremain,
        *cb_newcremain, *cb_newdate, *cb_newtopdate, *cb_newtopperson, *cb_newprnmemo,
        *cb_newbottomdatetime, *cb_newamt;
    AmountBox *spedt_newstop1, *spedt_newleft, *spedt_newrtop1, *spedt_top1, *spedt_left1;
    QLineEdit *edt_newmessage1, *edt_newmessage2, *edt_gerae_message, *edt_gerae_message2;
    QCheckBox *cb_pr_code, *cb_pr_dan, *cb_pr_gong, *cb_ipgum, *cb_misu, *cb_hyun, *cb_pr_date,
        *cbx_sum;
    // 전자세금계산서
    QRadioButton *rdo_hometax, *rdo_hiworks, *rdo_smileedi;
    QPushButton *btn_hiworks_join, *btn_smileedi_join, *btn_hiworks_setting, *btn_smileedi_setting;
    // 세금계산서
    QRadioButton *rdo_texpaper_na, *rdo_texpaper_da, *rdo_texpaper_ga, *rdo_youngsu, *rdo_chounggu;
    QCheckBox *cb_date, *cb_bun;
    AmountBox *spedt_left2, *spedt_top2;
    QComboBox *cmb_taxpreview, *cmb_etc;
    // 견적서, 발주서
    QComboBox *cmb_kugubun, *cmb_kuprinter, *cmb_bigubun, *cmb_biprinter;
    QCheckBox *cb_kucode, *cb_kudate, *cb_bicode, *cb_bidate;
    QLineEdit *edt_msg1, *edt_msg2, *edt_msg3, *edt_msg4, *edt_bimsg1, *edt_bimsg2, *edt_bimsg3,
        *edt_bimsg4;
    // 도장
    QLabel *myung_image, *tax_Image, *est_Image;
    QComboBox *myung_yes_no, *tax_yes_no, *est_yes_no;
    QLineEdit *myung_top, *myung_left, *myung_height, *myung_width, *tax_width, *tax_height,
        *est_top, *est_left, *est_height, *est_width;
    QPushButton *btn_myung_find, *btn_myung_clear, *btn_tax_find, *btn_tax_clear, *btn_est_find,
        *btn_est_clear;

public slots:
    void ac_savExecute();
    void ac_extExecute();
    void ac_helpExecute();
    void btn_postClick();
    void btn_backupClick();
    void btn_ediClick();
    void btn_hiworks_joinClick();
    void btn_smileedi_joinClick();
    void btn_hiworks_settingClick();
    void btn_smileedi_settingClick();

public:
    // "찾기" and "지우기" of a stamp: write its picture column at once.
    void findStamp(Stamp which);
    void clearStamp(Stamp which);

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // One control and its column: how a stored text shows, and what the control stores
    // (nullopt: a choice without a selection, which leaves the column as it is).
    struct Binding {
        QString column;
        std::function<void(const QString &stored)> show;
        std::function<std::optional<QString>()> value;
    };

    void FormShow();
    void buildBusinessTab();
    void buildGeneralTab1();
    void buildGeneralTab2();
    void buildStatementTab();
    void buildETaxTab();
    void buildInvoiceTab();
    QWidget *buildQuoteTab(QuoteKind kind);
    void buildStampTab();

    QLineEdit *textBox(const char *name, const QString &column, int width);
    AmountBox *numberBox(const char *name, const QString &column, int minimum, int maximum);
    QComboBox *choice(const char *name, const QString &column, const QStringList &items,
                      const QStringList &words, int fallback = -1);
    QComboBox *printerList(const char *name, const QString &column);
    QCheckBox *checkBox(const char *name, const QString &caption, const QString &column,
                        const QString &yes = settingwords::Print,
                        const QString &no = settingwords::DontPrint);
    void radioGroup(const QString &column, const std::vector<std::pair<QRadioButton *, QString>> &buttons,
                    QRadioButton *fallback);

    void selectStatementPage(int layout);
    void showStamp(Stamp which, const QByteArray &jpeg);
    QLabel *stampPicture(Stamp which) const;
    QComboBox *stampChoice(Stamp which) const;
    std::map<QString, std::optional<QString>> currentValues() const;

    Tdbmdl_f &dm_;
    const ProgramFolder &folder_;
    std::vector<Binding> bindings_;
    std::map<QString, std::optional<QString>> loaded_;
    std::vector<QLineEdit *> enterMovesOn_;
    bool shown_ = false;
};

// "1. Hiworks 회원 가입 및 서비스 신청": the illustrated sign-up steps of the Hiworks service
// in one tall picture, scrolled 7 lines per wheel event.
class Tauto_request_call_f : public QDialog {
    Q_OBJECT
public:
    explicit Tauto_request_call_f(QWidget *parent = nullptr);

    std::function<void(const QUrl &)> openUrl;

    QLabel *lab_title;
    QPushButton *btn_home, *btn_ext;
    QScrollArea *ScrollBox1;
    QLabel *Image1;

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
};

} // namespace kovantu::app
