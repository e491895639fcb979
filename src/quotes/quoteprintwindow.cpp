/*
 * Lets the user print, export or mail one estimate or purchase order, with a settings panel for
 * its kind. The constructor builds the panel and then loads the stored settings into it; the
 * opener puts the document into the window's records before showing it. buildPages joins those
 * records with what the controls show at that moment, while settingValues turns the same controls
 * back into setting columns. Most columns carry a prefix for the document kind, but the stamp
 * picture and its do_est_ columns are shared by both kinds. The two stamp buttons write to the
 * database at once, apart from the other settings.
 */
#include "quotes/quoteprintwindow.h"

#include "app/dbmdl.h"
#include "app/libmain.h"
#include "app/main.h"
#include "app/programfolder.h"
#include "app/settingswindow.h"
#include "platform/apptitle.h"
#include "platform/errors.h"
#include "platform/text/cp949.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace kovantu::quotes {

namespace w = app::settingwords;

namespace {

// Both stamp buttons check this right before they touch the stored picture.
const QString kRightColumn = QStringLiteral("da_setting_e");
const QString kStampFilter = QStringLiteral(
    "All (*.gif *.jpg *.jpeg *.bmp);;GIF 이미지 (*.gif);;JPEG Image File (*.jpg);;JPEG Image File (*.jpeg);;"
    "Bitmaps (*.bmp)");
const QString kPrinterGroup = QStringLiteral("[2. 프린터]");

QSpinBox *spin(const char *name, QWidget *parent)
{
    auto *s = new QSpinBox(parent);
    s->setObjectName(QLatin1String(name));
    // QSpinBox starts with a range of 0 to 99 and clamps to it, so without this a stored 150 would
    // load as 99 and a negative offset as 0.
    s->setRange(-999, 999);
    return s;
}

QCheckBox *check(const QString &name, const QString &caption, QWidget *parent)
{
    auto *c = new QCheckBox(caption, parent);
    c->setObjectName(name);
    return c;
}

void warn(QWidget *owner, const QString &message)
{
    QMessageBox::warning(owner, applicationTitle(), message);
}

} // namespace

