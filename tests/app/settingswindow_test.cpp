/*
 * Operates the settings window TSetting_f as a user would and compares what it shows and saves
 * with the row of myinfo. A test usually stores values with store(), which also reloads the copy
 * in dm, opens the window, changes controls, triggers "저장" through save() and reads the row again.
 * shownBy and choose turn the different kinds of control into plain text, so that tables of
 * columns and controls can drive the tests. Message boxes are answered and recorded by
 * BoxAnswerer. Caller tags, the address search hook, the service dialogs and the environment are
 * shared by the whole process, so a test sets them before it relies on them. Separate tests cover
 * stamp conversion and the sign-up guide.
 */
#include "support/boxanswerer.h"
#include "support/screenshots.h"
#include "app/dbmdl.h"
#include "app/libmain.h"
#include "app/programfolder.h"
#include "app/settings.h"
#include "app/settingswindow.h"
#include "platform/apptitle.h"
#include "platform/db/query.h"
#include "support/testdb.h"

#include <QAbstractButton>
#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSqlQuery>
#include <QDoubleSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <memory>

// Readable failures: QString as its text.
void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}
// Brackets around each text show where one message ends and the next begins. Both overloads stand
// in the global namespace, next to Qt's own types, because GoogleTest finds them through the type
// of the argument; inside the unnamed namespace below they would not be found.
void PrintTo(const QStringList &texts, std::ostream *os)
{
    *os << '[' << texts.join(QStringLiteral("], [")).toStdString() << ']';
}

using namespace kovantu;
using app::Stamp;
using app::TSetting_f;
namespace w = app::settingwords;

