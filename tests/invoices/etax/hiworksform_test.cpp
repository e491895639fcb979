// The electronic tax invoice and bill windows through their widgets, on the test database, with
// the tests' own service server behind the issue.
#include "../paper/paperfixture.h"

#include "app/credentials.h"
#include "app/main.h"
#include "invoices/etax/hiworksform.h"
#include "masters/customers/customerfind.h"
#include "masters/products/productfind.h"
#include "platform/etax/hiworks.h"
#include "platform/etax/smileedi.h"
#include "platform/grid/grid.h"
#include "platform/ini/inifile.h"
#include "support/etaxserver.h"
#include "support/screenshots.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTreeView>
#include <QUrl>

using namespace kovantu;
using namespace kovantu::test;
namespace etx = kovantu::invoices::etax;

namespace {

QString u(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

// The server's own certificate authority is given to the client so that it accepts the connection.
// The two-second limits let a test fail soon instead of hanging when no answer comes.
http::Options trusting(const EtaxServer &server)
{
    http::Options o;
    o.caFile = server.caFile();
    o.timeoutSeconds = 2;
    o.connectTimeoutSeconds = 2;
    return o;
}

etx::SmileEdiAccount account()
{
    return {QStringLiteral("101"), QStringLiteral("1234567890"), QStringLiteral("demo001"), QStringLiteral("demo001")};
}

// The grid's fields are addressed by its name followed by the Korean column title; cell and value
// take these names.
const QString F_NAME = QStringLiteral("hwGrid1TV1품명");
const QString F_TAX = QStringLiteral("hwGrid1TV1과세구분");
const QString F_SU = QStringLiteral("hwGrid1TV1수량");
const QString F_DAN = QStringLiteral("hwGrid1TV1단가");
const QString F_GUM = QStringLiteral("hwGrid1TV1공급가액");
const QString F_WOL = QStringLiteral("hwGrid1TV1월");

// Counts the refreshes a ledger is asked for, so a test can tell that a save reached the ledger
// that opened the window.
class CountingLedger : public FakeLedger {
public:
    using FakeLedger::FakeLedger;
    void WriteContentsToGrid() override { ++refreshes; }
    int refreshes = 0;
};

// Drives the electronic tax invoice and bill windows through their widgets. openForm sets the
// caller tags and builds the window, typedDocument fills it with a receiver and one row, and the
// buttons then go through services() to a real client that talks to the test server. Results are
// checked in three places: the message boxes, the server's records and the tables tex and bil.
// There is one window at a time, held by form.
class ElectronicWindow : public PaperFixture {
protected:
    // Both clients take the server's address, so server must stay declared before them. The
    // customer is stored with a bare ten-digit number, which the windows show with hyphens, and
    // with a contact, mail address and sub-code that a saved document is expected to carry.
    ElectronicWindow()
        : smile(server.base(), trusting(server)), hiworks(server.base(), trusting(server))
    {
        customer = test::addCustomer(db(), QStringLiteral("E1"), 0);
        db::execWrite(db(),
                      QStringLiteral("update customer set cu_saupcode = '2208162517', cu_name = :n, cu_daepyo = :d,"
                                     " cu_cadd1 = :a, cu_cadd2 = '1층', cu_email = 'choi@hanbit.test',"
                                     " cu_cudamdang = :p, cu_handphon = '010-1111-2222', cu_subcode = '0001'"
                                     " where cu_no = :cu"),
                      {{QStringLiteral("n"), u("한빛유통")},
                       {QStringLiteral("d"), u("박사장")},
                       {QStringLiteral("a"), u("부산시 해운대구")},
                       {QStringLiteral("p"), u("최과장")},
                       {QStringLiteral("cu"), customer}});
    }
    // The window goes first, as its services capture this fixture. The Hiworks client is shared by
    // the process, so an address set by a test is cleared for the next one.
    ~ElectronicWindow() override
    {
        form.reset();
        etax::hiworks().setServiceAddress({});
    }

    // With a main window present the windows get the program's own services; otherwise these,
    // which send through the real issue functions to the test server. The state is read when
    // asked, so a test may set it without rebuilding the services.
    etx::ElecTaxServices services()
    {
        if (program)
            return etx::ElecTaxServices::of(*program);
        etx::ElecTaxServices s;
        s.elecTaxState = [this](QWidget *) { return state; };
        s.sendSmileEdi = [this](const etx::ElectronicInvoice &d) { return etx::SendSmileEDI(d, account(), smile); };
        s.sendHiworks = [this](const etx::ElectronicInvoice &d) {
            return etx::SendHiworks(d, {QStringLiteral("office"), QStringLiteral("me"), QStringLiteral("key"),
                                        QStringLiteral("X0001")},
                                    hiworks, [] { return true; });
        };
        s.hiworksNotice = [this](QWidget *) { ++notices; };
        s.windowAvailable = [](const QString &) { return false; };
        return s;
    }
    // Deletes the window before it and sets mode and caller before building the new one, so
    // references to an earlier window are invalid after this call. The fixed date of 2025-12-31
    // makes the serials begin with 2512 whatever day the test runs.
    etx::HiworksForm &openForm(bool bill, const QString &mode, const QString &caller,
                               const app::DealEntryState *from = nullptr)
    {
        form.reset();
        app::callerTags.EdocFormMode = mode;
        app::callerTags.EdocCaller = caller;
        if (bill)
            form = std::make_unique<etx::THiworksE_f>(dm, folder, QDate(2025, 12, 31), services(), nullptr, from);
        else
            form = std::make_unique<etx::THiworks_f>(dm, folder, QDate(2025, 12, 31), services(), nullptr, from);
        form->show();
        QApplication::processEvents();
        return *form;
    }
    // A menu opening dated 2025-12-31 with the customer as receiver and one row.
    etx::HiworksForm &typedDocument(bool bill, double su, double dan, bool zeroRated = false)
    {
        etx::HiworksForm &w = openForm(bill, "ins", "main");
        // Dated without the month question whatever today is.
        w.hwGrid1->model().clear();
        w.dte_date->setDate(QDate(2025, 12, 31));
        w.ClearItems();
        if (zeroRated)
            w.rdo_kind_b->click();
        // The number is set complete with its hyphens, as setText does not type it key by key.
        w.edt_Rconumber->setText(QStringLiteral("220-81-62517"));
        w.ced_Rconame->setText(u("한빛유통"));
        w.edt_Remail1->setText(QStringLiteral("choi@hanbit.test"));
        w.cb_RTperson1->setChecked(true);
        cell(0, F_NAME, u("사과"));
        cell(0, F_SU, su);
        cell(0, F_DAN, dan);
        return w;
    }
    // An edit of a cell as the grid's editor makes it.
    void cell(int record, const QString &field, const QVariant &value)
    {
        grid::Grid *g = form->hwGrid1;
        const QModelIndex i =
            g->viewModel().indexOfRecord(record, grid::GridViewModel::viewColumn(g->columnIndex(field)));
        ASSERT_TRUE(i.isValid()) << field.toStdString();
        ASSERT_TRUE(g->viewModel().setData(i, value, Qt::EditRole)) << field.toStdString();
    }
    QVariant value(int record, const QString &field) { return form->hwGrid1->value(record, field); }
    // Inserts into the table fail until healInserts opens the gate.
    void failInserts(const char *table)
    {
        db::execDirect(db(), QStringLiteral("create sequence test_gate"));
        db::execDirect(db(), QStringLiteral("create exception test_fail 'test failure'"));
        db::execDirect(db(), QStringLiteral("create trigger %1_test_fail for %1 before insert as begin"
                                            " if (gen_id(test_gate, 0) = 0) then exception test_fail; end")
                                 .arg(QLatin1String(table)));
    }
    // Moves the sequence from 0 to 1, which lets the trigger pass without dropping it.
    void healInserts() { db::scalarInt(db(), QStringLiteral("select gen_id(test_gate, 1) from rdb$database")); }
    // The first row of a read, its columns as texts.
    QStringList first(const char *sql)
    {
        QSqlQuery q = db::exec(db(), QString::fromUtf8(sql));
        QStringList out;
        if (q.next())
            for (int i = 0; i < q.record().count(); ++i)
                out << db::asText(q.value(i));
        return out;
    }

    // The windows then reach the services as the running program does, through its main window.
    void useProgramServices()
    {
        ASSERT_TRUE(folder.ensure());
        program = std::make_unique<app::Tmain_f>(dm, folder);
        program->openUrl = [this](const QUrl &url) { opened << url; };
    }

    QTemporaryDir home;
    app::ProgramFolder folder{home.path()};
    std::unique_ptr<app::Tmain_f> program;
    QList<QUrl> opened;
    EtaxServer server;
    etax::SmileEdiClient smile;
    etax::HiworksClient hiworks;
    // "Setting" means that no service is chosen; a test sets "SmileEDI" or "Hiworks" to issue
    // through one.
    QString state = QStringLiteral("Setting");
    int notices = 0;
    int customer = 0;
    std::unique_ptr<etx::HiworksForm> form;
};

TEST_F(ElectronicWindow, ADealEntrySaleOfManyLinesIsFoldedNamedAndSavedForTheLedgerThatOpenedIt)
{
    BoxAnswerer boxes;
    app::DealEntryState s = deal({});
    s.cu_no = customer;
    // Seventeen taxed lines of 1000 + 100 go beyond the sixteen rows a document takes, and three
    // exempt lines of 500 do not belong on a tax invoice at all.
    for (int i = 0; i < 17; ++i) {
        app::GoodsLine g;
        g.pummyung = i == 0 ? u("연필") : u("지우개");
        g.prvat = QStringLiteral("I");
        g.su = 1;
        g.dan = 1100;
        g.gum = 1000;
        g.vat = 100;
        g.sum = 1100;
        s.maGrid1TV1.push_back(g);
    }
    for (int i = 0; i < 3; ++i) {
        app::GoodsLine g;
        g.pummyung = u("쌀");
        g.prvat = QStringLiteral("N");
        g.gum = g.sum = 500;
        s.maGrid1TV1.push_back(g);
    }
    // Must exist before the save, which refreshes the ledger that DealOpenMode names.
    CountingLedger period(ledgers::LedgerKind::Period);
    app::callerTags.DealOpenMode = QStringLiteral("PeriodSale");
    etx::HiworksForm &w = openForm(false, "ins", "Deal", &s);
    // Two notices in this order: too many lines for the rows, then the exempt lines that are left
    // out.
    EXPECT_EQ(boxes.texts(), (QStringList{etx::kTooManyDealLines,
                                          u("[과세(포함, 별도)]품목 거래만 표시 됩니다.\r\r"
                                            "[ 면세 ]품목 거래는 [전자계산서]창으로 이동하여 발급하세요.\r")}));
    ASSERT_EQ(w.hwGrid1->recordCount(), 1);
    // The lines are folded into one row named after the first, followed by the number of the
    // others: 17 - 1 = 16.
    EXPECT_EQ(value(0, F_NAME).toString(), u("연필 외16"));
    // 17 x 1100 = 18,700; the three exempt lines would have added 1,500.
    EXPECT_EQ(w.ced_handsum->text(), "18,700");
    EXPECT_EQ(w.edt_Rconumber->text(), "220-81-62517");
    EXPECT_EQ(w.ced_Rconame->text(), u("한빛유통"));
    EXPECT_TRUE(w.cb_RTperson1->isChecked());
    EXPECT_FALSE(w.cmb_gubun->isEnabled());
    // The window remembers which sale it was made from; the save uses this to mark that sale.
    EXPECT_EQ(w.taxList, QStringList{QString::number(s.MaSelectNO)});
    EXPECT_EQ(w.edt_bun1->text() + w.edt_bun2->text(), "25120001");
    w.grab().save(screenshotPath("hiworks_tax_invoice.png"));

    boxes.shown.clear();
    w.btn_sav->click();
    EXPECT_EQ(boxes.texts(), QStringList{etx::kSaved});
    EXPECT_EQ(rows("select count(*) from tex"), 1);
    QSqlQuery q = db::exec(db(), QStringLiteral("select te_method, te_salegum, te_salevat, te_salesum, te_email,"
                                                " te_damdang, te_subcode, te_doctype, te_bun1 || te_bun2 from tex"));
    ASSERT_TRUE(q.next());
    // "N" marks a document that was saved without being issued through a service.
    EXPECT_EQ(q.value(0).toString(), "N");
    EXPECT_EQ(q.value(1).toDouble(), 17000);
    EXPECT_EQ(q.value(2).toDouble(), 1700);
    EXPECT_EQ(q.value(3).toDouble(), 18700);
    EXPECT_EQ(q.value(4).toString(), "choi@hanbit.test");
    EXPECT_EQ(q.value(5).toString(), u("최과장"));
    EXPECT_EQ(q.value(6).toString(), "0001");
    EXPECT_EQ(q.value(7).toString(), "01");
    EXPECT_EQ(q.value(8).toString(), "25120001");
    // The save also records the serial it used as the last one of its month.
    EXPECT_EQ(db::scalarText(db(), QStringLiteral("select sc_bun2 from serial_count where sc_bun1 = '2512'")), "0001");
    // The sale itself is marked as having its tax invoice.
    EXPECT_EQ(db::scalarText(db(), QStringLiteral("select cs_tax from maechul_sum where cs_no = :k"),
                             {{QStringLiteral("k"), s.MaSelectNO}}),
              "Y");
    EXPECT_EQ(period.refreshes, 1);
    // Reset for the next document.
    EXPECT_EQ(w.edt_bun2->text(), "0002");
    EXPECT_TRUE(w.ced_Rconame->text().isEmpty());
    EXPECT_EQ(w.hwGrid1->recordCount(), 1);
    EXPECT_TRUE(value(0, F_NAME).toString().isEmpty());
}

TEST_F(ElectronicWindow, RowsAreStoredUnroundedAndTheHeaderHalfToEven)
{
    BoxAnswerer boxes;
    {
        // 1.5 x 1001 = 1501.5. The row keeps the half, while the header rounds to the even
        // neighbour 1502. Zero rating leaves the VAT at 0 and gives the document type 02.
        etx::HiworksForm &w = typedDocument(false, 1.5, 1001, true);
        EXPECT_EQ(value(0, F_TAX).toString(), u("영세"));
        EXPECT_EQ(w.ced_handgum->text(), "1,502");
        w.btn_sav->click();
        const QStringList line = first("select de_salegum, de_salesum from texdetail");
        ASSERT_EQ(line.size(), 2);
        EXPECT_EQ(line[0].toDouble(), 1501.5);
        EXPECT_EQ(line[1].toDouble(), 1501.5);
        const QStringList header = first("select te_salegum, te_salevat, te_doctype from tex");
        ASSERT_EQ(header.size(), 3);
        EXPECT_EQ(header[0].toDouble(), 1502);
        EXPECT_EQ(header[1].toDouble(), 0);
        EXPECT_EQ(header[2], "02");
    }
    {
        // 1.5 x 401 = 601.5, kept in the row and rounded to the even 602 in the header. A bill has
        // no VAT and takes the document type 05.
        etx::HiworksForm &w = typedDocument(true, 1.5, 401);
        EXPECT_EQ(value(0, F_GUM).toDouble(), 601.5);
        EXPECT_EQ(w.ced_handgum->text(), "602");
        w.grab().save(screenshotPath("hiworks_bill.png"));
        w.btn_sav->click();
        EXPECT_EQ(first("select bd_salesum from bildetail").value(0).toDouble(), 601.5);
        const QStringList header = first("select bi_salesum, bi_doctype, bi_method from bil");
        ASSERT_EQ(header.size(), 3);
        EXPECT_EQ(header[0].toDouble(), 602);
        EXPECT_EQ(header[1], "05");
        EXPECT_EQ(header[2], "N");
        // Invoices and bills draw from one counter: the invoice above took 0001 of month 2512, so
        // the bill got 0002.
        EXPECT_EQ(db::scalarText(db(), QStringLiteral("select sc_bun2 from serial_count where sc_bun1 = '2512'")), "0002");
    }
    EXPECT_EQ(boxes.texts(), (QStringList{etx::kSaved, etx::kSaved}));
}

TEST_F(ElectronicWindow, CellEditsRecomputeTheRowAndTheTotals)
{
    BoxAnswerer boxes;
    // The total is rounded up and the VAT to the nearest, so the two settings can be told apart in
    // the figures below.
    setSettings({{"ki_total_handle", "올림"}, {"ki_vat_handle", "반올림"}});
    etx::HiworksForm &w = typedDocument(false, 2.5, 999);
    cell(0, F_TAX, u("포함"));
    // With VAT included, 2.5 x 999 = 2497.5 is rounded up to 2498. Its VAT is 2498 / 11 = 227.09,
    // so 227, and the supply value is what remains: 2498 - 227 = 2271.
    EXPECT_EQ(value(0, F_GUM).toDouble(), 2271);
    EXPECT_EQ(w.ced_handvat->text(), "227");
    EXPECT_EQ(w.ced_handsum->text(), "2,498");
    // Typing the supply value works the other way round: 10% of 155 is 15.5, rounded to 16, and
    // the total becomes 171.
    cell(0, F_GUM, 155);
    EXPECT_EQ(w.ced_handvat->text(), "16");
    EXPECT_EQ(w.ced_handsum->text(), "171");
    // The product picker's path: a written row and the public recalculation.
    w.setFormValue(QStringLiteral("cu_no"), customer);
    EXPECT_EQ(w.property("cu_no").toInt(), customer);
    // A value written straight to the model recomputes nothing, so the two calculations are called
    // by name. The row is still VAT-included: 3 x 999 = 2997.
    w.hwGrid1->model().setValue(0, F_SU, 3);
    w.callMethod(QStringLiteral("CalcInGrid"));
    w.callMethod(QStringLiteral("CalcTaxAll"));
    EXPECT_EQ(w.ced_handsum->text(), "2,997");
    EXPECT_TRUE(boxes.texts().isEmpty());
}

TEST_F(ElectronicWindow, ASeventeenthRowIsRefusedOnEveryPath)
{
    BoxAnswerer boxes;
    etx::HiworksForm &w = openForm(false, "ins", "main");
    // A new window already has one row, so fifteen clicks fill it to sixteen.
    for (int i = 1; i < 16; ++i)
        w.btn_add->click();
    ASSERT_EQ(w.hwGrid1->recordCount(), 16);
    EXPECT_TRUE(boxes.texts().isEmpty());
    w.btn_add->click();
    w.hwGrid1->focusRecord(15);
    // Down on the last row is the grid's own way to append one, so the limit has to hold there as
    // well as at the button.
    QTest::keyClick(w.hwGrid1->view(), Qt::Key_Down);
    QVariantList seventeen;
    for (int i = 0; i < 17; ++i)
        seventeen << QVariantMap{{QStringLiteral("pummyung"), QStringLiteral("L%1").arg(i)}};
    // The third path writes the whole grid at once. It is refused as a whole: sixteen rows remain,
    // and the first is still blank instead of taking "L0".
    w.setFormValue(QStringLiteral("hwGrid1TV1"), seventeen);
    EXPECT_EQ(boxes.texts(), (QStringList{etx::kRowLimit, etx::kRowLimit, etx::kRowLimit}));
    EXPECT_EQ(w.hwGrid1->recordCount(), 16);
    EXPECT_TRUE(value(0, F_NAME).toString().isEmpty());
    // Below the limit the grid's own append works.
    w.hwGrid1->model().removeRecord(15);
    w.hwGrid1->focusRecord(14);
    QTest::keyClick(w.hwGrid1->view(), Qt::Key_Down);
    EXPECT_EQ(w.hwGrid1->recordCount(), 16);
    // A row appended by the grid gets the same default tax type as the others, VAT added
    // separately.
    EXPECT_EQ(value(15, F_TAX).toString(), u("별도"));
}

TEST_F(ElectronicWindow, TheReceiverNumberTakesItsHyphensWhileTyped)
{
    BoxAnswerer boxes;
    etx::HiworksForm &w = openForm(false, "ins", "main");
    // Typed keys go through the focused field, so the window is activated and the field focused
    // before typing.
    w.activateWindow();
    w.edt_Rconumber->setFocus();
    QTest::keyClicks(w.edt_Rconumber, QStringLiteral("12345"));
    EXPECT_EQ(w.edt_Rconumber->text(), "123-45");
    QTest::keyClicks(w.edt_Rconumber, QStringLiteral("67890"));
    EXPECT_EQ(w.edt_Rconumber->text(), "123-45-67890");
    // Choosing a private person clears the company number and hides the representative. The number
    // is then split 6-7 instead of 3-2-5.
    w.rdo_person->click();
    EXPECT_TRUE(w.edt_Rconumber->text().isEmpty());
    EXPECT_FALSE(w.edt_Rceo->isVisible());
    QTest::keyClicks(w.edt_Rconumber, QStringLiteral("9001011234567"));
    EXPECT_EQ(w.edt_Rconumber->text(), "900101-1234567");
    w.rdo_foreigner->click();
    EXPECT_EQ(boxes.texts(), QStringList{etx::kForeignerNote});
    // A foreigner has no such number; the window fills in thirteen nines and tells the user so.
    EXPECT_EQ(w.edt_Rconumber->text(), "9999999999999");
}

TEST_F(ElectronicWindow, ANewDateMovesTheRowsMonthAndProposesItsSerial)
{
    BoxAnswerer boxes;
    // Stored before the window opens, since the window proposes the number after the month's last:
    // 0007 gives 0008.
    db::execWrite(db(), QStringLiteral("insert into serial_count (sc_bun1, sc_bun2) values ('2512', '0007')"));
    etx::HiworksForm &w = typedDocument(false, 1, 100);
    EXPECT_EQ(w.edt_bun1->text() + "/" + w.edt_bun2->text(), "2512/0008");
    w.btn_add->click();
    // With rows present a date in another month raises the message, and both rows follow to month
    // 01. Month 2501 has no counter yet, so its serial starts at 0001.
    w.dte_date->setDate(QDate(2025, 1, 2));
    EXPECT_EQ(boxes.texts(), QStringList{etx::kMonthChanged});
    EXPECT_EQ(value(0, F_WOL).toString(), "01");
    EXPECT_EQ(value(1, F_WOL).toString(), "01");
    EXPECT_EQ(w.edt_bun1->text() + "/" + w.edt_bun2->text(), "2501/0001");
    // The serial buttons stay within 0001 to 9999.
    w.btn_bun2_minus->click();
    EXPECT_EQ(w.edt_bun2->text(), "0001");
}

TEST_F(ElectronicWindow, AnIssueThroughSmileEdiIsStoredAsSAndARefusalStoresNothing)
{
    state = QStringLiteral("SmileEDI");
    {
        BoxAnswerer boxes;
        // The service refuses with a reason, which has to reach the user in the box.
        server.answer(EtaxServer::Answer::Refuse, "사업자 휴업");
        etx::HiworksForm &w = typedDocument(false, 1, 1000);
        w.btn_send->click();
        EXPECT_EQ(boxes.texts(), QStringList{u("오류 : 1건\r\r사업자 휴업")});
        EXPECT_EQ(rows("select count(*) from tex"), 0);
        EXPECT_EQ(w.ced_Rconame->text(), u("한빛유통")); // unchanged
        EXPECT_EQ(w.ced_handsum->text(), "1,100");
    }
    BoxAnswerer boxes;
    server.answer(EtaxServer::Answer::Issue);
    // The same window still holds the refused document, so a second attempt needs no retyping; it
    // goes through the other send button.
    etx::HiworksForm &w = *form;
    w.btn_send2->click();
    EXPECT_EQ(boxes.texts(), QStringList{etx::smileEdiSuccessText(1)});
    EXPECT_TRUE(server.issued("25120001").has_value());
    // Method and serial joined: "S" for SmileEDI, then 2512 and 0001. The refused attempt used up
    // no serial.
    EXPECT_EQ(db::scalarText(db(), QStringLiteral("select te_method || te_bun1 || te_bun2 from tex")), "S25120001");
    EXPECT_TRUE(w.ced_Rconame->text().isEmpty());
    EXPECT_EQ(w.edt_bun2->text(), "0002");
}

TEST_F(ElectronicWindow, AnIssueThroughHiworksIsStoredAsHThenTheNoticeShows)
{
    BoxAnswerer boxes;
    state = QStringLiteral("Hiworks");
    etx::HiworksForm &w = typedDocument(true, 2, 500);
    w.btn_send->click();
    ASSERT_EQ(server.bills().size(), 1u);
    EXPECT_EQ(first("select bi_method, bi_salesum from bil"), (QStringList{"H", "1000"}));
    // The notice window takes the place of a success message, so no box is shown.
    EXPECT_EQ(notices, 1);
    EXPECT_TRUE(boxes.texts().isEmpty());
    // A refusing reply stores nothing and leaves the window as it was.
    server.hiworksReply("9000", "처리 코드 0000 이 아닙니다");
    // typedDocument replaces the window, so w no longer refers to a living object; from here on
    // the test uses form.
    typedDocument(true, 2, 500).btn_send->click();
    EXPECT_EQ(rows("select count(*) from bil"), 1);
    ASSERT_EQ(boxes.texts().size(), 1);
    EXPECT_TRUE(boxes.texts()[0].startsWith(u("전자계산서 전송에 실패하였습니다.")));
    EXPECT_EQ(form->ced_Rconame->text(), u("한빛유통"));
    EXPECT_EQ(notices, 1);
}

TEST_F(ElectronicWindow, AnIssuedDocumentWhoseSaveFailedIsKeptAndStoredOnceByTheNextSave)
{
    state = QStringLiteral("SmileEDI");
    // The service will issue the document but the database will refuse the row, which leaves an
    // issued document without a record.
    failInserts("tex");
    BoxAnswerer boxes;
    etx::HiworksForm &w = typedDocument(false, 1, 1000);
    w.btn_send->click();
    ASSERT_EQ(boxes.texts().size(), 1);
    // The box has to name serial and receiver, since the user must be able to find a document that
    // the service already has.
    EXPECT_TRUE(boxes.texts()[0].contains("2512-0001")) << boxes.texts()[0].toStdString();
    EXPECT_TRUE(boxes.texts()[0].contains(u("한빛유통")));
    // While this is set the window keeps the document, and neither another send nor the save may
    // issue it a second time.
    EXPECT_TRUE(w.issuedUnsaved());
    EXPECT_EQ(w.ced_Rconame->text(), u("한빛유통")); // not reset
    EXPECT_EQ(server.issuedCount(), 1u);
    EXPECT_EQ(rows("select count(*) from tex"), 0);

    // Pressing "발급" again sends nothing; once the database takes it, "저장" stores it once.
    boxes.shown.clear();
    w.btn_send->click();
    EXPECT_EQ(server.issuedCount(), 1u);
    healInserts();
    w.btn_sav->click();
    EXPECT_EQ(server.issuedCount(), 1u);
    // One session in all shows that neither the repeated send nor the save contacted the service
    // again.
    EXPECT_EQ(server.sessionsOpened(), 1);
    // Stored as "S" although the plain save button wrote it, which for a document not issued would
    // give "N".
    EXPECT_EQ(db::scalarText(db(), QStringLiteral("select te_method || te_bun1 || te_bun2 from tex")), "S25120001");
    EXPECT_EQ(rows("select count(*) from tex"), 1);
    EXPECT_FALSE(w.issuedUnsaved());
    EXPECT_EQ(w.edt_bun2->text(), "0002");
}

TEST_F(ElectronicWindow, ClosingWithAnIssuedUnsavedDocumentAsksAndStoresItFirst)
{
    state = QStringLiteral("SmileEDI");
    failInserts("tex");
    // A pointer outside the blocks, because the same window is taken through several answers, each
    // with its own BoxAnswerer.
    etx::HiworksForm *w = nullptr;
    {
        BoxAnswerer ok;
        w = &typedDocument(false, 1, 1000);
        w->btn_send->click();
        ASSERT_TRUE(w->issuedUnsaved());
    }
    // The question must name the document by serial and receiver and ask whether to close.
    const auto isQuestion = [](const QString &text) {
        return text.contains("2512-0001") && text.contains(u("한빛유통")) && text.contains(u("닫을까요?"));
    };
    {
        // 취소: the window stays with the document.
        BoxAnswerer cancel(QMessageBox::Cancel);
        w->btn_ext->click();
        ASSERT_EQ(cancel.texts().size(), 1);
        EXPECT_TRUE(isQuestion(cancel.texts()[0])) << cancel.texts()[0].toStdString();
        EXPECT_TRUE(w->isVisible());
        EXPECT_TRUE(w->issuedUnsaved());
    }
    {
        // 예 while the database still refuses: told, and nothing is closed or lost.
        BoxAnswerer yes(QMessageBox::Yes);
        // Escape has to ask just as the button does; the two boxes are the question and then the
        // failed save.
        QTest::keyClick(w, Qt::Key_Escape);
        ASSERT_EQ(yes.texts().size(), 2);
        EXPECT_TRUE(isQuestion(yes.texts()[0]));
        EXPECT_TRUE(yes.texts()[1].contains(u("저장하지 못했습니다"))) << yes.texts()[1].toStdString();
        EXPECT_TRUE(w->isVisible());
        EXPECT_TRUE(w->issuedUnsaved());
    }
    healInserts();
    {
        // 예 once it takes it: stored once, as "저장" would, then closed.
        BoxAnswerer yes(QMessageBox::Yes);
        // The third way to close, through the window itself, ends in the same question; this time
        // the save works and the window goes.
        w->close();
        EXPECT_TRUE(isQuestion(yes.texts().value(0)));
        EXPECT_EQ(yes.texts().value(1), etx::kSaved);
        EXPECT_FALSE(w->isVisible());
    }
    EXPECT_EQ(db::scalarText(db(), QStringLiteral("select te_method || te_bun1 || te_bun2 from tex")), "S25120001");
    EXPECT_EQ(server.issuedCount(), 1u);

    // 아니요 closes without storing; a window without such a document closes without a question.
    {
        BoxAnswerer ok;
        typedDocument(false, 1, 2000);
        // Shuts the gate again, so that the second document is also issued but not stored.
        db::execDirect(db(), QStringLiteral("alter sequence test_gate restart with 0"));
        form->btn_send->click();
        ASSERT_TRUE(form->issuedUnsaved());
    }
    {
        BoxAnswerer no(QMessageBox::No);
        form->btn_ext->click();
        EXPECT_EQ(no.texts().size(), 1);
        EXPECT_FALSE(form->isVisible());
        typedDocument(false, 1, 3000).btn_ext->click();
        // Still one question: the window opened after it held a document that was never issued, so
        // it closes without asking.
        EXPECT_EQ(no.texts().size(), 1);
        EXPECT_FALSE(form->isVisible());
    }
    // Only the document saved by the earlier Yes is there; the one closed with No was not stored.
    EXPECT_EQ(rows("select count(*) from tex"), 1);
}

TEST_F(ElectronicWindow, AnUnreadableHiworksKeyIsToldAndNothingGoesOut)
{
    // A key protected by another business's key: this computer cannot open it.
    setSettings({{"ki_connected", "Hiworks"}, {"hiworks_domain", "kovantu.office"}, {"hiworks_id", "me"}});
    db::execWrite(db(), QStringLiteral("update myinfo set hiworks_no = 'enc1:AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA=='"));
    dm.InfoSetting();
    // The program's services use the shared Hiworks client, so it is pointed at the test server,
    // where a request going out by mistake would be seen.
    etax::hiworks().setServiceAddress(server.base());
    etax::hiworks().setOptions(trusting(server));
    // Called before typedDocument, so that the window gets the main window's services instead of
    // the fixture's.
    useProgramServices();
    const QString unreadable = app::credentialUnreadable(app::Credential::HiworksKey);

    BoxAnswerer boxes;
    EXPECT_FALSE(program->UserInfo_Check()) << "such a key is no key";
    EXPECT_EQ(boxes.texts(), QStringList{unreadable});
    boxes.shown.clear();
    etx::HiworksForm &w = typedDocument(false, 1, 1000);
    w.btn_send->click();
    EXPECT_EQ(boxes.texts(), QStringList{unreadable});
    EXPECT_TRUE(server.bills().empty());
    EXPECT_EQ(rows("select count(*) from tex"), 0);
    // The typed document stays in the window, so it can be sent once the key has been entered
    // again.
    EXPECT_EQ(w.ced_Rconame->text(), u("한빛유통"));

    // A link handed over without its key is refused by the issue itself.
    const etx::HiworksOutcome out = etx::SendHiworks(
        w.electronicInvoice(), {QStringLiteral("kovantu.office"), QStringLiteral("me"), QString(), QStringLiteral("X0001")},
        hiworks, [] { return true; });
    // SendHiworks refuses an empty key on its own account, with the same text, so a caller that
    // did not look at the key beforehand still sends nothing.
    EXPECT_FALSE(out.sent);
    EXPECT_EQ(out.refusal, unreadable);
    EXPECT_TRUE(server.bills().empty());
}

TEST_F(ElectronicWindow, WithoutAServiceTheManagementButtonOpensTheHomeTaxPortal)
{
    useProgramServices();
    ini::IniFile userIni(folder.userIniPath());
    // Loaded before the change, so that saving writes the new address along with the entries
    // already in the file.
    userIni.load();
    userIni.setValue(QStringLiteral("WebPages"), QStringLiteral("HomeTaxPortalAddress"),
                     QStringLiteral("https://hometax.example/"));
    ASSERT_TRUE(userIni.save());
    // Both windows have the button, and with no service chosen each has to open the portal exactly
    // once.
    for (bool bill : {false, true}) {
        opened.clear();
        openForm(bill, "ins", "main").btn_urlOpen->click();
        ASSERT_EQ(opened.size(), 1);
        EXPECT_EQ(opened[0].toString(), QStringLiteral("https://hometax.example/"));
    }
}

TEST_F(ElectronicWindow, AFailedSaveSaysSoInOneSentenceAndKeepsTheDocument)
{
    failInserts("tex");
    BoxAnswerer boxes;
    etx::HiworksForm &w = typedDocument(false, 1, 1000);
    // The button is enabled here so that the click takes effect even while no service is chosen.
    w.btn_send->setEnabled(true);
    w.btn_send->click(); // no service chosen: save only
    ASSERT_EQ(boxes.texts().size(), 1);
    EXPECT_FALSE(boxes.texts()[0].contains(u("발급 내역을 저장하였습니다")));
    EXPECT_TRUE(boxes.texts()[0].contains(u("저장하지 못했습니다")));
    EXPECT_EQ(w.ced_Rconame->text(), u("한빛유통"));
    EXPECT_EQ(w.hwGrid1->recordCount(), 1);
    // The failed save must not move the counter either, or the serial would be lost although no
    // document carries it.
    EXPECT_EQ(rows("select count(*) from serial_count"), 0);
    healInserts();
    boxes.shown.clear();
    w.btn_send->click();
    EXPECT_EQ(boxes.texts(), QStringList{etx::kNoServiceSaved});
    // The second press stores the kept document under method "N", as no service issued it.
    EXPECT_EQ(rows("select count(*) from tex where te_method = 'N'"), 1);
}

TEST_F(ElectronicWindow, AReceiverNumberOfTheWrongDigitsIsNeitherSentNorStored)
{
    state = QStringLiteral("SmileEDI");
    BoxAnswerer boxes;
    etx::HiworksForm &w = typedDocument(false, 1, 1000);
    // Fifteen digits where a company number has ten. Set by code, the text does not pass through
    // the typing that places the hyphens.
    w.edt_Rconumber->setText(QStringLiteral("220-81-6251777777"));
    w.btn_send->click();
    w.btn_sav->click();
    // One box for the send and one for the save: both buttons check the number before they do
    // anything.
    EXPECT_EQ(boxes.texts().size(), 2);
    EXPECT_EQ(boxes.texts().value(0), etx::receiverNumberProblem(w.edt_Rconumber->text(), etx::ReceiverKind::Company));
    // No request at all, so the check comes before the service is even logged in to.
    EXPECT_EQ(server.requests().size(), 0u);
    EXPECT_EQ(rows("select count(*) from tex"), 0);
}

TEST_F(ElectronicWindow, AProposedSerialStoredElsewhereMeanwhileIsReplacedBeforeAnythingIsSent)
{
    state = QStringLiteral("SmileEDI");
    BoxAnswerer boxes;
    etx::HiworksForm &w = typedDocument(false, 1, 1000);
    ASSERT_EQ(w.edt_bun2->text(), "0001");
    // Another computer stores 2512-0001 after this window proposed it.
    db::execWrite(db(), QStringLiteral("insert into serial_count (sc_bun1, sc_bun2) values ('2512', '0001')"));
    // A stored document leaves both its row and the month's counter behind, so the test writes the
    // two as another computer's save would.
    db::execWrite(db(), QStringLiteral("insert into tex (te_date, te_bun1, te_bun2, te_method) values"
                                       " ('2025-12-31', '2512', '0001', 'S')"));
    // This press only replaces the serial and says so. Nothing is sent, so the user sees the new
    // number before it becomes final.
    w.btn_send->click();
    EXPECT_EQ(boxes.texts(), QStringList{etx::serialChangedNotice("2512", "0001", "0002")});
    EXPECT_EQ(w.edt_bun2->text(), "0002");
    EXPECT_EQ(server.requests().size(), 0u);
    boxes.shown.clear();
    w.btn_send->click();
    // The second press sends under 0002, and the row is stored with the same serial.
    EXPECT_TRUE(server.issued("25120002").has_value());
    EXPECT_EQ(rows("select count(*) from tex where te_bun2 = '0002' and te_method = 'S'"), 1);
}

TEST_F(ElectronicWindow, AnEditKeepsMemoPaymentsKindAndMethodAndClosesAfterItsSave)
{
    BoxAnswerer boxes;
    // The stored row carries values an edit could easily lose: method H, type 02, the purchase
    // kind, a memo and a payment of 500. Its month differs from the window's own date.
    db::execWrite(db(), QStringLiteral("insert into tex (te_date, te_bun1, te_bun2, te_method, te_doctype, te_gubun,"
                                       " te_bigo, te_money) values ('2025-11-20', '2511', '0004', 'H', '02', :g, :b, 500)"),
                  {{QStringLiteral("g"), u("매입")}, {QStringLiteral("b"), u("선적 서류 첨부")}});
    const int key = db::scalarInt(db(), QStringLiteral("select max(te_no) from tex"));
    // An edit takes its document from the register that opened it: the current row for the header
    // and reg.rows for the lines. The row's number ties the save to the stored document.
    FakeRegister reg(QStringLiteral("TTaxManagement_f"));
    invoices::RegisterDocRow row;
    row.no = key;
    row.bun1 = QStringLiteral("2511");
    row.bun2 = QStringLiteral("0004");
    row.date = QStringLiteral("2025-11-20");
    row.gubun = u("매입");
    row.saup = QStringLiteral("220-81-62517");
    row.name = u("한빛유통");
    row.gum = row.sum = 3000;
    row.money = 500;
    row.yc = u("청구");
    row.bigo = u("선적 서류 첨부");
    row.kind = u("영세");
    row.method = QStringLiteral("H");
    reg.row = row;
    reg.rows = {{QStringLiteral("11"), QStringLiteral("20"), u("원단"), QString(), 3, 1000, 3000, 0, 3000, QString()}};
    etx::HiworksForm &w = openForm(false, "edt", "TaxManagement");
    EXPECT_TRUE(w.rdo_kind_b->isChecked());
    EXPECT_EQ(w.memo_bigo->toPlainText(), u("선적 서류 첨부"));
    EXPECT_EQ(w.edt_Money->text(), "500");
    EXPECT_TRUE(w.rdo_c->isChecked());
    EXPECT_EQ(w.cmb_gubun->currentIndex(), 1);
    EXPECT_FALSE(w.cmb_gubun->isEnabled());
    // An edit cannot be issued, so a document already sent with method H does not go out twice.
    EXPECT_FALSE(w.btn_send->isEnabled());
    // The register's line carries no tax type of its own here; the row follows the document's
    // zero-rated kind.
    EXPECT_EQ(value(0, F_TAX).toString(), u("영세"));
    w.btn_sav->click();
    EXPECT_EQ(boxes.texts(), QStringList{etx::kSaved});
    EXPECT_FALSE(w.isVisible()); // closed: no second save can overwrite it
    EXPECT_EQ(w.result(), QDialog::Accepted);
    QSqlQuery q = db::exec(db(), QStringLiteral("select te_method, te_doctype, te_bigo, te_money, te_bun2, te_gubun,"
                                                " te_salegum from tex where te_no = :k"),
                           {{QStringLiteral("k"), key}});
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), "H");
    EXPECT_EQ(q.value(1).toString(), "02");
    EXPECT_EQ(q.value(2).toString(), u("선적 서류 첨부"));
    EXPECT_EQ(q.value(3).toDouble(), 500);
    EXPECT_EQ(q.value(4).toString(), "0004");
    EXPECT_EQ(q.value(5).toString(), u("매입"));
    // The amount was not in the inserted row, so 3000 proves that the save did write and did not
    // merely leave the old values standing.
    EXPECT_EQ(q.value(6).toDouble(), 3000);
    EXPECT_EQ(rows("select count(*) from texdetail"), 1);
    EXPECT_EQ(reg.refreshes, 1);
    // An edit keeps its serial 2511-0004, so the counter is not touched.
    EXPECT_EQ(rows("select count(*) from serial_count"), 0);
}