TQuotePrintWindow::TQuotePrintWindow(QuoteList list, app::Tdbmdl_f &dm, const app::ProgramFolder &folder,
                                     QWidget *parent)
    : TemplatePrintWindow(dm, folder, parent), list_(list)
{
    // The kind settles the captions, mail kind and object names here. With "ku" the pattern
    // "cmb_%1printer" becomes "cmb_kuprinter", with "bi" it becomes "cmb_biprinter".
    const bool est = list == QuoteList::Estimate;
    const QString word = est ? QStringLiteral("견적서") : QStringLiteral("발주서");
    const QString k = est ? QStringLiteral("ku") : QStringLiteral("bi");
    setObjectName(est ? QStringLiteral("TEstimatePRT_frm") : QStringLiteral("TOrderPRT_frm"));
    setDocumentName(word);
    setWindowTitle(word + QStringLiteral(" 출력"));
    setExportWord(word);
    setMailKind(est ? QStringLiteral("C") : QStringLiteral("D"));

    RadioGroup_gubun = addSettingsGroup(QStringLiteral("1. 서식"), est ? "RadioGroup_kugubun" : "RadioGroup_bigubun");
    formatGroup_ = new QButtonGroup(this);
    auto *formats = new QVBoxLayout(RadioGroup_gubun);
    const QString items[3] = {QStringLiteral("비고 서식"), QStringLiteral("합계 서식"), QStringLiteral("합계 비고 서식")};
    for (int i = 0; i < 3; ++i) {
        rb_gubun[i] = new QRadioButton(word + QLatin1Char(' ') + items[i], RadioGroup_gubun);
        rb_gubun[i]->setObjectName(RadioGroup_gubun->objectName() + QStringLiteral("_%1").arg(i));
        // The button id is the number kept in the gubun column, so the order of the items must
        // stay as it is or stored settings would select another format.
        formatGroup_->addButton(rb_gubun[i], i);
        formats->addWidget(rb_gubun[i]);
    }

    QGroupBox *printer = addSettingsGroup(QStringLiteral("2. 프린터"), "gb_printer");
    cmb_printer = new QComboBox(printer);
    cmb_printer->setObjectName(QStringLiteral("cmb_%1printer").arg(k));
    (new QVBoxLayout(printer))->addWidget(cmb_printer);

    QGroupBox *itemsBox = addSettingsGroup(QStringLiteral("3. 인쇄 항목"), "gb_items");
    auto *itemColumn = new QVBoxLayout(itemsBox);
    cb_code = check(QStringLiteral("cb_%1code").arg(k), QStringLiteral("품목코드"), itemsBox);
    cb_date = check(QStringLiteral("cb_%1date").arg(k), QStringLiteral("작성일자"), itemsBox);
    cb_split = check(QStringLiteral("cb_split"), QStringLiteral("품명 규격 나누기"), itemsBox);
    for (QCheckBox *c : {cb_code, cb_date, cb_split})
        itemColumn->addWidget(c);

    QGroupBox *lineBox = addSettingsGroup(QStringLiteral("4. 구분 선"), "gb_line");
    est_line = new QComboBox(lineBox);
    est_line->setObjectName(QStringLiteral("est_line"));
    // Each item carries its step as data, because index and step differ: the last item has index 4
    // but stands for 10. Readers use currentData, not the index.
    for (int step : kSeparatorSteps)
        est_line->addItem(QStringLiteral("%1 품목 마다").arg(step), step);
    (new QVBoxLayout(lineBox))->addWidget(est_line);

    QGroupBox *stamp = addSettingsGroup(QStringLiteral("5. 도장"), "gb_stamp");
    auto *stampForm = new QFormLayout(stamp);
    est_yes_no = new QComboBox(stamp);
    est_yes_no->setObjectName(QStringLiteral("est_yes_no"));
    // The order matters: index 0 means use and index 1 means don't use wherever this box is read
    // or set.
    est_yes_no->addItems({w::Use, w::DontUse});
    est_width = spin("est_width", stamp);
    est_height = spin("est_height", stamp);
    est_top = spin("est_top", stamp);
    est_left = spin("est_left", stamp);
    stampForm->addRow(QStringLiteral("사용여부"), est_yes_no);
    stampForm->addRow(QStringLiteral("넓이"), est_width);
    stampForm->addRow(QStringLiteral("높이"), est_height);
    stampForm->addRow(QStringLiteral("상단"), est_top);
    stampForm->addRow(QStringLiteral("좌측"), est_left);
    est_Image = new QLabel(stamp);
    est_Image->setObjectName(QStringLiteral("est_Image"));
    est_Image->setFixedSize(80, 80);
    est_Image->setFrameShape(QFrame::Box);
    est_Image->setAlignment(Qt::AlignCenter);
    // The preview stretches to the fixed 80 by 80 square, so it doesn't show the stamp's real
    // proportions.
    est_Image->setScaledContents(true);
    stampForm->addRow(est_Image);
    auto *buttons = new QHBoxLayout;
    btn_est_find = new QPushButton(QStringLiteral("찾기"), stamp);
    btn_est_find->setObjectName(QStringLiteral("btn_est_find"));
    btn_est_clear = new QPushButton(QStringLiteral("지우기"), stamp);
    btn_est_clear->setObjectName(QStringLiteral("btn_est_clear"));
    for (QPushButton *b : {btn_est_find, btn_est_clear}) {
        // Keeps Enter in another field of the dialog from pressing one of these buttons.
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    stampForm->addRow(buttons);
    connect(btn_est_find, &QPushButton::clicked, this, &TQuotePrintWindow::btn_est_findClick);
    connect(btn_est_clear, &QPushButton::clicked, this, &TQuotePrintWindow::btn_est_clearClick);
    chooseStampFile = [this] { return QFileDialog::getOpenFileName(this, QString(), QString(), kStampFilter); };

    // Must come last: it writes into the controls created above, whose pointers have no value
    // before that.
    FormCreate();
}

TQuotePrintWindow::~TQuotePrintWindow() = default;

// Gives the setting column of this document's kind: "printer" becomes "ku_printer" for an estimate
// and "bi_printer" for an order.
QString TQuotePrintWindow::column(const char *suffix) const
{
    return (list_ == QuoteList::Estimate ? QStringLiteral("ku_") : QStringLiteral("bi_")) + QLatin1String(suffix);
}

int TQuotePrintWindow::formatIndex() const
{
    return formatGroup_->checkedId();
}

// An exclusive group refuses to uncheck its checked button, so exclusivity is lifted while the
// buttons are set one by one. Index -1 matches none of the ids 0 to 2 and clears them all.
void TQuotePrintWindow::setFormatIndex(int index)
{
    // A stored format outside the items leaves none chosen.
    formatGroup_->setExclusive(false);
    for (QAbstractButton *b : formatGroup_->buttons())
        b->setChecked(formatGroup_->id(b) == index);
    formatGroup_->setExclusive(true);
}

// Loads the stored settings into the controls; settingValues is the way back, so a column or word
// changed in one must change in the other.
void TQuotePrintWindow::FormCreate()
{
    const app::Settings s(dataModule().InfoData1);
    setPrinterBox(cmb_printer, s.text(column("printer")), kPrinterGroup);
    const QString format = s.text(column("gubun")).trimmed();
    // Just the exact texts "0", "1" and "2" select a format. An empty text or "3" gives -1, and no
    // button is chosen.
    setFormatIndex(format == QLatin1String("0") ? 0 : format == QLatin1String("1") ? 1 : format == QLatin1String("2") ? 2 : -1);
    cb_code->setChecked(s.text(column("code")) == w::Print);
    cb_date->setChecked(s.text(column("date")) == w::Print);
    cb_split->setChecked(s.text(column("split")) == QLatin1String("나눔"));
    const int step = s.separatorEvery(list_ == QuoteList::Estimate ? app::QuoteKind::Estimate : app::QuoteKind::PurchaseOrder);
    // findData gives -1 for a step the box doesn't offer, and max turns that into the first item.
    // A stored 4 therefore shows as a separator after each single item.
    est_line->setCurrentIndex(std::max(0, est_line->findData(step)));
    const QString use = s.text(QStringLiteral("do_est_yes_no"));
    // Any other stored text leaves the box blank; panelOptions then prints without a stamp.
    est_yes_no->setCurrentIndex(use == w::Use ? 0 : use == w::DontUse ? 1 : -1);
    const std::pair<QSpinBox *, const char *> numbers[] = {{est_width, "do_est_width"},
                                                           {est_height, "do_est_height"},
                                                           {est_top, "do_est_top"},
                                                           {est_left, "do_est_left"}};
    for (const auto &[box, col] : numbers)
        box->setValue(s.wholeNumber(QLatin1String(col)).value_or(0));
    const QByteArray jpeg = s.stamp(app::Stamp::Estimate);
    // An empty picture means no stamp is stored and passes silently; the warning is for bytes that
    // exist but can't be decoded.
    if (!jpeg.isEmpty() && !stampShown(jpeg))
        warn(this, app::kEstimateStampUnreadable);
}

// Shows the picture in the preview and tells whether it could be decoded. On empty or unreadable
// bytes the old preview is removed, so it can't be taken for the current stamp.
bool TQuotePrintWindow::stampShown(const QByteArray &jpeg)
{
    QImage image;
    if (jpeg.isEmpty() || !image.loadFromData(jpeg, "JPEG")) {
        est_Image->clear();
        return false;
    }
    est_Image->setPixmap(QPixmap::fromImage(image));
    return true;
}

void TQuotePrintWindow::FillPrintRecords(const QuoteForm &form)
{
    // The namespace is needed: inside the class the plain name finds this one-argument member, not
    // the free function that reads the records.
    setPrint(quotes::FillPrintRecords(dataModule().FDConnection1, list_, form));
}

void TQuotePrintWindow::setPrint(const QuotePrint &print)
{
    Info = print.Info;
    Print_Data = print.Print_Data;
    Tail = print.Tail;
    // The count comes from the header record, not from the size of Print_Data.
    tmpBodyCNT = Info.Body_Count;
}

// Reads the controls, so changes that aren't saved yet count too. The two decimal settings have no
// control here and come from the stored settings.
QuotePrintOptions TQuotePrintWindow::panelOptions() const
{
    const app::Settings s(dataModule().InfoData1);
    QuotePrintOptions o;
    o.format = formatIndex();
    o.code = cb_code->isChecked();
    o.date = cb_date->isChecked();
    o.split = cb_split->isChecked();
    // With no item selected the step falls back to 5, the same value settingValues stores in that
    // case.
    o.separatorEvery = est_line->currentIndex() >= 0 ? est_line->currentData().toInt() : 5;
    o.stamp = est_yes_no->currentIndex() == 0;
    o.stampTop = est_top->value();
    o.stampLeft = est_left->value();
    o.stampWidth = est_width->value();
    o.stampHeight = est_height->value();
    o.quantityDecimals = s.text(QStringLiteral("ki_sosu_su"));
    o.priceDecimals = s.text(QStringLiteral("ki_sosu_dan"));
    return o;
}

std::unique_ptr<report::PageSource> TQuotePrintWindow::buildPages()
{
    // Without a usable template there is nothing to print, export or mail.
    setOutputEnabled(false);
    // Taken from the window's records on each call, so a document given by setPrint appears with
    // the next build.
    QuotePrint print{Info, Print_Data, Tail};
    const app::Settings s(dataModule().InfoData1);
    auto pages = buildQuoteReport(programFolder().root(), list_, print, panelOptions(), quoteBusinessRecord(s));
    // Reached when the report was built. If buildQuoteReport throws, the output actions stay
    // disabled.
    setOutputEnabled(true);
    return pages;
}

// Looks the actions up by object name and skips those it doesn't find, so an action renamed
// elsewhere would quietly drop out of this switch.
void TQuotePrintWindow::setOutputEnabled(bool enabled)
{
    for (const char *name : {"ac_jpg", "ac_gif", "ac_bmp", "ac_pdf", "ac_mail", "ac_printdialog", "ac_print"})
        if (auto *a = findChild<QAction *>(QLatin1String(name)))
            a->setEnabled(enabled);
    if (auto *b = findChild<QWidget *>(QStringLiteral("btn_image")))
        b->setEnabled(enabled);
}

app::SettingValues TQuotePrintWindow::settingValues() const
{
    // Stores the number as the text shown in the box, cut to 10 bytes; the longest value in range,
    // "-999", takes four.
    const auto spinText = [](const QSpinBox *b) { return text::cutCp949(b->text(), 10); };
    app::SettingValues v;
    const int format = formatIndex();
    // No chosen format is stored as an empty text, which FormCreate reads back as none.
    v[column("gubun")] = format >= 0 ? QString::number(format) : QString();
    v[column("printer")] = cmb_printer->currentText();
    v[column("code")] = app::printWord(cb_code->isChecked());
    v[column("date")] = app::printWord(cb_date->isChecked());
    v[column("split")] = cb_split->isChecked() ? QStringLiteral("나눔") : QStringLiteral("합침");
    v[column("line")] = est_line->currentIndex() >= 0 ? est_line->currentData().toInt() : 5;
    const int use = est_yes_no->currentIndex();
    // A blank box is stored as an empty text, so it loads blank again instead of turning into a
    // choice.
    v[QStringLiteral("do_est_yes_no")] = use == 0 ? w::Use : use == 1 ? w::DontUse : QString();
    v[QStringLiteral("do_est_width")] = spinText(est_width);
    v[QStringLiteral("do_est_height")] = spinText(est_height);
    v[QStringLiteral("do_est_top")] = spinText(est_top);
    v[QStringLiteral("do_est_left")] = spinText(est_left);
    return v;
}

// Customer and addresses come from Info, so the document has to be filled in before a mail is
// prepared.
app::MailDocument TQuotePrintWindow::mailTarget() const
{
    app::MailDocument m;
    m.cu_no = Info.cu_no;
    m.cu_code = Info.cu_code;
    m.cu_nick = Info.cu_nick;
    m.email1 = Info.MailAdd;
    m.email2 = Info.MailAdd2;
    return m;
}

// Stores the picked picture as the stamp. Permission is checked before the file dialog opens, and
// the picture is converted to JPEG before the database is touched, so a refusal at either point
// leaves the stored stamp as it was.
void TQuotePrintWindow::btn_est_findClick()
{
    try {
        app::CheckPermission(dataModule(), kRightColumn);
    } catch (const UserError &e) {
        warn(this, e.message());
        return;
    }
    // Calling an empty std::function would throw, so a missing chooser counts as a cancelled
    // choice.
    const QString path = chooseStampFile ? chooseStampFile() : QString();
    if (path.isEmpty())
        return;
    const QByteArray jpeg = app::stampJpegFromFile(path);
    if (jpeg.isEmpty()) {
        warn(this, QStringLiteral("선택한 그림을 도장으로 쓸 수 없습니다. JPG 또는 BMP 그림을 지정하세요."));
        return;
    }
    try {
        app::writeStamp(dataModule().FDConnection1, app::Stamp::Estimate, jpeg);
    } catch (const std::exception &) {
        QMessageBox::information(this, applicationTitle(), statements::kPrintSettingsFailed);
        return;
    }
    // The preview changes after the write has succeeded; a failed write returns earlier and keeps
    // the old picture on screen.
    stampShown(jpeg);
    // This sets the control alone. The picture is already stored, but the choice to use it reaches
    // the settings through settingValues.
    est_yes_no->setCurrentIndex(0);
}

void TQuotePrintWindow::btn_est_clearClick()
{
    try {
        app::CheckPermission(dataModule(), kRightColumn);
    } catch (const UserError &e) {
        warn(this, e.message());
        return;
    }
    try {
        // Empty bytes stand for no stamp, matching the empty check in FormCreate.
        app::writeStamp(dataModule().FDConnection1, app::Stamp::Estimate, {});
    } catch (const std::exception &) {
        QMessageBox::information(this, applicationTitle(), statements::kPrintSettingsFailed);
        return;
    }
    est_Image->clear();
    est_yes_no->setCurrentIndex(1);
}

void issueQuote(app::Tdbmdl_f &dm, const app::ProgramFolder &folder, QuoteList list, const QuoteForm &form,
                QWidget *parent)
{
    // Owned here through the base class, whose destructor is virtual, so the window is gone when
    // the function returns or throws, even though it also has a Qt parent.
    std::unique_ptr<TQuotePrintWindow> window;
    if (list == QuoteList::Estimate)
        window = std::make_unique<TEstimatePRT_frm>(dm, folder, app::dialogOwner(parent));
    else
        window = std::make_unique<TOrderPRT_frm>(dm, folder, app::dialogOwner(parent));
    // Filled before the window is shown, so an error while reading leaves the function without a
    // window ever appearing.
    window->FillPrintRecords(form);
    if (app::Tmain_f *main = app::programMainWindow())
        window->setGeometry(main->geometry());
    window->exec();
}

} // namespace kovantu::quotes
