/*
 * Shows the settings panel and prepares, prints or mails one statement in a template layout.
 * makeTemplateStatement builds the window, fills its print member with templateStatementData,
 * prepares the report and hands back an object whose deliver prints or opens the window. The panel
 * is loaded from the settings row by FormCreate, turned into layout options by panelOptions for a
 * build, and turned back into column values by settingValues for saving. The print data must be in
 * place before a prepare, because buildPages reads it along with the panel. The stamp picture goes
 * to the database from its own buttons, apart from settingValues.
 */
#include "documents/statements/templatestatementwindow.h"

#include "app/dbmdl.h"
#include "app/libmain.h"
#include "app/main.h"
#include "app/programfolder.h"
#include "app/settingswindow.h"
#include "documents/statements/invoiceselect.h"
#include "platform/apptitle.h"
#include "platform/db/transaction.h"
#include "platform/errors.h"
#include "platform/text/cp949.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <stdexcept>

namespace kovantu::statements {

namespace w = app::settingwords;

namespace {

// The right column named here guards saving the panel as well as replacing and clearing the stamp,
// so the three stay under one permission.
const QString kRightColumn = QStringLiteral("da_setting_e");
const QString kStampFilter = QStringLiteral(
    "All (*.gif *.jpg *.jpeg *.bmp);;CompuServe GIF Image (*.gif);;JPEG Image File (*.jpg);;"
    "JPEG Image File (*.jpeg);;Bitmaps (*.bmp)");

// The position in this array is the radio button's id, and settingValues stores that position plus
// 4. The order must therefore follow the layout words "4" to "7": reordering it would make the
// panel show one layout and save another.
const app::StatementLayout kLayouts[4] = {app::StatementLayout::New14Plain, app::StatementLayout::New14Form,
                                          app::StatementLayout::New40Plain, app::StatementLayout::New40Form};

// The range also bounds what is loaded, since QSpinBox pulls a value outside it to the nearest
// end. With the range -9 to 7, a stored 12 appears as 7, and 7 is what the next build and save
// use.
QSpinBox *spin(const char *name, int minimum, int maximum, QWidget *parent)
{
    auto *s = new QSpinBox(parent);
    s->setObjectName(QLatin1String(name));
    s->setRange(minimum, maximum);
    return s;
}

QCheckBox *check(const char *name, const QString &caption, QWidget *parent)
{
    auto *c = new QCheckBox(caption, parent);
    c->setObjectName(QLatin1String(name));
    return c;
}

// A radio group may stand with no item chosen, as a setting outside its words leaves it.
void chooseIndex(QButtonGroup *group, int index)
{
    // An exclusive group does not let its checked button be unchecked, so exclusivity is lifted
    // while the buttons are set. An index of -1 matches no id here and leaves the whole group
    // blank, which the loaders rely on for unknown settings.
    group->setExclusive(false);
    for (QAbstractButton *b : group->buttons())
        b->setChecked(group->id(b) == index);
    group->setExclusive(true);
}

// A spin edit's text as its column stores it.
QString spinText(const QSpinBox *s)
{
    // The longest text these spin edits can give is "-999", four characters, so the limit of 10
    // does not shorten a value.
    return text::cutCp949(s->text(), 10);
}

void warn(QWidget *owner, const QString &message)
{
    QMessageBox::warning(owner, applicationTitle(), message);
}

} // namespace

// Builds the widgets group by group and loads the saved settings last. The object names match the
// member names, so a widget can be found by name as well as by pointer.
TSpecification_frm::TSpecification_frm(app::Tdbmdl_f &dm, const app::ProgramFolder &folder, QWidget *parent)
    : TemplatePrintWindow(dm, folder, parent)
{
    setObjectName(QStringLiteral("Specification_frm"));
    setDocumentName(QStringLiteral("거래명세서"));
    setWindowTitle(QStringLiteral("거래명세서 출력"));
    setExportWord(QStringLiteral("거래명세서"));
    setMailKind(QStringLiteral("B"));

    setSaveRight(kRightColumn);
    setSaveFailedText(kTemplateStatementSaveFailed);

    RadioGroup_NewPaper = addSettingsGroup(QStringLiteral("1. 서식"), "RadioGroup_NewPaper");
    paperGroup_ = new QButtonGroup(this);
    auto *paperColumn = new QVBoxLayout(RadioGroup_NewPaper);
    const char *paperCaptions[4] = {"14줄 순백지(A4)", "14줄 전용양식지", "40줄 순백지(A4)", "40줄 전용양식지"};
    for (int i = 0; i < 4; ++i) {
        rb_newpaper[i] = new QRadioButton(QString::fromUtf8(paperCaptions[i]), RadioGroup_NewPaper);
        rb_newpaper[i]->setObjectName(QStringLiteral("RadioGroup_NewPaper_%1").arg(i));
        // The explicit ids 0 to 3 are what newPaperIndex returns and what indexes kLayouts; the
        // captions must keep the same order.
        paperGroup_->addButton(rb_newpaper[i], i);
        paperColumn->addWidget(rb_newpaper[i]);
    }

    QGroupBox *printerGroup = addSettingsGroup(QStringLiteral("2. 프린터"), "gb_newprinter");
    cmb_ganewprinter = new QComboBox(printerGroup);
    cmb_ganewprinter->setObjectName(QStringLiteral("cmb_ganewprinter"));
    (new QVBoxLayout(printerGroup))->addWidget(cmb_ganewprinter);

    QGroupBox *items = addSettingsGroup(QStringLiteral("3. 인쇄 항목"), "gb_newitems");
    auto *itemColumn = new QVBoxLayout(items);
    itemColumn->setSpacing(2);
    cb_newcode = check("cb_newcode", QStringLiteral("품목코드"), items);
    cb_newprice = check("cb_newprice", QStringLiteral("단가"), items);
    cb_newsupply = check("cb_newsupply", QStringLiteral("공급가액/세액"), items);
    cb_newdeposit = check("cb_newdeposit", QStringLiteral("입금액"), items);
    cb_newbremain = check("cb_newbremain", QStringLiteral("전잔액"), items);
    cb_newcremain = check("cb_newcremain", QStringLiteral("현잔액"), items);
    cb_newdate = check("cb_newdate", QStringLiteral("[선택발급시] 거래일자"), items);
    cb_newamt = check("cb_newamt", QStringLiteral("공급가액란에 합계액 표기"), items);
    cb_newtopdate = check("cb_newtopdate", QStringLiteral("상단 거래일자"), items);
    cb_newtopperson = check("cb_newtopperson", QStringLiteral("상단 담당사원"), items);
    cb_newprnmemo = check("cb_newprnmemo", QStringLiteral("하단 거래메모"), items);
    cb_newbottomdatetime = check("cb_newbottomdatetime", QStringLiteral("하단 출력일시"), items);
    // The order of this list is the order of the boxes on the panel; a box left out of it would
    // not be placed in the column.
    for (QCheckBox *c : {cb_newcode, cb_newprice, cb_newsupply, cb_newdeposit, cb_newbremain, cb_newcremain,
                         cb_newdate, cb_newamt, cb_newtopdate, cb_newtopperson, cb_newprnmemo, cb_newbottomdatetime})
        itemColumn->addWidget(c);

    QGroupBox *margins = addSettingsGroup(QStringLiteral("4. 여백 조정"), "gb_newmargins");
    auto *marginForm = new QFormLayout(margins);
    spedt_newstop1 = spin("spedt_newstop1", -9, 7, margins);
    spedt_newrtop1 = spin("spedt_newrtop1", -7, 9, margins);
    spedt_newleft = spin("spedt_newleft", -10, 10, margins);
    marginForm->addRow(QStringLiteral("공급자 상단"), spedt_newstop1);
    marginForm->addRow(QStringLiteral("공급받는자 상단"), spedt_newrtop1);
    marginForm->addRow(QStringLiteral("좌측"), spedt_newleft);

    QGroupBox *stamp = addSettingsGroup(QStringLiteral("5. 도장"), "gb_myung");
    auto *stampColumn = new QVBoxLayout(stamp);
    myung_yes_no = new QGroupBox(QStringLiteral("사용여부"), stamp);
    myung_yes_no->setObjectName(QStringLiteral("myung_yes_no"));
    // Id 0 means the stamp is used and id 1 that it is not. FormCreate, panelOptions,
    // settingValues and both stamp buttons depend on these two numbers.
    stampGroup_ = new QButtonGroup(this);
    rb_myung_use = new QRadioButton(w::Use, myung_yes_no);
    rb_myung_dontuse = new QRadioButton(w::DontUse, myung_yes_no);
    stampGroup_->addButton(rb_myung_use, 0);
    stampGroup_->addButton(rb_myung_dontuse, 1);
    auto *choice = new QHBoxLayout(myung_yes_no);
    choice->addWidget(rb_myung_use);
    choice->addWidget(rb_myung_dontuse);
    stampColumn->addWidget(myung_yes_no);
    auto *sizes = new QFormLayout;
    // Position offsets may be negative to move the stamp up or left, while width and height start
    // at 0.
    myung_top = spin("myung_top", -999, 999, stamp);
    myung_left = spin("myung_left", -999, 999, stamp);
    myung_width = spin("myung_width", 0, 999, stamp);
    myung_height = spin("myung_height", 0, 999, stamp);
    sizes->addRow(QStringLiteral("상단"), myung_top);
    sizes->addRow(QStringLiteral("좌측"), myung_left);
    sizes->addRow(QStringLiteral("넓이"), myung_width);
    sizes->addRow(QStringLiteral("높이"), myung_height);
    stampColumn->addLayout(sizes);
    myung_image = new QLabel(stamp);
    myung_image->setObjectName(QStringLiteral("myung_image"));
    myung_image->setFixedSize(80, 80);
    myung_image->setFrameShape(QFrame::Box);
    myung_image->setAlignment(Qt::AlignCenter);
    // The picture is stretched to fill the 80 by 80 label, so the preview does not show the
    // stamp's true proportions or its printed size.
    myung_image->setScaledContents(true);
    stampColumn->addWidget(myung_image, 0, Qt::AlignHCenter);
    auto *stampButtons = new QHBoxLayout;
    btn_myung_find = new QPushButton(QStringLiteral("찾기"), stamp);
    btn_myung_find->setObjectName(QStringLiteral("btn_myung_find"));
    btn_myung_clear = new QPushButton(QStringLiteral("지우기"), stamp);
    btn_myung_clear->setObjectName(QStringLiteral("btn_myung_clear"));
    for (QPushButton *b : {btn_myung_find, btn_myung_clear}) {
        // Inside a QDialog a push button is an auto-default button unless told otherwise, and
        // Enter pressed in a spin edit could then open the file choice or clear the stamp.
        b->setAutoDefault(false);
        stampButtons->addWidget(b);
    }
    stampColumn->addLayout(stampButtons);
    connect(btn_myung_find, &QPushButton::clicked, this, &TSpecification_frm::btn_myung_findClick);
    connect(btn_myung_clear, &QPushButton::clicked, this, &TSpecification_frm::btn_myung_clearClick);

    // Kept as a replaceable callable so the choice of file can be supplied without a dialog. An
    // empty path means the user cancelled.
    chooseStampFile = [this] { return QFileDialog::getOpenFileName(this, QString(), QString(), kStampFilter); };

    // Must stay last: it writes into the widgets and button groups created above.
    FormCreate();
}

TSpecification_frm::~TSpecification_frm() = default;

// Gives 0 to 3, or -1 while no layout is chosen; callers test for that before using it as an
// index.
int TSpecification_frm::newPaperIndex() const
{
    return paperGroup_->checkedId();
}

void TSpecification_frm::setNewPaperIndex(int index)
{
    chooseIndex(paperGroup_, index);
}

// Gives 0 for use, 1 for no use and -1 when neither is chosen.
int TSpecification_frm::stampChoiceIndex() const
{
    return stampGroup_->checkedId();
}

void TSpecification_frm::setStampChoiceIndex(int index)
{
    chooseIndex(stampGroup_, index);
}

// Loads the panel from the settings row. The columns read here are the ones settingValues writes,
// so a new setting needs a line in both, and in panelOptions if it affects the print.
void TSpecification_frm::FormCreate()
{
    const app::Settings s(dataModule().InfoData1);
    setPrinterBox(cmb_ganewprinter, s.text(QStringLiteral("ga_newprinter")), kTemplateStatementPrinterGroup);

    // Stays -1 when the saved layout is not one of the four, which leaves the radio group blank;
    // buildPages then refuses to build until a layout is picked.
    int paper = -1;
    for (int i = 0; i < 4; ++i)
        if (s.statementLayout() == kLayouts[i])
            paper = i;
    setNewPaperIndex(paper);

    using P = app::PrintOption;
    // cb_newamt is missing from this table because its column holds one of two amount words
    // instead of a print word, so it is compared separately below.
    const std::pair<QCheckBox *, P> options[] = {
        {cb_newcode, P::NewCode},          {cb_newprice, P::NewPrice},
        {cb_newsupply, P::NewSupply},      {cb_newdeposit, P::NewDeposit},
        {cb_newbremain, P::NewPreviousBalance}, {cb_newcremain, P::NewPresentBalance},
        {cb_newdate, P::NewLineDate},      {cb_newtopdate, P::NewTopDate},
        {cb_newtopperson, P::NewTopPerson}, {cb_newprnmemo, P::NewMemo},
        {cb_newbottomdatetime, P::NewBottomDateTime}};
    for (const auto &[box, option] : options)
        box->setChecked(s.prints(option));
    cb_newamt->setChecked(s.text(QStringLiteral("ga_newamt")) == w::TotalAmount);

    const std::pair<QSpinBox *, const char *> numbers[] = {
        {spedt_newstop1, "ga_newstop1"}, {spedt_newrtop1, "ga_newrtop1"}, {spedt_newleft, "ga_newleft"},
        {myung_width, "do_myung_width"}, {myung_height, "do_myung_height"}, {myung_top, "do_myung_top"},
        {myung_left, "do_myung_left"}};
    // A column without a whole number counts as 0, and the spin edit's range then limits whatever
    // was read.
    for (const auto &[box, column] : numbers)
        box->setValue(s.wholeNumber(QLatin1String(column)).value_or(0));

    const app::YesNo use = s.option(app::UseOption::StatementStamp);
    // A saved value that is neither yes nor no leaves both buttons blank instead of picking a
    // side.
    setStampChoiceIndex(use == app::YesNo::Yes ? 0 : use == app::YesNo::No ? 1 : -1);

    const QByteArray jpeg = s.stamp(app::Stamp::Statement);
    // An empty stamp is a normal state and passes silently; the warning is for stored bytes that
    // do not decode as a JPEG.
    if (!jpeg.isEmpty() && !stampShown(jpeg))
        warn(this, app::kStatementStampUnreadable);
}

// Returns whether a picture is now on display. Empty or undecodable bytes also clear the label, so
// an earlier stamp does not linger there.
bool TSpecification_frm::stampShown(const QByteArray &jpeg)
{
    QImage image;
    if (jpeg.isEmpty() || !image.loadFromData(jpeg, "JPEG")) {
        myung_image->clear();
        return false;
    }
    myung_image->setPixmap(QPixmap::fromImage(image));
    return true;
}

// Takes the panel as it stands, unsaved changes included, so a build shows them without a save.
// The two decimal settings have no control on this panel and come from the settings row.
TemplateStatementOptions TSpecification_frm::panelOptions() const
{
    const app::Settings s(dataModule().InfoData1);
    TemplateStatementOptions o;
    const int paper = newPaperIndex();
    // The check keeps -1 from indexing the array; Other is the value that
    // isTemplateStatementLayout rejects in buildPages.
    o.layout = paper >= 0 ? kLayouts[paper] : app::StatementLayout::Other;
    o.code = cb_newcode->isChecked();
    o.price = cb_newprice->isChecked();
    o.supply = cb_newsupply->isChecked();
    o.deposit = cb_newdeposit->isChecked();
    o.previousBalance = cb_newbremain->isChecked();
    o.presentBalance = cb_newcremain->isChecked();
    o.lineDate = cb_newdate->isChecked();
    o.totalInSupply = cb_newamt->isChecked();
    o.topDate = cb_newtopdate->isChecked();
    o.topPerson = cb_newtopperson->isChecked();
    o.bottomMemo = cb_newprnmemo->isChecked();
    o.bottomDateTime = cb_newbottomdatetime->isChecked();
    o.upperTop = spedt_newstop1->value();
    o.lowerTop = spedt_newrtop1->value();
    o.left = spedt_newleft->value();
    // A blank stamp choice (-1) counts as not used, the same as an explicit no.
    o.stamp = stampChoiceIndex() == 0;
    o.stampTop = myung_top->value();
    o.stampLeft = myung_left->value();
    o.stampWidth = myung_width->value();
    o.stampHeight = myung_height->value();
    o.quantityDecimals = s.text(QStringLiteral("ki_sosu_su"));
    o.priceDecimals = s.text(QStringLiteral("ki_sosu_dan"));
    return o;
}

// Makes the report from the current panel and the print member. A missing layout is raised as a
// TemplateError, the same type a bad template gives, so makeTemplateStatement handles both in one
// catch. Errors met while values are served go through the callback as warnings and do not stop
// the build.
std::unique_ptr<report::PageSource> TSpecification_frm::buildPages()
{
    const TemplateStatementOptions o = panelOptions();
    if (!isTemplateStatementLayout(o.layout))
        throw report::TemplateError(QStringLiteral("거래명세서 서식이 선택되지 않았습니다. [1. 서식]에서 서식을 선택하세요."));
    const app::Settings s(dataModule().InfoData1);
    return buildTemplateStatementReport(programFolder().root(), print, o, businessRecord(s),
                                    [this](const QString &message) { warn(this, message); });
}

// The reverse of FormCreate: it gives the column values for a save, in the words and texts the
// loader reads back. It changes nothing itself, and the stamp picture is not among the values.
app::SettingValues TSpecification_frm::settingValues() const
{
    const auto printWord = [](const QCheckBox *c) { return app::printWord(c->isChecked()); };
    app::SettingValues v;
    const int paper = newPaperIndex();
    // The stored word is the radio index plus 4: the third button, index 2, is saved as "6". With
    // no button chosen the column is saved empty.
    v[QStringLiteral("ga_newpaper")] = paper >= 0 ? QString::number(paper + 4) : QString();
    v[QStringLiteral("ga_newprinter")] = cmb_ganewprinter->currentText();
    v[QStringLiteral("ga_newcode")] = printWord(cb_newcode);
    v[QStringLiteral("ga_newprice")] = printWord(cb_newprice);
    v[QStringLiteral("ga_newsupply")] = printWord(cb_newsupply);
    v[QStringLiteral("ga_newdeposit")] = printWord(cb_newdeposit);
    v[QStringLiteral("ga_newbremain")] = printWord(cb_newbremain);
    v[QStringLiteral("ga_newcremain")] = printWord(cb_newcremain);
    // Both states are written as words, the total amount or the supply amount, because the column
    // says which amount is printed, not whether something is.
    v[QStringLiteral("ga_newamt")] = cb_newamt->isChecked() ? w::TotalAmount : w::SupplyAmount;
    v[QStringLiteral("ga_newdate")] = printWord(cb_newdate);
    v[QStringLiteral("ga_newtopdate")] = printWord(cb_newtopdate);
    v[QStringLiteral("ga_newtopperson")] = printWord(cb_newtopperson);
    v[QStringLiteral("ga_newbottomdatetime")] = printWord(cb_newbottomdatetime);
    v[QStringLiteral("ga_newprnmemo")] = printWord(cb_newprnmemo);
    v[QStringLiteral("ga_newstop1")] = spinText(spedt_newstop1);
    v[QStringLiteral("ga_newrtop1")] = spinText(spedt_newrtop1);
    v[QStringLiteral("ga_newleft")] = spinText(spedt_newleft);
    const int use = stampChoiceIndex();
    // A blank choice is saved as an empty text, which keeps it distinct from an explicit no.
    v[QStringLiteral("do_myung_yes_no")] = use == 0 ? w::Use : use == 1 ? w::DontUse : QString();
    v[QStringLiteral("do_myung_width")] = spinText(myung_width);
    v[QStringLiteral("do_myung_height")] = spinText(myung_height);
    v[QStringLiteral("do_myung_top")] = spinText(myung_top);
    v[QStringLiteral("do_myung_left")] = spinText(myung_left);
    return v;
}

// Replaces the stored stamp at once, without waiting for the panel to be saved. The steps run from
// cheapest to final: choose, check the right, convert, write. A failure at one of them returns
// with the preview and the choice unchanged.
void TSpecification_frm::btn_myung_findClick()
{
    const QString path = chooseStampFile ? chooseStampFile() : QString();
    if (path.isEmpty())
        return;
    try {
        app::CheckPermission(dataModule(), kRightColumn);
    } catch (const UserError &e) {
        warn(this, e.message());
        return;
    }
    // The file is converted to JPEG, the format stampShown decodes. An empty result means the file
    // gave no usable picture, and it must be caught here, because writing empty bytes is how the
    // clear button removes a stamp.
    const QByteArray jpeg = app::stampJpegFromFile(path);
    if (jpeg.isEmpty()) {
        warn(this, app::kStatementStampUnreadable);
        return;
    }
    try {
        app::writeStamp(dataModule().FDConnection1, app::Stamp::Statement, jpeg);
    } catch (const std::exception &) {
        QMessageBox::information(this, applicationTitle(), kTemplateStatementSaveFailed);
        return;
    }
    // Reached after the write succeeded, so the preview shows the same bytes that were stored.
    // Choosing a picture also switches the stamp on in the panel.
    stampShown(jpeg);
    setStampChoiceIndex(0);
    dataModule().InfoSetting();
}

// Follows the same order as the find button: right first, then the database, then the panel. If
// the write fails, the picture stays visible, in line with what is still stored.
void TSpecification_frm::btn_myung_clearClick()
{
    try {
        app::CheckPermission(dataModule(), kRightColumn);
    } catch (const UserError &e) {
        warn(this, e.message());
        return;
    }
    try {
        // The empty byte array stands for no stamp; FormCreate later reads it as the silent empty
        // case.
        app::writeStamp(dataModule().FDConnection1, app::Stamp::Statement, {});
    } catch (const std::exception &) {
        QMessageBox::information(this, applicationTitle(), kTemplateStatementSaveFailed);
        return;
    }
    myung_image->clear();
    setStampChoiceIndex(1);
    dataModule().InfoSetting();
}

// Addresses the mail to the customer of the statement being shown, so print must be filled before
// this is called. Both mail addresses are passed on as they are, empty ones included.
app::MailDocument TSpecification_frm::mailTarget() const
{
    app::MailDocument m;
    m.cu_no = print.Info.cu_no;
    m.cu_code = print.Info.cu_code;
    m.cu_nick = print.Info.cu_nick;
    m.email1 = print.Info.MailAdd;
    m.email2 = print.Info.MailAdd2;
    return m;
}

// First half of direct printing; printPrepared is the second and needs the report and printer set
// up here. Splitting them lets makeTemplateStatement report a template problem before it returns
// an object to deliver.
void TSpecification_frm::prepareDirectPrint()
{
    // A template that cannot be used stops here, before any printer is chosen.
    prepareReport();
    takePrinter(kDirectPrinterNotFound);
}

void TSpecification_frm::printPrepared()
{
    QPrinter &printer = printerSettings();
    // The page size, orientation and margins come from the prepared document, so the printer's own
    // default paper does not decide the layout.
    printer.setPageLayout(document().pageLayout());
    QString error;
    // printTo reports failure by its return value; it is turned into an exception here so that
    // deliver, which returns nothing, can still signal it.
    if (!printTo(printer, &error))
        throw std::runtime_error(error.toStdString());
}

// Chooses where the statement's data comes from. A selection wins over the caller. Otherwise an
// entry screen or customer panel supplies the customer's identity as currently typed, and
// SpecDataCust is called with it. Whatever does not return inside the switch ends at SpecData with
// the statement number alone. For example, a Deal job with a null deal pointer breaks out and is
// served by SpecData.
StatementPrint templateStatementData(db::Database &db, const app::Settings &settings, const TemplateStatementJob &job)
{
    StatementPrint print;
    if (job.selection)
        return selectiveTemplateStatement(settings, *job.selection);
    switch (job.caller) {
    case StatementCaller::Deal:
        if (const app::DealEntryState *s = job.deal) {
            TSpecifi_Header &h = print.Info;
            // The header is reset before it is filled, so fields not assigned below hold their
            // defaults when SpecDataCust receives it.
            h = TSpecifi_Header{};
            h.BussNum = s->med_saupcode;
            h.ComName = s->edt_name;
            h.Name = s->edt_daepyo;
            h.Addr1 = s->edt_add1;
            h.Addr2 = s->edt_add2;
            h.BCondi = s->edt_uptae;
            h.BItem = s->edt_jongmok;
            h.TelNum = s->edt_tel1;
            h.FaxNum = s->edt_fax;
            SpecDataCust(db, settings, job.SelectNO, print);
            return print;
        }
        break;
    case StatementCaller::DealManagement:
        if (job.parent) {
            // The customer panel's texts as they stand, unsaved edits included.
            const auto text = [&job](const char *name) {
                // findChild searches the parent's whole widget tree by object name. These names
                // are therefore a contract with that screen: renaming an edit there makes its text
                // come back empty here, with no error.
                const auto *e = job.parent->findChild<QLineEdit *>(QLatin1String(name));
                return e ? e->text() : QString();
            };
            // This one edit decides whether the parent has a customer panel at all. Without the
            // test, a parent lacking the panel would give a statement with a blank customer
            // instead of going on to SpecData.
            if (job.parent->findChild<QLineEdit *>(QStringLiteral("med_saupcode"))) {
                TSpecifi_Header &h = print.Info;
                h = TSpecifi_Header{};
                h.BussNum = text("med_saupcode");
                h.ComName = text("edt_name");
                h.Name = text("edt_daepyo");
                h.Addr1 = text("edt_cadd1");
                h.Addr2 = text("edt_cadd2");
                h.BCondi = text("edt_uptae");
                h.BItem = text("edt_jongmok");
                h.TelNum = text("edt_tel1");
                h.FaxNum = text("edt_fax");
                SpecDataCust(db, settings, job.SelectNO, print);
                return print;
            }
        }
        break;
    // These callers have no typed customer data to pass on; they are listed so that the switch
    // names them, and they go straight to SpecData.
    case StatementCaller::PeriodManagement:
    case StatementCaller::BatchInvoice:
        break;
    }
    SpecData(db, settings, job.SelectNO, print);
    return print;
}

namespace {

// Owns a window whose report is already prepared and carries the decision between printing and
// showing until the caller asks for delivery.
class MadeTemplateStatement : public MadeStatement {
public:
    MadeTemplateStatement(std::unique_ptr<TSpecification_frm> window, bool print)
        : window_(std::move(window)), print_(print)
    {
    }
    bool printsAtOnce() const override { return print_; }
    // Printing may throw if the printer fails. Showing runs the window modally, so the call
    // returns when the user closes it.
    void deliver() override
    {
        if (print_)
            window_->printPrepared();
        else
            window_->exec();
    }

private:
    std::unique_ptr<TSpecification_frm> window_;
    bool print_;
};

} // namespace

// Builds, fills and prepares in that order. The result is returned with its report ready, and
// nothing has been printed or shown as a window yet.
std::unique_ptr<MadeStatement> makeTemplateStatement(app::Tdbmdl_f &dm, const app::ProgramFolder &folder,
                                                     const TemplateStatementJob &job)
{
    const app::Settings settings(dm.InfoData1);
    auto window = std::make_unique<TSpecification_frm>(dm, folder, app::dialogOwner(job.parent));
    // Must come before either prepare call, because buildPages takes the statement from this
    // member.
    window->print = templateStatementData(dm.FDConnection1, settings, job);
    // Without a main window the statement window keeps its own size and position.
    if (app::Tmain_f *main = app::programMainWindow())
        window->setGeometry(main->geometry());
    const bool print = job.method == app::PrintMethod::PrintAtOnce;
    try {
        if (print)
            window->prepareDirectPrint();
        else
            window->prepareReport();
    } catch (const report::TemplateError &e) {
        // The message is shown while the window still exists to own it, then the error goes on so
        // the caller gets no object to deliver. The window is destroyed as the exception leaves.
        // Other exception types pass through without a message from here.
        warn(window.get(), e.message());
        throw;
    }
    return std::make_unique<MadeTemplateStatement>(std::move(window), print);
}

// Entry point for callers that have no data module or program folder at hand; both are taken from
// the main window, so calling it before that exists throws.
std::unique_ptr<MadeStatement> programTemplateStatement(const TemplateStatementJob &job)
{
    app::Tmain_f *main = app::programMainWindow();
    if (!main)
        throw std::runtime_error("the statement window has no main window");
    return makeTemplateStatement(main->dataModule(), main->programFolder(), job);
}

} // namespace kovantu::statements