TEST_F(ElectronicWindow, ThePickersWriteTheReceiverAndTheFocusedRowAndRecompute)
{
    BoxAnswerer boxes;
    etx::HiworksForm &w = openForm(false, "ins", "main");
    app::CustomerPick c;
    c.cu_no = customer;
    c.cu_saupcode = QStringLiteral("2208162517");
    c.cu_name = u("한빛유통");
    // Only the second mail address is filled, so the window has to tick the second contact instead
    // of the first.
    c.cu_email2 = QStringLiteral("desk@hanbit.test");
    // The target name decides what is written: "Hiworks0" fills the receiver, "Hiworks" below the
    // focused row.
    ASSERT_TRUE(app::writeCustomerPick(dm, QStringLiteral("Hiworks0"), c));
    EXPECT_EQ(w.cu_no, customer);
    EXPECT_EQ(w.edt_Rconumber->text(), "220-81-62517");
    EXPECT_FALSE(w.cb_RTperson1->isChecked());
    EXPECT_TRUE(w.cb_RTperson2->isChecked());

    app::ProductPick p;
    p.pr_pummyung = u("배");
    // All six prices are equal, so the result does not depend on which one applies to the
    // customer.
    p.outprice = {1100, 1100, 1100, 1100, 1100, 1100};
    p.pr_tex = QStringLiteral("I");
    ASSERT_TRUE(app::writeProductPick(dm, QStringLiteral("Hiworks"), p));
    EXPECT_EQ(value(0, F_NAME).toString(), u("배"));
    EXPECT_EQ(value(0, F_TAX).toString(), u("포함"));
    // "I" becomes VAT included, so the price of 1100 is split into 1000 and a VAT of 100, and the
    // total stays 1,100.
    EXPECT_EQ(value(0, F_GUM).toDouble(), 1000);
    EXPECT_EQ(w.ced_handsum->text(), "1,100");
    EXPECT_TRUE(boxes.texts().isEmpty());
}

} // namespace