namespace {

using kovantu::test::BoxAnswerer;

QString screenshotPath(const QString &name)
{
    return kovantu::test::screenshotPath(name.toUtf8().constData());
}

QString u(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

// What a control shows: the item text of a list ("<none>" without a selection), "1"/"0" for a
// check box, the text or number of a box; for "a|b|c" the name of the ticked radio button.
QString shownBy(QWidget *form, const QString &control)
{
    // A name with bars stands for a group of radio buttons. The first ticked one in the order
    // given is returned, and a button that does not exist is reported by name.
    if (control.contains(QLatin1Char('|'))) {
        for (const QString &name : control.split(QLatin1Char('|'))) {
            auto *r = form->findChild<QRadioButton *>(name);
            if (!r)
                return QStringLiteral("<missing ") + name + QLatin1Char('>');
            if (r->isChecked())
                return name;
        }
        return QStringLiteral("<none>");
    }
    QWidget *widget = form->findChild<QWidget *>(control);
    // A wrong control name becomes a text that matches no expectation, so the failure names the
    // control and the test goes on with the others.
    if (!widget)
        return QStringLiteral("<missing>");
    if (auto *c = qobject_cast<QComboBox *>(widget))
        return !c->isEditable() && c->currentIndex() < 0 ? QStringLiteral("<none>") : c->currentText();
    if (auto *b = qobject_cast<QCheckBox *>(widget))
        return b->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
    if (auto *e = qobject_cast<QLineEdit *>(widget))
        return e->text();
    // The box holds a double, but the columns hold whole numbers: a value of -3.0 gives "-3", the
    // text the tables contain.
    if (auto *s = qobject_cast<QDoubleSpinBox *>(widget))
        return QString::number(qRound64(s->value()));
    return QStringLiteral("<unknown>");
}

// Makes a control show `state` the way a user would: picks the item, ticks, types.
void choose(QWidget *form, const QString &control, const QString &state)
{
    // For a radio group the state is the name of the button to click, the same text that shownBy
    // returns for it.
    if (control.contains(QLatin1Char('|'))) {
        auto *r = form->findChild<QRadioButton *>(state);
        // An ASSERT in a helper leaves only this function; the calling test carries on with its
        // next control.
        ASSERT_NE(r, nullptr) << state.toStdString();
        r->click();
        return;
    }
    QWidget *widget = form->findChild<QWidget *>(control);
    ASSERT_NE(widget, nullptr) << control.toStdString();
    if (auto *c = qobject_cast<QComboBox *>(widget)) {
        // The match includes trailing blanks, so "코드 " has to be written with its blank, as the
        // item has it.
        const int i = c->findText(state, Qt::MatchExactly);
        if (i >= 0)
            c->setCurrentIndex(i);
        else if (c->isEditable())
            c->setEditText(state); // a printer of another computer's list
        else
            ADD_FAILURE() << control.toStdString() << " has no item " << state.toStdString();
    } else if (auto *b = qobject_cast<QCheckBox *>(widget)) {
        // A click toggles the box, so it is made only when the box does not show the wanted state
        // yet.
        if (b->isChecked() != (state == QLatin1String("1")))
            b->click();
    } else if (auto *e = qobject_cast<QLineEdit *>(widget)) {
        // setText sends textChanged but not textEdited, so a window that listened to the latter
        // alone would miss the change.
        e->setText(state);
    } else if (auto *s = qobject_cast<QDoubleSpinBox *>(widget)) {
        s->setValue(state.toInt());
    } else {
        ADD_FAILURE() << control.toStdString() << " is no known control";
    }
}

// Encodes the picture in memory. JPEG is lossy, so decoded pixels can be compared with the source
// only roughly.
QByteArray imageBytes(const QImage &image, const char *format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// A red oval inside a 40 x 30 picture: (20, 15) is red and (1, 1) is ground. The ground is white,
// or transparent for the ARGB format, which lets a test see what conversion does with
// transparency.
QImage redSeal(QImage::Format format = QImage::Format_RGB32)
{
    QImage image(40, 30, format);
    image.fill(format == QImage::Format_ARGB32 ? QColor(Qt::transparent) : QColor(Qt::white));
    QPainter p(&image);
    p.setBrush(Qt::red);
    p.setPen(Qt::NoPen);
    p.drawEllipse(QRect(5, 5, 30, 20));
    return image;
}

// Looks at the two bytes that open each JPEG file. The casts matter: where char is signed, the
// byte 0xFF reads as -1 and would not equal 0xFF.
bool isJpeg(const QByteArray &bytes)
{
    return bytes.size() > 2 && quint8(bytes[0]) == 0xFF && quint8(bytes[1]) == 0xD8;
}

// Gives each test its own database, data module and program folder, with an employee signed in who
// may edit settings.
class SettingsWindow : public ::testing::Test {
protected:
    // The order counts: signIn needs the open connection for its insert, and InfoSetting() has to
    // load the row before a window is built on dm.
    void SetUp() override
    {
        QApplication::setFont(QFont(QStringLiteral("NanumGothic"), 9));
        setApplicationTitle(QStringLiteral("Kovantu v1.0"));
        dm.FDConnection1.open(t.settings());
        signIn(QStringLiteral("Y"));
        dm.InfoSetting();
        // This tag outlives a single test, so it is set anew each time; otherwise the first tab
        // would depend on the test that ran before.
        app::callerTags.SettingTabSelector = QStringLiteral("ki");
    }

    // The signed-in employee, with the given settings edit right.
    void signIn(const QString &right)
    {
        // The code comes from the right: "Y" gives empY and "N" gives empN. A test can therefore
        // switch to the other right by calling this again, but a second call with the same right
        // would insert the same code twice.
        const QString code = QStringLiteral("emp") + right;
        db::exec(db(),
                 QStringLiteral("insert into damdang (da_code, da_name, da_setting, da_setting_e) "
                                "values (:code, :name, 'Y', :right)"),
                 {{QStringLiteral("code"), code}, {QStringLiteral("name"), u("담당자")}, {QStringLiteral("right"), right}});
        dm.EmployeeSetting(code);
    }

    // Writes the columns directly, without app::updateSettings, so that unlisted words and raw
    // bytes can be stored as well. Two columns a and b become "a = :a, b = :b". The column name is
    // also the parameter name, so a column may appear once per call, and an empty list would give
    // an incomplete statement. The reload at the end means a window opened afterwards shows the
    // new values; one already open is not changed.
    void store(const db::Params &values)
    {
        QStringList sets;
        db::Params params;
        for (const auto &[column, value] : values) {
            sets << column + QStringLiteral(" = :") + column;
            params.emplace_back(column, value);
        }
        db::exec(db(), QStringLiteral("update myinfo set ") + sets.join(QStringLiteral(", ")), params);
        dm.InfoSetting();
    }
    // Reads the row itself, so a check does not depend on the copy that a save reloads.
    QString stored(const QString &column)
    {
        return db::scalarText(db(), QStringLiteral("select %1 from myinfo").arg(column));
    }
    // For the stamp columns, whose contents are compared byte for byte.
    QByteArray storedBytes(const QString &column)
    {
        QSqlQuery q = db::exec(db(), QStringLiteral("select %1 from myinfo").arg(column));
        q.next();
        return q.value(0).toByteArray();
    }
    // Needed beside storedBytes, because NULL and a value of length zero both come out there as an
    // empty array.
    bool storedNull(const QString &column)
    {
        QSqlQuery q = db::exec(db(), QStringLiteral("select %1 from myinfo").arg(column));
        q.next();
        return q.value(0).isNull();
    }

    // Opens the window on the current copy in dm, so call store() first. Links go to the list
    // opened instead of a browser. The callback keeps a pointer to the fixture, so the window must
    // not outlive the test.
    std::unique_ptr<TSetting_f> open()
    {
        auto form = std::make_unique<TSetting_f>(dm, folder);
        form->openUrl = [this](const QUrl &url) { opened << url.toString(); };
        form->show();
        return form;
    }

    // "저장", answering its messages; the texts shown.
    QStringList save(TSetting_f &form)
    {
        // Must exist before the trigger: the messages appear while trigger() is still running, and
        // without an answer it would not return.
        BoxAnswerer boxes;
        form.ac_sav->trigger();
        return boxes.texts();
    }

    // The format argument decides what is written, whatever the ending of the name. The file
    // disappears together with the temporary folder.
    QString writeImage(const QString &name, const QImage &image, const char *format)
    {
        const QString path = home.filePath(name);
        EXPECT_TRUE(image.save(path, format));
        return path;
    }

    // Does not get in the way of db::exec and the like, since the name before "::" is looked up
    // among namespaces and types only.
    db::Database &db() { return dm.FDConnection1; }

    // Declared first so that it is destroyed last: the connection in dm has to end before the
    // database does.
    test::TestDatabase t;
    app::Tdbmdl_f dm;
    QTemporaryDir home;
    // Built from the path of home, which is why it is declared after it.
    app::ProgramFolder folder{home.path()};
    QStringList opened;
};

// --- Every control and its column ----------------------------------------------------------

struct RoundTrip {
    const char *column;
    // An object name, or several joined by bars for a radio group; shownBy and choose both
    // understand this form.
    const char *control;
    const char *a, *shownA; // stored, and what the control shows for it
    const char *b, *shownB;
};

// For check boxes that store a word. The flag chooses which state comes first. Alternating it from
// row to row gives neighbouring boxes opposite states, so two columns that were swapped would be
// noticed.
RoundTrip print(const char *column, const char *control, bool printsFirst = true)
{
    return printsFirst ? RoundTrip{column, control, "인쇄함", "1", "인쇄안함", "0"}
                       : RoundTrip{column, control, "인쇄안함", "0", "인쇄함", "1"};
}

// For controls that show the stored text unchanged.
RoundTrip same(const char *column, const char *control, const char *a, const char *b)
{
    return {column, control, a, a, b, b};
}

const std::vector<RoundTrip> &roundTrips()
{
    // Each column may stand here once, because the rows are handed to store() in one call. Go by
    // the pairs and not by the names: ga_dang belongs to cb_ipgum and ga_pr_gum to cb_pr_gong.
    // Shown texts must equal the window's items to the last blank. The list is built on first use
    // and shared afterwards.
    static const std::vector<RoundTrip> cases = {
        // 사업장
        same("my_saup", "edt_saup", "123-45-67890", "220-81-12345"),
        same("my_subcode", "edt_subcode", "0001", "0002"),
        same("my_name", "edt_name", "코반투상사", "한빛무역"),
        same("my_daepyo", "edt_daepyo", "김대표", "이사장"),
        same("my_post", "edt_post", "06236", "04524"),
        same("my_add1", "edt_add1", "서울특별시 강남구 테헤란로 1", "서울특별시 중구 세종대로 110"),
        same("my_add2", "edt_add2", "3층", "별관 2층"),
        same("my_uptae", "edt_uptae", "도소매", "제조"),
        same("my_jongmok", "edt_jongmok", "전자부품", "기계"),
        same("my_tel", "edt_tel", "02-123-4567", "031-987-6543"),
        same("my_fax", "edt_fax", "02-123-4568", "031-987-6544"),
        same("my_damdang", "edt_damdang", "박담당", "최과장"),
        same("my_email", "edt_email", "a@kovantu.kr", "b@kovantu.kr"),
        // 종합1: lists by position, by item text, and with words that differ from the items
        {"ki_sosu_su", "cmb_sosu_su", "2", "2 자리", "0", "소숫점 없음"},
        {"ki_sosu_dan", "cmb_sosu_dan", "3", "3 자리", "1", "1 자리"},
        same("ki_maechul_dan", "cmb_maechuldan", "전용단가", "검색단가"),
        same("ki_maeip_dan", "cmb_maeipdan", "이전단가", "등록단가"),
        same("ki_cu_language", "cmb_cu_language", "영어", "한국어"),
        same("ki_pr_language", "cmb_pr_language", "한국어", "영어"),
        same("ki_prbarcode", "cmb_prbarcode", "사용안함", "사용함"),
        {"ki_vat_order", "cmb_vat", "거래처", "거래처 기준", "제품", "품목 기준"},
        same("ki_total_handle", "cmb_totalhandle", "올림", "버림"),
        same("ki_vat_handle", "cmb_vathandle", "버림", "반올림"),
        {"ki_cu_where", "cmb_cu_where", "거래처", "거래처명", "코드", "코드 "},
        {"ki_pr_where", "cmb_pr_where", "코드", "코드 ", "제품", "제품명"},
        same("ki_customer_alarm", "cmb_customer_alarm", "적정잔액 초과시", "알리지 않음"),
        {"ki_product_alarm", "cmb_product_alarm", "적정재고 초과시", "적정재고 부족시", "알리지 않음", "알리지 않음"},
        same("ki_backup", "edt_backup", "D:\\백업", "/srv/kovantu/backup"),
        // 종합2
        {"ki_orderby", "cmb_orderby", "제품순", "이름 순서 (권장하지 않음)", "코드순", "코드 순서"},
        same("ki_price_a", "edt_a", "소매가", "도매가"),
        same("ki_price_b", "edt_b", "도매가", "소매가"),
        same("ki_price_c", "edt_c", "특판가", "C등급"),
        same("ki_price_d", "edt_d", "D등급", "대리점가"),
        same("ki_price_e", "edt_e", "온라인가", "E등급"),
        same("ki_price_f", "edt_f", "F등급", "직원가"),
        same("ki_viewdate", "cmb_viewdate", "이번분기", "최근3년"),
        same("ki_printer", "cmb_printer", "경리실 프린터", "기본프린터"),
        same("ki_top", "spedt_top3", "12", "-3"),
        same("ki_left", "spedt_left3", "-5", "7"),
        // 거래명세서
        {"ga_newpaper", "cmb_newpaper", "6", "7) 신형 40줄 순백지(A4).", "1",
         "2) 구형 15줄 전용양식지 - 퇴출 예정. 양식지 소진후 신형 14줄 양식지를 사용해 보세요."},
        same("ga_newprinter", "cmb_ganewprinter", "창고 프린터", "기본프린터"),
        print("ga_newcode", "cb_newcode"),
        print("ga_newprice", "cb_newprice", false),
        print("ga_newsupply", "cb_newsupply"),
        print("ga_newdeposit", "cb_newdeposit", false),
        print("ga_newbremain", "cb_newbremain"),
        print("ga_newcremain", "cb_newcremain", false),
        print("ga_newdate", "cb_newdate"),
        print("ga_newtopdate", "cb_newtopdate", false),
        print("ga_newtopperson", "cb_newtopperson"),
        print("ga_newprnmemo", "cb_newprnmemo", false),
        print("ga_newbottomdatetime", "cb_newbottomdatetime"),
        {"ga_newamt", "cb_newamt", "합계액", "1", "공급가액", "0"},
        same("ga_newstop1", "spedt_newstop1", "-9", "7"),
        same("ga_newleft", "spedt_newleft", "10", "-10"),
        same("ga_newrtop1", "spedt_newrtop1", "-7", "9"),
        same("ga_newmethod", "cmb_newmethod", "바로인쇄", "미리보기"),
        same("ga_newmessage1", "edt_newmessage1", "항상 감사합니다", "입금 계좌: 국민 123-45"),
        same("ga_newmessage2", "edt_newmessage2", "반품은 7일 이내", "문의 02-000-0000"),
        print("ga_pr_code", "cb_pr_code", false),
        print("ga_pr_dan", "cb_pr_dan"),
        print("ga_pr_gum", "cb_pr_gong", false),
        print("ga_dang", "cb_ipgum"),
        print("ga_misu", "cb_misu", false),
        print("ga_hyun", "cb_hyun"),
        print("ga_pr_date", "cb_pr_date", false),
        {"ga_sum", "cbx_sum", "공급가액", "0", "합계액", "1"},
        same("ga_top1", "spedt_top1", "4", "-2"),
        same("ga_left1", "spedt_left1", "-1", "3"),
        same("ga_preview", "cmb_preview", "바로인쇄", "미리보기"),
        same("ga_gerae_message", "edt_gerae_message", "구형 메시지 1", "구형 안내"),
        same("ga_gerae_message2", "edt_gerae_message2", "구형 메시지 2", "구형 끝"),
        // 전자세금계산서
        {"ki_connected", "rdo_hometax|rdo_hiworks|rdo_smileedi", "SmileEDI", "rdo_smileedi", "Hiworks", "rdo_hiworks"},
        // 세금계산서: the radio names do not follow the papers they store
        {"se_texpaper", "rdo_texpaper_na|rdo_texpaper_da|rdo_texpaper_ga", "다용지", "rdo_texpaper_da", "가용지",
         "rdo_texpaper_ga"},
        print("se_date", "cb_date"),
        print("se_bun", "cb_bun", false),
        same("se_left2", "spedt_left2", "3", "-4"),
        same("se_top2", "spedt_top2", "-6", "2"),
        same("se_taxpreview", "cmb_taxpreview", "바로인쇄", "미리보기"),
        {"se_bring", "cmb_etc", "..외", "일괄 \".. 외\"로  ", "LIST", "List를 그대로 "},
        {"se_youngsu", "rdo_youngsu|rdo_chounggu", "청구", "rdo_chounggu", "영수", "rdo_youngsu"},
        // 견적서, 발주서
        {"ku_gubun", "cmb_kugubun", "2", "3. 견적서 합계 비고 서식", "0", "1. 견적서 비고 서식"},
        same("ku_printer", "cmb_kuprinter", "견적 프린터", "기본프린터"),
        print("ku_code", "cb_kucode"),
        print("ku_date", "cb_kudate", false),
        same("ku_msg1", "edt_msg1", "견적 유효기간 30일", "부가세 별도"),
        same("ku_msg2", "edt_msg2", "납기 협의", "운송비 포함"),
        same("ku_msg3", "edt_msg3", "결제 현금", "결제 어음"),
        same("ku_msg4", "edt_msg4", "담당 김", "담당 이"),
        {"bi_gubun", "cmb_bigubun", "1", "2. 발주서 합계 서식", "2", "3. 빌주서 합계 비고 서식"},
        same("bi_printer", "cmb_biprinter", "기본프린터", "발주 프린터"),
        print("bi_code", "cb_bicode", false),
        print("bi_date", "cb_bidate"),
        same("bi_msg1", "edt_bimsg1", "입고 전 연락", "오전 입고"),
        same("bi_msg2", "edt_bimsg2", "검수 후 결제", "선결제"),
        same("bi_msg3", "edt_bimsg3", "불량 교환", "반품 불가"),
        same("bi_msg4", "edt_bimsg4", "발주 담당 박", "발주 담당 최"),
        // 도장: a stamp in use always has its width
        same("do_myung_yes_no", "myung_yes_no", "사용함", "사용안함"),
        same("do_myung_top", "myung_top", "5", "-2"),
        same("do_myung_left", "myung_left", "10", "0"),
        same("do_myung_height", "myung_height", "25", "18"),
        same("do_myung_width", "myung_width", "30", ""),
        same("do_tax_yes_no", "tax_yes_no", "사용안함", "사용함"),
        same("do_tax_width", "tax_width", "", "20"),
        same("do_tax_height", "tax_height", "15", "21"),
        same("do_est_yes_no", "est_yes_no", "사용함", "사용안함"),
        same("do_est_top", "est_top", "8", "9"),
        same("do_est_left", "est_left", "-1", "1"),
        same("do_est_height", "est_height", "40", "35"),
        same("do_est_width", "est_width", "41", "36"),
    };
    return cases;
}

// Covers both directions of each pair. The first pass starts from the words written by store(),
// the second from those the window itself saved, so a word that is saved but not recognised on
// opening fails in the second pass.
TEST_F(SettingsWindow, EveryControlShowsItsColumnAndSavesItBack)
{
    db::Params first;
    for (const RoundTrip &c : roundTrips()) {
        // With equal values a control that is not connected to its column would pass unnoticed.
        ASSERT_STRNE(c.a, c.b) << c.column << ": a round trip needs two different values";
        first.emplace_back(u(c.column), u(c.a));
    }
    store(first);

    // Stored A -> shown A -> the user chooses B -> "저장" stores B; then back again.
    for (bool toB : {true, false}) {
        // A new window in each pass, so what it shows comes from the reloaded copy and not from
        // what the previous window still held.
        auto form = open();
        for (const RoundTrip &c : roundTrips())
            EXPECT_EQ(shownBy(form.get(), u(c.control)), u(toB ? c.shownA : c.shownB)) << c.column;
        // All controls are checked before the first one is changed, because one control can affect
        // another.
        for (const RoundTrip &c : roundTrips())
            choose(form.get(), u(c.control), u(toB ? c.shownB : c.shownA));
        // Exactly one message: the combined choices pass the checks of "저장" and the update
        // succeeds in one go.
        EXPECT_EQ(save(*form), QStringList{app::kSettingsSaved});
        for (const RoundTrip &c : roundTrips())
            EXPECT_EQ(stored(u(c.column)), u(toB ? c.b : c.a)) << c.column;
        EXPECT_EQ(dm.setting(QStringLiteral("my_name")), u(toB ? "한빛무역" : "코반투상사"))
            << "the in-memory copy is reloaded after the save";
    }
}

// The choices of the two radio groups the round trip above leaves out.
struct RadioCase {
    // Column that the radio group writes.
    const char *column;
    // Word stored before the window opens; it belongs to another button, so the click is a real
    // change.
    const char *from;
    // Object name of the button to click; it also becomes the name of the test.
    const char *click;
    // Word expected in the column after the save.
    const char *stores;
};

void PrintTo(const RadioCase &c, std::ostream *os) { *os << c.column << " " << c.click; }

// Uses WithParamInterface because the fixture already derives from ::testing::Test; TestWithParam
// would bring in that base a second time.
class RadioChoices : public SettingsWindow, public ::testing::WithParamInterface<RadioCase> {};

TEST_P(RadioChoices, StoreTheirWordAndAreTickedAgainOnReopening)
{
    const RadioCase &c = GetParam();
    store({{u(c.column), u(c.from)}});
    {
        // The first window is gone at the end of this block, so the second one cannot take over
        // its state.
        auto form = open();
        form->findChild<QRadioButton *>(u(c.click))->click();
        EXPECT_EQ(save(*form), QStringList{app::kSettingsSaved});
    }
    EXPECT_EQ(stored(u(c.column)), u(c.stores));
    // Opened without another store(), so it relies on the reload that the save made.
    auto again = open();
    EXPECT_TRUE(again->findChild<QRadioButton *>(u(c.click))->isChecked());
}

// The button names serve as test names, so they must differ from each other and contain only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, RadioChoices, ::testing::Values(
    RadioCase{"ki_connected", "Hiworks", "rdo_smileedi", "SmileEDI"},
    RadioCase{"ki_connected", "SmileEDI", "rdo_hometax", "Setting"},
    RadioCase{"se_texpaper", "가용지", "rdo_texpaper_na", "나용지"}),
    [](const auto &info) { return std::string(info.param.click); });

// Values outside the stored words: what shows, and that a save of another change leaves them.
struct Fallback {
    const char *column;
    // Stored before the window opens and expected unchanged after the save.
    const char *stored;
    const char *control;
    const char *shown;
};

// A fallback is for display only. If the window saved what it shows, opening and saving it would
// replace the stored words without the user having touched them. ki_sosu_su and ki_cu_language are
// not among the cases, because for them a missing selection stops the save, as the SaveChecks
// tests show.
TEST_F(SettingsWindow, OutOfListValuesShowTheirFallbackAndAreLeftAsStored)
{
    const std::vector<Fallback> cases = {
        {"ki_maechul_dan", "xx", "cmb_maechuldan", "등록단가"},
        {"ki_maeip_dan", "", "cmb_maeipdan", "등록단가"},
        {"ki_vat_order", "xx", "cmb_vat", "품목 기준"},
        {"ki_customer_alarm", "xx", "cmb_customer_alarm", "알리지 않음"},
        {"ki_product_alarm", "적정재고 부족시", "cmb_product_alarm", "알리지 않음"}, // the shown text is no stored word
        {"ga_newmethod", "xx", "cmb_newmethod", "미리보기"},
        {"ga_preview", "", "cmb_preview", "미리보기"},
        {"se_taxpreview", "xx", "cmb_taxpreview", "미리보기"},
        {"se_bring", "xx", "cmb_etc", "List를 그대로 "},
        {"ki_connected", "smileedi", "rdo_hometax|rdo_hiworks|rdo_smileedi", "rdo_hometax"},
        {"ki_backup", "", "edt_backup", "<backup/ of the program folder>"},
        {"ki_sosu_dan", "9", "cmb_sosu_dan", "<none>"},
        {"ki_cu_where", "코드 ", "cmb_cu_where", "<none>"},
        {"ki_orderby", "xx", "cmb_orderby", "<none>"},
        {"ki_viewdate", "xx", "cmb_viewdate", "<none>"},
        {"ga_newpaper", "9", "cmb_newpaper", "<none>"},
        {"ku_gubun", "3", "cmb_kugubun", "<none>"},
        {"do_myung_yes_no", "xx", "myung_yes_no", "<none>"},
        {"se_texpaper", "xx", "rdo_texpaper_na|rdo_texpaper_da|rdo_texpaper_ga", "<none>"},
        {"se_youngsu", "", "rdo_youngsu|rdo_chounggu", "<none>"},
    };
    db::Params values;
    for (const Fallback &c : cases)
        values.emplace_back(u(c.column), u(c.stored));
    // One call stores all the odd values, so a single window has to cope with them together.
    store(values);

    auto form = open();
    // The default backup folder lies in the temporary program folder, so its path is known only
    // while the test runs.
    const QString ownBackup = QDir::toNativeSeparators(folder.filePath(QStringLiteral("backup")));
    for (const Fallback &c : cases)
        EXPECT_EQ(shownBy(form.get(), u(c.control)),
                  u(c.shown) == QLatin1String("<backup/ of the program folder>") ? ownBackup : u(c.shown))
            << c.column;
    // One real change, so that the save has something to write.
    form->edt_tel->setText(QStringLiteral("02-555-0000"));
    EXPECT_EQ(save(*form), QStringList{app::kSettingsSaved});
    EXPECT_EQ(stored(QStringLiteral("my_tel")), QStringLiteral("02-555-0000"));
    for (const Fallback &c : cases)
        EXPECT_EQ(stored(u(c.column)), u(c.stored)) << c.column;
}

// The window compares with what it showed on opening. Columns the user left alone stay out of the
// update, whatever has happened to them in the meantime.
TEST_F(SettingsWindow, SavesOnlyWhatChangedSoAnotherComputersSaveSurvives)
{
    auto form = open();
    auto other = t.openAnother();
    // Written while the window is open, so its controls still hold the old phone number and
    // printer. A save of all controls would bring those back.
    db::exec(*other, QStringLiteral("update myinfo set my_tel = '02-999-9999', ki_printer = 'B동 프린터'"));
    form->edt_name->setText(u("새 상호"));
    EXPECT_EQ(save(*form), QStringList{app::kSettingsSaved});
    EXPECT_EQ(stored(QStringLiteral("my_name")), u("새 상호"));
    EXPECT_EQ(stored(QStringLiteral("my_tel")), QStringLiteral("02-999-9999"));
    EXPECT_EQ(stored(QStringLiteral("ki_printer")), u("B동 프린터"));
}

TEST_F(SettingsWindow, TextsAreCutToTheirWidthInCp949Bytes)
{
    const QString syllables = u("가나다라마바사아자차카타파하거너더러머버서어저처커");
    // The expected cut depends on the number of syllables, so this guards the literal above.
    ASSERT_EQ(syllables.size(), 25);
    auto form = open();
    form->edt_name->setText(syllables);
    form->edt_damdang->setText(u("담당") + QString(20, QLatin1Char('x'))); // 4 + 20 bytes fit in 30
    EXPECT_EQ(save(*form), QStringList{app::kSettingsSaved});
    // 25 syllables take 50 bytes in CP949; the first 20, or 40 bytes, are kept.
    EXPECT_EQ(stored(QStringLiteral("my_name")), syllables.left(20));
    // The copy in dm has the shortened text too, since it is loaded from the table after the save.
    EXPECT_EQ(dm.setting(QStringLiteral("my_name")), syllables.left(20));
    EXPECT_EQ(stored(QStringLiteral("my_damdang")), u("담당") + QString(20, QLatin1Char('x')));
    EXPECT_EQ(form->edt_name->text(), syllables) << "the window keeps showing what was typed";
}

TEST_F(SettingsWindow, AFailedSaveWritesNothingAndStillReloadsTheCopy)
{
    db::execDirect(db(), QStringLiteral("CREATE EXCEPTION EX_SETTINGS_LOCKED 'locked'"));
    // Refuses just those updates that set my_name to "refuse", so the other computer's change of
    // my_fax further down goes through.
    db::execDirect(db(), QStringLiteral("CREATE TRIGGER MYINFO_LOCKED FOR myinfo ACTIVE BEFORE UPDATE AS "
                                        "BEGIN IF (NEW.my_name = 'refuse') THEN EXCEPTION EX_SETTINGS_LOCKED; END"));
    auto form = open();
    auto other = t.openAnother();
    // Changed after the window was opened. Finding this number in dm afterwards proves that the
    // copy was reloaded although the save failed.
    db::exec(*other, QStringLiteral("update myinfo set my_fax = '02-111-2222'"));
    form->edt_name->setText(QStringLiteral("refuse"));
    form->edt_tel->setText(QStringLiteral("02-333-4444"));
    EXPECT_EQ(save(*form), QStringList{app::kSettingsSaveFailed});
    EXPECT_EQ(stored(QStringLiteral("my_name")), QString());
    EXPECT_EQ(stored(QStringLiteral("my_tel")), QString()) << "one statement: nothing of it stays";
    EXPECT_EQ(dm.setting(QStringLiteral("my_fax")), QStringLiteral("02-111-2222"));
    // The window stays open, so what the user typed is not lost.
    EXPECT_TRUE(form->isVisible());
}

// --- The checks of "저장" ----------------------------------------------------------------------

struct SaveCheck {
    // Names the test, so it must be a plain word and differ from the others.
    const char *name;
    db::Params stored;                       // before the window opens
    std::function<void(TSetting_f &)> input; // what the user does
    // The one message expected from the save.
    QString message;
    // True for the stamp checks, which bring up the page where the width is missing; the other
    // checks leave the page as it is.
    bool switchesToStamps;
};

void PrintTo(const SaveCheck &c, std::ostream *os) { *os << c.name; }

class SaveChecks : public SettingsWindow, public ::testing::WithParamInterface<SaveCheck> {};

// Each case also changes the company name. If a check ran after the update had begun, that name
// would be in the table.
TEST_P(SaveChecks, StopTheSaveBeforeAnythingIsWritten)
{
    const SaveCheck &c = GetParam();
    // store() cannot take an empty list: its statement would have nothing to set.
    if (!c.stored.empty())
        store(c.stored);
    auto form = open();
    // Starts on a page other than ts_st, so that a switch to the stamps can be seen.
    form->pcl_main->setCurrentWidget(form->ts_my);
    form->edt_name->setText(u("바뀐 상호"));
    c.input(*form);
    EXPECT_EQ(save(*form), QStringList{c.message});
    // Empty as in the fresh row, so the new name was not written.
    EXPECT_EQ(stored(QStringLiteral("my_name")), QString());
    EXPECT_EQ(form->pcl_main->currentWidget(), c.switchesToStamps ? form->ts_st : form->ts_my);
    EXPECT_TRUE(form->isVisible());
}

// Returns the user's action for one kind of stamp: choose "use" and empty the width, the
// combination that "저장" refuses. It takes pointers to members because the table of cases is built
// before a window exists; the window is passed in when the action runs.
auto useStamp(QComboBox *TSetting_f::*choice, QLineEdit *TSetting_f::*width)
{
    return [choice, width](TSetting_f &f) {
        (f.*choice)->setCurrentIndex((f.*choice)->findText(w::Use));
        (f.*width)->clear();
    };
}

// Three cases leave out the width of one stamp each, and a fourth leaves out two. The last two
// need no input: their stored word is not in the list, so the control opens without a selection.
INSTANTIATE_TEST_SUITE_P(Cases, SaveChecks, ::testing::Values(
    SaveCheck{"StatementStamp", {}, useStamp(&TSetting_f::myung_yes_no, &TSetting_f::myung_width),
              app::kStatementStampSizeMissing, true},
    SaveCheck{"InvoiceStamp", {}, useStamp(&TSetting_f::tax_yes_no, &TSetting_f::tax_width),
              app::kInvoiceStampSizeMissing, true},
    SaveCheck{"EstimateStamp", {}, useStamp(&TSetting_f::est_yes_no, &TSetting_f::est_width),
              app::kEstimateStampSizeMissing, true},
    SaveCheck{"StatementStampFirst", {},
              [](TSetting_f &f) {
                  // The estimate stamp is set first and the statement stamp second, yet the
                  // statement's message is expected. The order of the checks is fixed and does not
                  // follow the user's steps.
                  useStamp(&TSetting_f::est_yes_no, &TSetting_f::est_width)(f);
                  useStamp(&TSetting_f::myung_yes_no, &TSetting_f::myung_width)(f);
              },
              app::kStatementStampSizeMissing, true},
    SaveCheck{"QuantityDecimals", {{QStringLiteral("ki_sosu_su"), QStringLiteral("9")}}, [](TSetting_f &) {},
              app::kSettingsChoiceMissing, false},
    SaveCheck{"SearchLanguage", {{QStringLiteral("ki_cu_language"), QStringLiteral("Chinese")}},
              [](TSetting_f &) {}, app::kSettingsChoiceMissing, false}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(SettingsWindow, WithoutTheEditRightNothingIsSavedOrStamped)
{
    // Replaces the employee of SetUp by one who may open the settings but not change them.
    signIn(QStringLiteral("N"));
    const QString bmp = writeImage(QStringLiteral("seal.bmp"), redSeal(), "BMP");
    // A stamp must already be there, otherwise a refused "clear" would look the same as one that
    // was carried out.
    store({{QStringLiteral("do_tax_stamp"), imageBytes(redSeal(), "JPEG")}});
    auto form = open();
    form->chooseImageFile = [bmp](Stamp) { return bmp; };
    form->edt_name->setText(u("바뀐 상호"));
    // Makes the stamp check fail as well, so that the single message shows which of the two checks
    // comes first.
    useStamp(&TSetting_f::myung_yes_no, &TSetting_f::myung_width)(*form);
    EXPECT_EQ(save(*form), QStringList{app::kPermissionRefused}) << "the right comes before the stamp check";
    EXPECT_EQ(stored(QStringLiteral("my_name")), QString());

    // save() has its own answerer, but these two buttons show their messages outside it. Both must
    // be refused, since find and clear write to the database at once, without "저장".
    BoxAnswerer boxes;
    form->btn_myung_find->click();
    form->btn_tax_clear->click();
    EXPECT_EQ(boxes.texts(), (QStringList{app::kPermissionRefused, app::kPermissionRefused}));
    EXPECT_TRUE(storedNull(QStringLiteral("do_myung_stamp")));
    EXPECT_TRUE(isJpeg(storedBytes(QStringLiteral("do_tax_stamp"))));
    // The picture on screen must stay too; an empty one would suggest that the stamp had been
    // removed.
    EXPECT_FALSE(form->tax_Image->pixmap().isNull());
}

// --- Stamps --------------------------------------------------------------------------------

TEST(StampPicture, IsStoredAsJpegAndAJpegFileUnchanged)
{
    // Runs without a window or database: app::stampJpegFromFile only needs files.
    QTemporaryDir dir;
    // Writes the bytes and returns the path. The file is closed when the lambda returns, so its
    // contents are complete before the path is used.
    auto file = [&dir](const char *name, const QByteArray &bytes) {
        const QString path = dir.filePath(QLatin1String(name));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    };
    const QByteArray jpeg = imageBytes(redSeal(), "JPEG");
    // A JPEG file is passed through byte for byte. Encoding it again would lose quality with each
    // round.
    EXPECT_EQ(app::stampJpegFromFile(file("seal.jpg", jpeg)), jpeg);
    // Converted whatever the file's name says.
    for (const auto &[name, bytes] : {std::pair{"seal.bmp", imageBytes(redSeal(), "BMP")},
                                      std::pair{"seal.gif.png", imageBytes(redSeal(QImage::Format_ARGB32), "PNG")}}) {
        // The second file is a PNG named seal.gif.png with a transparent ground, while the first
        // is a BMP without transparency.
        const QByteArray stored = app::stampJpegFromFile(file(name, bytes));
        ASSERT_TRUE(isJpeg(stored)) << name;
        QImage back;
        ASSERT_TRUE(back.loadFromData(stored, "JPEG")) << name;
        EXPECT_EQ(back.size(), QSize(40, 30)) << name;
        // The limit of 200 leaves room for the small colour changes that JPEG makes; the pixel
        // lies in the middle of the red oval.
        EXPECT_GT(qRed(back.pixel(20, 15)), 200) << name;
        EXPECT_GT(qGreen(back.pixel(1, 1)), 200) << name << ": a clear ground turns white, not black";
    }
    // A file that is no picture and one that does not exist both give an empty result, which is
    // what a caller has to test for.
    EXPECT_TRUE(app::stampJpegFromFile(file("notes.bmp", "not a picture")).isEmpty());
    EXPECT_TRUE(app::stampJpegFromFile(dir.filePath(QStringLiteral("missing.bmp"))).isEmpty());
}

struct StampCase {
    // The stamp that the window must name when it asks for a picture file.
    Stamp which;
    // In order: the column of the picture, the column of the use choice, and the object names of
    // the two buttons, the choice and the picture label.
    const char *column, *yesNoColumn, *find, *clear, *choice, *picture;
    // Message for stored bytes that cannot be shown as a picture.
    QString unreadable;
};

void PrintTo(const StampCase &c, std::ostream *os) { *os << c.column; }

class Stamps : public SettingsWindow, public ::testing::WithParamInterface<StampCase> {};

// Find and clear write the picture column at once, whereas the choice beside it changes only on
// screen until the settings are saved. The test follows both through a cancelled choice, a real
// one and a clear.
TEST_P(Stamps, FindWritesJpegAtOnceAndClearWritesNull)
{
    const StampCase &c = GetParam();
    const QString bmp = writeImage(QStringLiteral("seal.bmp"), redSeal(), "BMP");
    auto form = open();
    // An empty path is the chooser's way of saying that the user cancelled.
    form->chooseImageFile = [](Stamp) { return QString(); };
    form->findChild<QPushButton *>(u(c.find))->click();
    EXPECT_TRUE(storedNull(u(c.column))) << "a cancelled chooser writes nothing";

    Stamp asked = Stamp::Estimate;
    // Replaces the file dialog and notes for which stamp the window asked.
    form->chooseImageFile = [bmp, &asked](Stamp which) {
        asked = which;
        return bmp;
    };
    form->findChild<QPushButton *>(u(c.find))->click();
    EXPECT_EQ(asked, c.which);
    // The chosen file is a BMP, so JPEG bytes here show that it was converted before it was
    // stored.
    EXPECT_TRUE(isJpeg(storedBytes(u(c.column))));
    EXPECT_EQ(shownBy(form.get(), u(c.choice)), w::Use);
    EXPECT_EQ(stored(u(c.yesNoColumn)), w::DontUse) << "the choice waits for 저장";
    EXPECT_FALSE(form->findChild<QLabel *>(u(c.picture))->pixmap().isNull());
    // The three stamps share their handling, so a write to the wrong column would show up here.
    for (const char *other : {"do_myung_stamp", "do_tax_stamp", "do_est_stamp"})
        if (u(other) != u(c.column)) {
            EXPECT_TRUE(storedNull(u(other))) << other;
        }

    form->findChild<QPushButton *>(u(c.clear))->click();
    // Cleared means NULL, which is also the state of a fresh row.
    EXPECT_TRUE(storedNull(u(c.column)));
    EXPECT_EQ(shownBy(form.get(), u(c.choice)), w::DontUse);
    EXPECT_TRUE(form->findChild<QLabel *>(u(c.picture))->pixmap().isNull());
}

TEST_P(Stamps, AnUnreadableStoredStampShowsItsMessageAndAnEmptyPicture)
{
    const StampCase &c = GetParam();
    // The bytes begin like a picture but cannot be decoded. They are stored directly, since the
    // find button would not produce them.
    store({{u(c.column), QByteArray("GIF89a not really")}});
    // Set up before the window opens, because the message belongs to opening and no button is
    // pressed.
    BoxAnswerer boxes;
    auto form = open();
    // Lets the event loop run for a moment, so that a message put off until the window is visible
    // is counted too.
    QTest::qWait(100);
    EXPECT_EQ(boxes.texts(), QStringList{c.unreadable});
    EXPECT_TRUE(form->findChild<QLabel *>(u(c.picture))->pixmap().isNull());
    EXPECT_EQ(storedBytes(u(c.column)), QByteArray("GIF89a not really")) << "left as it is";
}

INSTANTIATE_TEST_SUITE_P(Cases, Stamps, ::testing::Values(
    StampCase{Stamp::Statement, "do_myung_stamp", "do_myung_yes_no", "btn_myung_find", "btn_myung_clear",
              "myung_yes_no", "myung_image", app::kStatementStampUnreadable},
    StampCase{Stamp::TaxInvoice, "do_tax_stamp", "do_tax_yes_no", "btn_tax_find", "btn_tax_clear", "tax_yes_no",
              "tax_Image", app::kInvoiceStampUnreadable},
    StampCase{Stamp::Estimate, "do_est_stamp", "do_est_yes_no", "btn_est_find", "btn_est_clear", "est_yes_no",
              "est_Image", app::kEstimateStampUnreadable}));

// One valid stamp fills its own label and no other, and it causes no message.
TEST_F(SettingsWindow, AStoredStampIsShownAgain)
{
    store({{QStringLiteral("do_est_stamp"), imageBytes(redSeal(), "JPEG")}});
    BoxAnswerer boxes;
    auto form = open();
    EXPECT_FALSE(form->est_Image->pixmap().isNull());
    EXPECT_TRUE(form->myung_image->pixmap().isNull());
    EXPECT_TRUE(boxes.texts().isEmpty());
}

// --- Opening and the other controls ---------------------------------------------------------

struct TabCase {
    // Text the caller leaves in SettingTabSelector before opening the window.
    const char *tag;
    // Object name of the page expected in front.
    const char *tab;
};

void PrintTo(const TabCase &c, std::ostream *os) { *os << '"' << c.tag << '"'; }

class TabSelector : public SettingsWindow, public ::testing::WithParamInterface<TabCase> {};

TEST_P(TabSelector, ChoosesTheFirstTab)
{
    // Overrides the "ki" of the fixture and has to be set before open(), since the window chooses
    // its page while opening.
    app::callerTags.SettingTabSelector = u(GetParam().tag);
    auto form = open();
    EXPECT_EQ(form->pcl_main->currentWidget()->objectName(), u(GetParam().tab));
    EXPECT_EQ(form->windowTitle(), u("환경설정"));
    EXPECT_EQ(app::callerTags.SettingTabSelector, u(GetParam().tag)) << "the window never clears a tag";
}

// Tags are matched exactly, and whatever is not listed leads to ts_co1: the empty tag, "MY" in
// capitals and the unknown "setting". The empty tag needs a name of its own because a test name
// cannot be empty.
INSTANTIATE_TEST_SUITE_P(Cases, TabSelector, ::testing::Values(
    TabCase{"my", "ts_my"}, TabCase{"edi", "ts_edi"}, TabCase{"myungsetting", "ts_in"},
    TabCase{"taxsetting", "ts_ta"}, TabCase{"ki", "ts_co1"}, TabCase{"", "ts_co1"}, TabCase{"MY", "ts_co1"},
    TabCase{"setting", "ts_co1"}),
    [](const auto &info) { return *info.param.tag ? std::string(info.param.tag) : std::string("empty"); });

TEST_F(SettingsWindow, TheStatementLayoutChoosesTheInnerPage)
{
    // The stored number is the position in the layout list, so "6" selects the seventh entry.
    store({{QStringLiteral("ga_newpaper"), QStringLiteral("6")}});
    auto form = open();
    EXPECT_EQ(form->pcl_spec->currentWidget(), form->tabsheetnew);
    // The inner tabs are hidden: the page follows from the layout, and the user cannot switch it
    // separately.
    EXPECT_FALSE(form->pcl_spec->tabBar()->isVisible());
    // Old and new layouts alternate, starting from a new one at position 6, so each step has to
    // turn the page: 1 old, 4 new, 3 old, 7 new.
    for (const auto &[index, page] : {std::pair{1, form->tabsheetold}, std::pair{4, form->tabsheetnew},
                                      std::pair{3, form->tabsheetold}, std::pair{7, form->tabsheetnew}}) {
        form->cmb_newpaper->setCurrentIndex(index);
        EXPECT_EQ(form->pcl_spec->currentWidget(), page) << index;
    }
    store({{QStringLiteral("ga_newpaper"), QStringLiteral("2")}});
    // Tests the page on opening, without a change of the list that could have triggered the
    // switch.
    auto old = open();
    EXPECT_EQ(old->pcl_spec->currentWidget(), old->tabsheetold);
}

TEST_F(SettingsWindow, TheBarcodeChoiceSwitchesTheProductSearch)
{
    // With barcode entry in use, the choice of where the product search starts is switched off.
    // This must hold on opening as well as after a change in either direction.
    store({{QStringLiteral("ki_prbarcode"), w::Use}});
    auto form = open();
    EXPECT_FALSE(form->cmb_pr_where->isEnabled());
    form->cmb_prbarcode->setCurrentIndex(form->cmb_prbarcode->findText(w::DontUse));
    EXPECT_TRUE(form->cmb_pr_where->isEnabled());
    form->cmb_prbarcode->setCurrentIndex(form->cmb_prbarcode->findText(w::Use));
    EXPECT_FALSE(form->cmb_pr_where->isEnabled());
}

TEST_F(SettingsWindow, TheBackupFolderChooserReplacesTheFolderOnlyWhenOneIsChosen)
{
    store({{QStringLiteral("ki_backup"), QStringLiteral("D:\\old")}});
    auto form = open();
    QString offered;
    // Stands in for the folder dialog: it records the folder it was offered and returns an empty
    // text, as after a cancel.
    form->chooseBackupFolder = [&offered](const QString &current) {
        offered = current;
        return QString();
    };
    form->btn_backup->click();
    EXPECT_EQ(offered, QStringLiteral("D:\\old"));
    // After a cancel the old folder remains; taking over the empty answer would wipe the setting.
    EXPECT_EQ(form->edt_backup->text(), QStringLiteral("D:\\old"));
    form->chooseBackupFolder = [](const QString &) { return QStringLiteral("/home/kovantu/backup"); };
    form->btn_backup->click();
    EXPECT_EQ(form->edt_backup->text(), QStringLiteral("/home/kovantu/backup"));
}

TEST_F(SettingsWindow, ThePostcodeSearchIsOpenedWithTagThreeAndFillsTheAddress)
{
    // Starts with another caller's tag, so that the "3" seen later must have been set by the
    // button.
    app::callerTags.AddressSearchCaller = QStringLiteral("1");
    QString tagSeen;
    // This hook is static, so it belongs to the class and not to one window. It plays the part of
    // the address search and fills the fields of the window it is given.
    TSetting_f::openAddressSearch = [&tagSeen](QWidget *window) {
        // Read during the call, because the tag must already be set when the search opens.
        tagSeen = app::callerTags.AddressSearchCaller;
        auto *settings = qobject_cast<TSetting_f *>(window);
        ASSERT_NE(settings, nullptr);
        settings->edt_post->setText(QStringLiteral("04524"));
        settings->edt_add1->setText(u("서울특별시 중구 세종대로 110"));
        settings->edt_add2->setFocus();
    };
    auto form = open();
    form->btn_post->click();
    // Cleared as soon as the click is done; later tests would otherwise call a lambda whose
    // captured variable no longer exists.
    TSetting_f::openAddressSearch = nullptr;
    EXPECT_EQ(tagSeen, QStringLiteral("3"));
    // The fields were filled from outside and not by typing, and the save must still treat them as
    // changed.
    EXPECT_EQ(save(*form), QStringList{app::kSettingsSaved});
    EXPECT_EQ(stored(QStringLiteral("my_post")), QStringLiteral("04524"));
    EXPECT_EQ(stored(QStringLiteral("my_add1")), u("서울특별시 중구 세종대로 110"));
}

TEST_F(SettingsWindow, TheETaxButtonsOpenTheServiceDialogsAndPages)
{
    QStringList calls;
    // The accessor returns a shared object, so the test keeps a copy and puts it back further
    // down, before the checks.
    const app::ElecTaxSettingsDialogs before = app::elecTaxSettingsDialogs();
    app::elecTaxSettingsDialogs().smileEdi = [&calls](QWidget *) { calls << QStringLiteral("smileedi"); };
    app::elecTaxSettingsDialogs().hiworks = [&calls](QWidget *) { calls << QStringLiteral("hiworks"); };
    // Ends with a slash; the window appends the name of its help page, as the expected address
    // below shows.
    qputenv("KOVANTU_HELP_URL", "https://help.example/page/");
    auto form = open();
    // This button only turns to the page of the e-tax settings; the buttons clicked next are the
    // ones that call out.
    form->btn_edi->click();
    EXPECT_EQ(form->pcl_main->currentWidget(), form->ts_edi);
    form->btn_smileedi_setting->click();
    form->btn_hiworks_setting->click();
    form->btn_smileedi_join->click();
    form->btn_help->click();
    app::elecTaxSettingsDialogs() = before;
    qunsetenv("KOVANTU_HELP_URL");
    EXPECT_EQ(calls, (QStringList{QStringLiteral("smileedi"), QStringLiteral("hiworks")}));
    // Two of the clicks open pages: joining SmileEDI leads to its home page and help to the page
    // built from the environment variable.
    EXPECT_EQ(opened, (QStringList{app::kSmileEdiHomePage, QStringLiteral("https://help.example/page/Use3_1_3")}));
    EXPECT_TRUE(form->rdo_hometax->isChecked()) << "the dialogs do not change the radio buttons";

    QString guideTitle;
    // The test counts on the last click not returning while the guide is open, so the timer has to
    // be started beforehand. It fires inside the guide's event loop, notes the title and clicks
    // the guide's btn_ext so that the test can go on.
    QTimer::singleShot(100, [&guideTitle] {
        for (QWidget *widget : QApplication::topLevelWidgets())
            if (auto *guide = qobject_cast<app::Tauto_request_call_f *>(widget); guide && guide->isVisible()) {
                guideTitle = guide->windowTitle();
                guide->btn_ext->click();
            }
    });
    form->btn_hiworks_join->click();
    // Checked after the guide has closed; the title stays empty if the timer found no visible
    // guide.
    EXPECT_EQ(guideTitle, QStringLiteral("Kovantu v1.0"));
}

TEST_F(SettingsWindow, EnterMovesToTheNextControlExceptInTheLastMessageLines)
{
    auto form = open();
    // Qt reports a focus widget only while one of its windows is active, so the test waits for
    // that and stops if it does not happen.
    QApplication::setActiveWindow(form.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    form->pcl_main->setCurrentWidget(form->ts_my);
    form->edt_saup->setFocus();
    QTest::keyClick(form->edt_saup, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), form->edt_subcode);
    // Key_Enter is the key on the number pad and Key_Return the one on the main keyboard; both
    // must move on.
    QTest::keyClick(form->edt_subcode, Qt::Key_Enter);
    EXPECT_EQ(QApplication::focusWidget(), form->edt_name);

    form->pcl_main->setCurrentWidget(form->ts_in);
    // Position 4 brings up the page for new layouts, because a field on a hidden page cannot take
    // the focus.
    form->cmb_newpaper->setCurrentIndex(4);
    form->edt_newmessage2->setFocus();
    QTest::keyClick(form->edt_newmessage2, Qt::Key_Return);
    // The focus stays where it is, unlike in the fields tested above.
    EXPECT_EQ(QApplication::focusWidget(), form->edt_newmessage2);
    EXPECT_TRUE(form->isVisible()) << "Enter neither saves nor closes";
}

TEST_F(SettingsWindow, CloseLeavesWithoutSaving)
{
    auto form = open();
    form->edt_name->setText(u("저장 안 함"));
    // Escape closes the window without a question: no BoxAnswerer is set up here to answer one.
    QTest::keyClick(form.get(), Qt::Key_Escape);
    EXPECT_FALSE(form->isVisible());
    auto again = open();
    again->edt_name->setText(u("저장 안 함"));
    // The second way out, tried on a new window that has a change of its own to drop.
    again->btn_ext->click();
    EXPECT_FALSE(again->isVisible());
    EXPECT_EQ(stored(QStringLiteral("my_name")), QString());
}

// --- The Hiworks sign-up guide ----------------------------------------------------------------

TEST(SignUpGuide, ScrollsSevenLinesPerWheelEventWhateverTheDistance)
{
    // The guide takes its title from the application title, and this test has no fixture to set
    // it.
    setApplicationTitle(QStringLiteral("Kovantu v1.0"));
    app::Tauto_request_call_f guide;
    QStringList opened;
    // Keeps the home page button from starting a browser and records the address instead.
    guide.openUrl = [&opened](const QUrl &url) { opened << url.toString(); };
    guide.show();
    EXPECT_EQ(guide.size(), QSize(681, 597));
    EXPECT_EQ(guide.windowTitle(), QStringLiteral("Kovantu v1.0"));
    EXPECT_EQ(guide.Image1->pixmap().size(), QSize(660, 4049));
    QScrollBar *bar = guide.ScrollBox1->verticalScrollBar();
    // Derived from the scroll bar's own line height, so the test does not depend on how many
    // pixels a line has.
    const int step = 7 * bar->singleStep();
    // Builds a wheel event by hand and sends it to the viewport, the part of a scroll area that
    // receives such events. The distance goes in as an angle; the pixel distance stays empty.
    auto wheel = [&guide](int delta) {
        QWidget *viewport = guide.ScrollBox1->viewport();
        const QPointF at(100, 100);
        QWheelEvent event(at, viewport->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(viewport, &event);
    };
    wheel(-120);
    EXPECT_EQ(bar->value(), step) << "towards the user: down";
    // Four times the usual 120 still moves by a single step, so the position is now two steps
    // down.
    wheel(-480);
    EXPECT_EQ(bar->value(), 2 * step);
    // 15 is only an eighth of a notch, yet it moves one full step up: the sign of the distance
    // counts, not its size.
    wheel(15);
    EXPECT_EQ(bar->value(), step);

    guide.btn_home->click();
    EXPECT_EQ(opened, QStringList{app::kHiworksHomePage});
    // Focus can be checked only when a window is active, which is not the case on every test
    // display; the second condition lets the test pass there.
    EXPECT_TRUE(guide.ScrollBox1->hasFocus() || !QApplication::activeWindow());
    EXPECT_TRUE(guide.grab().save(screenshotPath(QStringLiteral("settings_hiworks_guide.png"))));
}

// --- Screens ----------------------------------------------------------------------------------

TEST_F(SettingsWindow, ScreenshotsOfEveryTab)
{
    // Fills a few fields and one stamp, so that the pictures do not show just empty pages.
    store({{QStringLiteral("my_name"), u("코반투상사")},
           {QStringLiteral("my_saup"), QStringLiteral("123-45-67890")},
           {QStringLiteral("my_add1"), u("서울특별시 중구 세종대로 110")},
           {QStringLiteral("do_myung_stamp"), imageBytes(redSeal(), "JPEG")}});
    auto form = open();
    EXPECT_EQ(form->size(), QSize(742, 390));
    // The number of pages is fixed here, so a page added to or removed from the window needs a
    // change of this line.
    EXPECT_EQ(form->pcl_main->count(), 9);
    for (int i = 0; i < form->pcl_main->count(); ++i) {
        form->pcl_main->setCurrentIndex(i);
        // The object name of the page goes into the file name, so the pages do not overwrite each
        // other's pictures.
        const QString name = form->pcl_main->widget(i)->objectName();
        EXPECT_TRUE(form->grab().save(screenshotPath(QStringLiteral("settings_%1.png").arg(name)))) << name.toStdString();
    }
    form->pcl_main->setCurrentWidget(form->ts_in);
    // Takes the same page again with another layout. It is saved under a name of its own, because
    // the loop has already written settings_ts_in.png.
    form->cmb_newpaper->setCurrentIndex(0);
    EXPECT_TRUE(form->grab().save(screenshotPath(QStringLiteral("settings_ts_in_old.png"))));
}

} // namespace
