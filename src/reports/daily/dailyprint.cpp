/*
 * Turns the figures standing in the daily report window into a printed page. dailyPrintDataOf
 * copies the window's dates, boxes and book slots into a DailyPrintData; the print window keeps
 * that record, and buildPages hands it with the current margins to buildDailyReport, which loads
 * the template, shifts it and binds three datasets to it. The figures are not read from the
 * database again, so the page shows what the window showed when the record was taken. A box
 * reaches the page through its pair in fieldBoxes.
 */
#include "reports/daily/dailyprint.h"

#include "app/amountbox.h"
#include "app/dbmdl.h"
#include "app/programfolder.h"
#include "app/settings.h"
#include "platform/text/datetext.h"
#include "reports/daily/dailywindow.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QShowEvent>
#include <QSpinBox>
#include <QVBoxLayout>

namespace kovantu::reports {

namespace {

// PrintMT1's fields and the boxes they are copied from.
const std::vector<std::pair<QString, QString>> &fieldBoxes()
{
    // Built on the first call and kept from then on. The window's value() gives 0 for a box name
    // it does not know, so a misspelt pair prints 0 and raises no error.
    static const std::vector<std::pair<QString, QString>> pairs = [] {
        std::vector<std::pair<QString, QString>> p;
        const auto add = [&p](const QString &field, const QString &box) { p.emplace_back(field, box); };
        // The empty kind gives the totals: "bond" is copied from "edt_bond", while "I" gives
        // "Ibond" from "edt_Ibond".
        for (const char *k : {"I", "O", "M", ""}) {
            const QLatin1String kind(k);
            add(QStringLiteral("%1bond").arg(kind), QStringLiteral("edt_%1bond").arg(kind));
            add(QStringLiteral("%1debt").arg(kind), QStringLiteral("edt_%1debt").arg(kind));
            add(QStringLiteral("%1total1").arg(kind), QStringLiteral("edt_%1sum1").arg(kind));
        }
        for (int i = 1; i <= 14; ++i)
            add(QStringLiteral("bank%1").arg(i), QStringLiteral("ced_bank%1").arg(i));
        add(QStringLiteral("banktotal"), QStringLiteral("ced_banksum"));
        // For one number, v is the amount and c the count: v17 comes from ced_17 and c17 from
        // edt_c17.
        for (int i = 9; i <= 42; ++i) {
            add(QStringLiteral("v%1").arg(i), QStringLiteral("ced_%1").arg(i));
            add(QStringLiteral("c%1").arg(i), QStringLiteral("edt_c%1").arg(i));
        }
        for (const char *n : {"35", "36"}) {
            add(QStringLiteral("gv") + QLatin1String(n), QStringLiteral("ced_g") + QLatin1String(n));
            add(QStringLiteral("vv") + QLatin1String(n), QStringLiteral("ced_v") + QLatin1String(n));
        }
        // Sums of two cells eight numbers apart, from v19_27 (edt_19_27) to v26_34 (edt_26_34).
        for (int i = 19; i <= 26; ++i)
            add(QStringLiteral("v%1_%2").arg(i).arg(i + 8), QStringLiteral("edt_%1_%2").arg(i).arg(i + 8));
        add(QStringLiteral("mc_bi"), QStringLiteral("ced_maechul_banip"));
        add(QStringLiteral("mi_bc"), QStringLiteral("ced_maeip_banchul"));
        add(QStringLiteral("sg_sh"), QStringLiteral("ced_sugum_suhal"));
        add(QStringLiteral("jb_jh"), QStringLiteral("ced_jibul_jihal"));
        add(QStringLiteral("maetotal"), QStringLiteral("ced_maesum"));
        add(QStringLiteral("sutotal"), QStringLiteral("ced_susum"));
        add(QStringLiteral("ig_cg"), QStringLiteral("ced_ipgum_chulgum"));
        add(QStringLiteral("si_jc"), QStringLiteral("ced_suip_jichul"));
        return p;
    }();
    return pairs;
}

// frxDBDataset2: the books after the 14th, a row each.
class MoreBooks : public report::ReportDataset {
public:
    // Keeps a reference, so the vector must outlive the dataset and stay unchanged while it is
    // walked.
    explicit MoreBooks(const std::vector<std::pair<QString, double>> &rows) : rows_(rows) {}
    void first() override { at_ = 0; }
    void next() override { ++at_; }
    bool eof() const override { return at_ >= rows_.size(); }
    QVariant value(const QString &field) override
    {
        // Past the last row, or at once for an empty list, the answer is an invalid QVariant;
        // rows_[at_] below relies on this check.
        if (eof())
            return {};
        if (field.compare(QLatin1String("b_name"), Qt::CaseInsensitive) == 0)
            return rows_[at_].first;
        if (field.compare(QLatin1String("bank"), Qt::CaseInsensitive) == 0)
            return rows_[at_].second;
        return {};
    }

private:
    const std::vector<std::pair<QString, double>> &rows_;
    size_t at_ = 0;
};

} // namespace

QString dailyTemplatePath()
{
    return QStringLiteral("report/일별보고/업무일보/업무일보.fr3");
}

DailyPrintData dailyPrintDataOf(const TDailyTrialBalance_f &w, const QString &myName)
{
    DailyPrintData d;
    d.InquiryDate = QStringLiteral("조회일자 : ") + text::dateText(w.startdate->date()) + QStringLiteral(" ~ ")
                    + text::dateText(w.enddate->date());
    d.MyName = myName;
    // The amounts bank1 to bank14 come through here, from the ced_bank boxes; the loop below adds
    // their names.
    for (const auto &[field, box] : fieldBoxes())
        d.PrintMT1[field] = w.value(box);
    // Slots count from 0 and fields from 1: slot 0 fills b_name1, slot 13 fills b_name14, and slot
    // 14 is the first to go to moreBooks, name and amount together.
    for (int i = 0; i < w.slotCount(); ++i) {
        if (i < 14)
            d.PrintMT1[QStringLiteral("b_name%1").arg(i + 1)] = w.slotName(i)->text();
        else
            d.moreBooks.emplace_back(w.slotName(i)->text(), w.slotAmount(i)->value());
    }
    return d;
}

std::unique_ptr<report::PreparedReport> buildDailyReport(const QString &programFolder, const DailyPrintData &data,
                                                         int topMm, int leftMm)
{
    // Loaded on each call because the shifts below change the template in place; a reused one
    // would gather the margins of earlier builds.
    report::ReportTemplate t = report::ReportTemplate::load(QDir(programFolder).filePath(dailyTemplatePath()));
    const QStringList header{QStringLiteral("HeaderMemo1"), QStringLiteral("HeaderMemo2"), QStringLiteral("HeaderLine1"),
                             QStringLiteral("HeaderLine2")};
    // PageHeader1 and the four header views are dereferenced below without a null check, so their
    // names belong in this list.
    t.require(QStringList{QStringLiteral("PageHeader1"), QStringLiteral("MasterData1"), QStringLiteral("PageFooter1")}
              + header);
    // The margins come in millimetres and are turned into template units. A negative one moves up
    // or left.
    const double down = topMm * report::kUnitsPerMm, right = leftMm * report::kUnitsPerMm;
    // The band grows by as much as its four views move down, so they keep their distance from its
    // lower edge.
    t.band(QStringLiteral("PageHeader1"))->height += down;
    for (const QString &name : header)
        t.view(name)->moveBy(0, down);
    // Pictures keep their horizontal place whatever leftMm is.
    for (report::TemplateView *v : t.allViews())
        if (v->kind != report::ViewKind::Picture)
            v->moveBy(right, 0);

    report::RecordDataset record(data.PrintMT1);
    report::RecordDataset info({{QStringLiteral("InquiryDate"), data.InquiryDate}, {QStringLiteral("MyName"), data.MyName}});
    // This dataset reads data.moreBooks by reference, whereas the two above are built from the
    // record and the texts.
    MoreBooks more(data.moreBooks);
    const report::DatasetMap datasets{{QStringLiteral("frxDBDataset1"), &record},
                                      {QStringLiteral("frxUserDataSet1"), &info},
                                      {QStringLiteral("frxDBDataset2"), &more}};
    return report::prepareReport(t, datasets);
}

TDalyTrialBalancePRT1_frm::TDalyTrialBalancePRT1_frm(app::Tdbmdl_f &dm, const app::ProgramFolder &folder,
                                                     QWidget *mainWindow, QWidget *parent)
    : TemplatePrintWindow(dm, folder, parent), mainWindow_(mainWindow)
{
    setObjectName(QStringLiteral("TDalyTrialBalancePRT1_frm"));
    setDocumentName(QStringLiteral("업무일보"));
    setWindowTitle(QStringLiteral("업무일보 출력"));
    const app::Settings settings(dataModule().InfoData1);

    QGroupBox *printer = addSettingsGroup(QStringLiteral("1. 프린터"), "gb_printer");
    cmb_printer = new QComboBox(printer);
    cmb_printer->setObjectName(QStringLiteral("cmb_printer"));
    (new QVBoxLayout(printer))->addWidget(cmb_printer);
    setPrinterBox(cmb_printer, settings.text(QStringLiteral("ki_printer")), QStringLiteral("[1. 프린터]"));

    QGroupBox *margins = addSettingsGroup(QStringLiteral("2. 여백 조정"), "gb_margins");
    auto *form = new QFormLayout(margins);
    const auto spin = [&](const char *name, const QString &column) {
        auto *box = new QSpinBox(margins);
        box->setObjectName(QLatin1String(name));
        // The range has to come before the value: a QSpinBox starts with 0 to 99 and would turn a
        // stored -5 into 0 and 150 into 99.
        box->setRange(-99, 999);
        // A setting that yields no whole number counts as 0; one outside the range is cut to the
        // nearer end.
        box->setValue(settings.wholeNumber(column).value_or(0));
        return box;
    };
    spedt_top = spin("spedt_top", QStringLiteral("ki_top"));
    spedt_left = spin("spedt_left", QStringLiteral("ki_left"));
    form->addRow(QStringLiteral("상단"), spedt_top);
    form->addRow(QStringLiteral("좌측"), spedt_left);
    setExportWord(QStringLiteral("업무일보"));
}

TDalyTrialBalancePRT1_frm::~TDalyTrialBalancePRT1_frm() = default;

void TDalyTrialBalancePRT1_frm::FillDailyPrintData(DailyPrintData data)
{
    data_ = std::move(data);
    // A hidden window just stores the record. A visible one is built again at once, since its
    // pages still show the former data.
    if (isVisible())
        buildReport();
}

void TDalyTrialBalancePRT1_frm::showEvent(QShowEvent *event)
{
    // A spontaneous show comes from the window system, as when a minimised window is restored; the
    // place the user gave it is then left alone.
    if (mainWindow_ && !event->spontaneous())
        setGeometry(mainWindow_->geometry());
    TemplatePrintWindow::showEvent(event);
}

std::unique_ptr<report::PageSource> TDalyTrialBalancePRT1_frm::buildPages()
{
    // The spin boxes are read at each build, so a changed margin takes effect with the next one.
    return buildDailyReport(programFolder().root(), data_, spedt_top->value(), spedt_left->value());
}

app::SettingValues TDalyTrialBalancePRT1_frm::settingValues() const
{
    // updateSettings cuts each text to its column: ki_top 20 and ki_left 10 CP949 bytes.
    return {{QStringLiteral("ki_printer"), cmb_printer->currentText()},
            {QStringLiteral("ki_top"), spedt_top->text()},
            {QStringLiteral("ki_left"), spedt_left->text()}};
}

} // namespace kovantu::reports
