/*
 * Builds the settings dialog and carries values between its controls and the columns of the
 * settings row. Controls are tied to columns through bindings_, where an entry holds the column
 * name, a function that shows a stored word and one that reads the current word back. The first
 * show runs the bindings and keeps the result in loaded_; saving reads the controls again and
 * writes just the differences. Stamp pictures bypass the bindings and go to the database as soon
 * as they are picked or cleared. A second, smaller dialog shows a drawn sign-up guide in a scroll
 * area.
 */
#include "app/settingswindow.h"

#include "app/amountbox.h"
#include "app/dbmdl.h"
#include "app/libmain.h"
#include "app/main.h"
#include "app/programfolder.h"
#include "platform/errors.h"
#include "platform/ini/inifile.h"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImageReader>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabBar>
#include <QTabWidget>
#include <QUrl>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>
#include <stdexcept>

namespace kovantu::app {
namespace w = settingwords;
namespace {

// The right that CheckPermission is asked about before a write: in the save, and in picking or
// clearing a stamp. Filling and showing the controls asks for no right here, so a user without it
// can look through the tabs and is refused on trying to store something.
const QString kRightColumn = QStringLiteral("da_setting_e");
// Shown under margin boxes that hold whole numbers. The text promises that one step moves the
// print by one millimetre, the unit in which Settings::wholeNumber hands offsets to the readers,
// so a change of unit would have to change both.
const QString kNoteMillimetre = QStringLiteral("1 변경 => 실제 인쇄는 1㎜");

// The notes are written with \r\n line breaks; a label breaks on \n alone.
QString onScreen(QString text)
{
    // The parameter is a copy, so removing in place leaves the caller's text as it was. "a\r\nb"
    // becomes "a\nb", which the label shows as two lines.
    return text.remove(QLatin1Char('\r'));
}

// Makes a titled box that already carries a grid, which gridOf relies on. The pages pass no
// parent: the box gets one, and with it an owner, when it is added to a layout that sits on a
// page.
QGroupBox *group(const QString &title, QWidget *parent = nullptr)
{
    auto *g = new QGroupBox(title, parent);
    auto *grid = new QGridLayout(g);
    grid->setContentsMargins(6, 2, 6, 4);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(3);
    return g;
}

QGridLayout *gridOf(QGroupBox *g)
{
    // The cast is unchecked. It holds for boxes made by group(), which installs a QGridLayout; a
    // box with another layout or none would give a wrong or null pointer, so new pages should take
    // their boxes from group().
    return static_cast<QGridLayout *>(g->layout());
}

QLabel *note(const QString &text)
{
    auto *l = new QLabel(onScreen(text));
    l->setStyleSheet(QStringLiteral("color: #404080"));
    // Wrapping works in addition to the line breaks written in the text, so a long line folds at
    // the width of its box instead of forcing the fixed-size window's columns apart.
    l->setWordWrap(true);
    return l;
}

QPushButton *button(const char *name, const QString &text)
{
    auto *b = new QPushButton(text);
    b->setObjectName(QLatin1String(name));
    // Inside a QDialog a push button is auto-default unless told otherwise, and Enter in a text
    // box would then press one of them, closing or saving by accident. With this off, Enter is
    // free for the step to the next box that eventFilter gives it.
    b->setAutoDefault(false);
    return b;
}

// Creates the button without tying it to a column. One button stands for just one word of a
// setting, so the caller hands the whole set to radioGroup, which makes a single binding for all
// of them.
QRadioButton *radio(const char *name, const QString &text)
{
    auto *r = new QRadioButton(text);
    r->setObjectName(QLatin1String(name));
    return r;
}

QVBoxLayout *column(QBoxLayout *row)
{
    auto *c = new QVBoxLayout;
    c->setSpacing(4);
    // Columns start with equal shares of the width. Pages that need other proportions call
    // setStretch on the row afterwards, by the column's index in the order these calls were made.
    row->addLayout(c, 1);
    return c;
}

QHBoxLayout *pageRow(QWidget *page)
{
    // Installs the page's one layout, so it may be called just once per page. The row takes all
    // the height through its stretch of 1, and the returned row is what column() then divides.
    auto *v = new QVBoxLayout(page);
    v->setContentsMargins(6, 6, 6, 6);
    v->setSpacing(4);
    auto *row = new QHBoxLayout;
    row->setSpacing(8);
    v->addLayout(row, 1);
    return row;
}

// Unticks every radio button of a group (auto-exclusive buttons refuse it one by one).
void untickAll(const std::vector<std::pair<QRadioButton *, QString>> &buttons)
{
    for (const auto &[b, word] : buttons) {
        b->setAutoExclusive(false);
        b->setChecked(false);
        // Exclusivity must come back straight after the untick. Left off, a later click on one
        // button would not release another, and the reader in radioGroup, which returns the first
        // ticked button, could report a word the user had meant to leave.
        b->setAutoExclusive(true);
    }
}


// The illustrated sign-up steps, drawn once: a header and one framed panel per step.
QImage hiworksSignUpPicture()
{
    // The guide sets its label to the same 660 by 4049 pixels, so the two sizes must change
    // together or the picture is cropped or padded.
    QImage image(660, 4049, QImage::Format_RGB32);
    // A new QImage holds undefined pixels until it is filled. The strips between the panels are
    // not painted by anything else, so without this they would show noise.
    image.fill(Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QFont heading = QApplication::font();
    heading.setPixelSize(22);
    heading.setBold(true);
    QFont body = QApplication::font();
    body.setPixelSize(15);
    QFont small = QApplication::font();
    small.setPixelSize(13);

    p.setFont(heading);
    p.setPen(QColor(0x1F, 0x4E, 0x79));
    p.drawText(QRect(20, 20, 620, 40), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("Hiworks 회원 가입 및 서비스 신청 안내"));
    p.setFont(body);
    p.setPen(Qt::darkGray);
    p.drawText(QRect(20, 64, 620, 50), Qt::TextWordWrap,
               QStringLiteral("아래 순서대로 가입과 신청을 마친 후 코반투의 [Hiworks 연동 설정]에 "
                              "오피스 도메인, 아이디와 연동키를 입력하세요."));

    struct Step {
        QString title;
        QStringList lines;
        QStringList screen; // the labels of the drawn screen
    };
    const std::vector<Step> steps = {
        {QStringLiteral("1단계. 하이웍스 홈페이지 접속"),
         {QStringLiteral("[하이웍스 홈페이지 열기] 단추를 눌러 하이웍스 홈페이지를 엽니다."),
          QStringLiteral("화면 오른쪽 위의 [회원가입]을 누릅니다.")},
         {QStringLiteral("하이웍스"), QStringLiteral("회원가입"), QStringLiteral("로그인")}},
        {QStringLiteral("2단계. 회원 가입"),
         {QStringLiteral("약관에 동의하고 사업자 정보와 담당자 정보를 입력합니다."),
          QStringLiteral("사업자번호는 코반투 [사업장] 탭의 사업자번호와 같아야 합니다.")},
         {QStringLiteral("사업자번호"), QStringLiteral("상호"), QStringLiteral("담당자 이메일")}},
        {QStringLiteral("3단계. 오피스 신청"),
         {QStringLiteral("오피스 도메인을 정하고 관리자 아이디를 만듭니다."),
          QStringLiteral("이 도메인과 아이디를 연동 설정에 그대로 입력합니다.")},
         {QStringLiteral("오피스 도메인"), QStringLiteral("관리자 아이디"), QStringLiteral("신청")}},
        {QStringLiteral("4단계. 전자세금계산서 서비스 신청"),
         {QStringLiteral("오피스에 로그인한 후 [전자세금계산서] 서비스를 신청합니다."),
          QStringLiteral("가입비와 발행 비용은 서비스 안내를 확인하세요.")},
         {QStringLiteral("전자세금계산서"), QStringLiteral("서비스 신청"), QStringLiteral("결제")}},
        {QStringLiteral("5단계. 공인인증서 등록"),
         {QStringLiteral("전자세금계산서 환경설정에서 사업자용 공인인증서를 등록합니다."),
          QStringLiteral("인증서가 등록되어야 국세청 전송이 됩니다.")},
         {QStringLiteral("인증서 등록"), QStringLiteral("인증서 선택"), QStringLiteral("확인")}},
        {QStringLiteral("6단계. 연동키 발급"),
         {QStringLiteral("전자세금계산서 환경설정의 [연동 관리]에서 연동키를 발급받습니다."),
          QStringLiteral("발급된 연동키를 복사해 둡니다.")},
         {QStringLiteral("연동 관리"), QStringLiteral("연동키 발급"), QStringLiteral("복사")}},
        {QStringLiteral("7단계. 코반투에 연동 설정"),
         {QStringLiteral("코반투 환경설정의 [전자세금계산서] 탭에서 [Hiworks 연동 설정]을 누릅니다."),
          QStringLiteral("도메인, 아이디, 연동키를 입력하고 저장한 후 프로그램을 다시 시작합니다.")},
         {QStringLiteral("도메인"), QStringLiteral("아이디"), QStringLiteral("연동키")}},
    };
    const int top = 130;
    // The panels share what is left below the header and above a 20 pixel foot. With seven steps
    // that is (4049 - 130 - 20) / 7 = 557 pixels a step, of which 24 are the gap, so a panel is
    // 533 high. The last one starts at 130 + 6 * 557 = 3472 and ends by 4005. Adding a step
    // shrinks them all, and the text and sketch inside must still fit.
    const int height = (4049 - top - 20) / int(steps.size());
    for (int i = 0; i < int(steps.size()); ++i) {
        const Step &s = steps[i];
        const QRect panel(20, top + i * height, 620, height - 24);
        p.setPen(QColor(0xB0, 0xC4, 0xDE));
        p.setBrush(QColor(0xF5, 0xF8, 0xFC));
        p.drawRoundedRect(panel, 8, 8);
        p.setFont(heading);
        p.setPen(QColor(0x1F, 0x4E, 0x79));
        p.drawText(panel.adjusted(20, 16, -20, 0), Qt::AlignLeft | Qt::AlignTop, s.title);
        p.setFont(body);
        p.setPen(Qt::black);
        // y runs down the panel as lines are drawn and then places the sketch. In the first panel,
        // whose top is 130, it starts at 194; two lines of 28 bring it to 250, so the sketch
        // begins at 270 and is 662 - 250 - 50 = 362 pixels high. More text lines therefore make
        // the sketch shorter.
        int y = panel.top() + 64;
        for (const QString &line : s.lines) {
            p.drawText(QRect(panel.left() + 20, y, panel.width() - 40, 24), Qt::AlignLeft | Qt::AlignVCenter,
                       line);
            y += 28;
        }
        // A sketch of the page the step shows.
        const QRect screen(panel.left() + 40, y + 20, panel.width() - 80, panel.bottom() - y - 50);
        p.setPen(QColor(0x90, 0x90, 0x90));
        p.setBrush(Qt::white);
        p.drawRect(screen);
        p.setBrush(QColor(0xE8, 0xEE, 0xF6));
        p.drawRect(QRect(screen.left(), screen.top(), screen.width(), 36));
        p.setFont(small);
        // The fields start below the 36 pixel title bar of the sketch and follow every 60 pixels.
        // In the first panel they lie at 340, 400 and 460, and the last ends at 490, well above
        // the sketch's lower edge near 632. The pen and brush are set again in each round because
        // label and frame need different colours.
        int fieldTop = screen.top() + 70;
        for (const QString &label : s.screen) {
            p.setPen(Qt::black);
            p.drawText(QRect(screen.left() + 40, fieldTop, 140, 30), Qt::AlignLeft | Qt::AlignVCenter, label);
            p.setPen(QColor(0xA0, 0xA0, 0xA0));
            p.setBrush(Qt::white);
            p.drawRect(QRect(screen.left() + 190, fieldTop, screen.width() - 240, 30));
            fieldTop += 60;
        }
    }
    return image;
}

} // namespace

// --- Stamp pictures ---------------------------------------------------------------------------

QByteArray stampJpegFromFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // The whole file is read into memory first, because the untouched bytes may be the result. An
    // unreadable file, an undecodable picture and a failed encoding all give empty bytes, which
    // findStamp treats as one case: a warning, with nothing written.
    QByteArray bytes = file.readAll();
    QBuffer in(&bytes);
    QImageReader reader(&in);
    // The format is detected from the contents, since the reader sees a buffer and no file name; a
    // JPEG with a misleading extension is still recognised. It is asked for before read(), while
    // the buffer is at its start.
    const QByteArray format = reader.format();
    QImage image = reader.read();
    if (image.isNull())
        return {};
    // A JPEG passes through byte for byte, which avoids the loss of encoding it a second time. The
    // check comes after the decoding on purpose: a file that merely begins like a JPEG but cannot
    // be decoded has already been turned away.
    if (format == "jpeg" || format == "jpg")
        return bytes;
    if (image.hasAlphaChannel()) {
        // JPEG has no transparency: a seal drawn on a clear ground keeps a white one.
        QImage ground(image.size(), QImage::Format_RGB32);
        ground.fill(Qt::white);
        QPainter p(&ground);
        p.drawImage(0, 0, image);
        // Painting must be finished before the ground is handed on as the image to encode.
        p.end();
        image = ground;
    }
    QByteArray jpeg;
    QBuffer out(&jpeg);
    out.open(QIODevice::WriteOnly);
    // The highest quality keeps the hard edges of a seal from blurring into the white around them.
    // Formats other than JPEG get here, so the stored column holds JPEG whatever the user picked,
    // as the later loads with an explicit "JPEG" expect.
    if (!image.save(&out, "JPEG", 100))
        return {};
    return jpeg;
}

// --- The window -------------------------------------------------------------------------------

TSetting_f::TSetting_f(Tdbmdl_f &dm, const ProgramFolder &folder, QWidget *parent)
    : QDialog(parent), dm_(dm), folder_(folder)
{
    setObjectName(QStringLiteral("Setting_f"));
    setWindowTitle(QStringLiteral("환경설정"));
    // The size is fixed before the centring at the end of the constructor, which relies on width()
    // and height() already being final.
    setFixedSize(742, 390);

    // The file chooser, the folder chooser and the link opener are held as replaceable functions,
    // and these are their defaults. Their callers test for an empty function first, so clearing
    // one turns the matching button into a no-op instead of an exception.
    chooseImageFile = [this](Stamp) {
        return QFileDialog::getOpenFileName(
            this, QString(), QString(),
            QStringLiteral("그림 파일 (*.gif *.jpg *.jpeg *.bmp);;GIF (*.gif);;JPEG (*.jpg);;JPEG (*.jpeg);;"
                           "Bitmap (*.bmp)"));
    };
    // The stored folder may be in Windows form, so it is mapped before it serves as the starting
    // folder. The title is given because a folder dialog says nothing by itself about what the
    // folder is for.
    chooseBackupFolder = [this](const QString &current) {
        return QFileDialog::getExistingDirectory(this, kBackupFolderTitle, folder_.mapWindowsPath(current));
    };
    openUrl = [this](const QUrl &url) { openOrExplain(url, this); };

    // The buttons do not call the handlers themselves: a click triggers the action, and the action
    // runs the handler. Both take their caption from the action, so the text is written once.
    ac_ext = new QAction(QStringLiteral("닫기"), this);
    ac_ext->setObjectName(QStringLiteral("ac_ext"));
    ac_sav = new QAction(QStringLiteral("저장"), this);
    ac_sav->setObjectName(QStringLiteral("ac_sav"));
    ac_help = new QAction(QStringLiteral("Help"), this);
    ac_help->setObjectName(QStringLiteral("ac_help"));
    connect(ac_ext, &QAction::triggered, this, &TSetting_f::ac_extExecute);
    connect(ac_sav, &QAction::triggered, this, &TSetting_f::ac_savExecute);
    connect(ac_help, &QAction::triggered, this, &TSetting_f::ac_helpExecute);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 6);
    outer->setSpacing(4);

    auto *header = new QFrame;
    header->setObjectName(QStringLiteral("pnl_header"));
    header->setAutoFillBackground(true);
    QPalette white = header->palette();
    white.setColor(QPalette::Window, Qt::white);
    header->setPalette(white);
    header->setFixedHeight(38);
    auto *headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(12, 4, 8, 4);
    auto *title = new QLabel(QStringLiteral("환경설정"));
    title->setObjectName(QStringLiteral("lab_title"));
    QFont titleFont = title->font();
    titleFont.setPixelSize(17);
    titleFont.setBold(true);
    title->setFont(titleFont);
    headerRow->addWidget(title);
    headerRow->addStretch(1);
    btn_ext = button("btn_ext", ac_ext->text());
    connect(btn_ext, &QPushButton::clicked, ac_ext, &QAction::trigger);
    headerRow->addWidget(btn_ext);
    outer->addWidget(header);

    auto *body = new QHBoxLayout;
    body->setContentsMargins(6, 0, 6, 0);
    body->setSpacing(6);
    outer->addLayout(body, 1);

    pcl_main = new QTabWidget;
    pcl_main->setObjectName(QStringLiteral("pcl_main"));
    body->addWidget(pcl_main, 1);
    auto *side = new QVBoxLayout;
    btn_sav = button("btn_sav", ac_sav->text());
    btn_help = button("btn_help", ac_help->text());
    for (QPushButton *b : {btn_sav, btn_help}) {
        b->setFixedSize(72, 30);
        side->addWidget(b);
    }
    connect(btn_sav, &QPushButton::clicked, ac_sav, &QAction::trigger);
    connect(btn_help, &QPushButton::clicked, ac_help, &QAction::trigger);
    side->addStretch(1);
    body->addLayout(side);

    // Takes the member pointer by reference and fills it, so that the build functions below find
    // their page. The order of the calls is the order of the tabs; the pages are looked up by
    // pointer and not by index, so reordering them breaks nothing else.
    auto page = [this](QWidget *&tab, const char *name, const QString &caption) {
        tab = new QWidget;
        tab->setObjectName(QLatin1String(name));
        pcl_main->addTab(tab, caption);
    };
    page(ts_my, "ts_my", QStringLiteral("사업장"));
    page(ts_co1, "ts_co1", QStringLiteral("종합1"));
    page(ts_co2, "ts_co2", QStringLiteral("종합2"));
    page(ts_in, "ts_in", QStringLiteral("거래명세서"));
    page(ts_edi, "ts_edi", QStringLiteral("전자세금계산서"));
    page(ts_ta, "ts_ta", QStringLiteral("세금계산서"));
    page(ts_es, "ts_es", QStringLiteral("견적서"));
    page(ts_bi, "ts_bi", QStringLiteral("발주서"));
    page(ts_st, "ts_st", QStringLiteral("도장"));

    // The pages must exist by now, since each of these functions lays out one of them. Together
    // they also fill bindings_ and enterMovesOn_, which the filter loop below and FormShow walk
    // through, so a new page has to be built in this group to take part in loading and saving.
    buildBusinessTab();
    buildGeneralTab1();
    buildGeneralTab2();
    buildStatementTab();
    buildETaxTab();
    buildInvoiceTab();
    buildQuoteTab(QuoteKind::Estimate);
    buildQuoteTab(QuoteKind::PurchaseOrder);
    buildStampTab();

    // Done once after all pages are built, when the list is final. Boxes taken off it again while
    // a page was being built, the second message lines, get no filter and so keep the usual
    // handling of Enter.
    for (QLineEdit *e : enterMovesOn_)
        e->installEventFilter(this);

    // Buttons whose window is not part of this installation stay disabled.
    btn_post->setEnabled(bool(openAddressSearch));
    // An std::function converts to false while nothing is assigned. The state is read once here,
    // so a dialog registered after this window was built does not enable its button.
    btn_hiworks_setting->setEnabled(bool(elecTaxSettingsDialogs().hiworks));
    btn_smileedi_setting->setEnabled(bool(elecTaxSettingsDialogs().smileEdi));

    if (parent) {
        // Centres over the parent's top-level window including its frame. Half of 742 by 390 is
        // 371 by 195, so a parent centred at (960, 540) puts the top left corner at (589, 345).
        // Without a parent the placement is left to the platform.
        const QRect over = parent->window()->frameGeometry();
        move(over.center() - QPoint(width() / 2, height() / 2));
    }
}

// --- Controls and their columns ---------------------------------------------------------------

QLineEdit *TSetting_f::textBox(const char *name, const QString &column, int width)
{
    auto *e = new QLineEdit;
    e->setObjectName(QLatin1String(name));
    // This limit counts characters, while the cut to the column's width in updateSettings counts
    // CP949 bytes, where a Hangul syllable takes two.
    e->setMaxLength(width);
    bindings_.push_back({column, [e](const QString &stored) { e->setText(stored); },
                         [e]() -> std::optional<QString> { return e->text(); }});
    // The position in this list matters to callers that drop a box again: they pop the last entry
    // right after the call that added it.
    enterMovesOn_.push_back(e);
    return e;
}

// Binds a whole number. It is shown and read back as a number, so an empty box is not possible
// here; settings where empty has a meaning of its own, such as the stamp sizes, use textBox
// instead.
AmountBox *TSetting_f::numberBox(const char *name, const QString &column, int minimum, int maximum)
{
    auto *s = new AmountBox;
    s->setObjectName(QLatin1String(name));
    s->setRange(minimum, maximum);
    s->setGroupSeparatorShown(false);
    s->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    s->setMinimumWidth(60);
    bindings_.push_back({column,
                         [s](const QString &stored) {
                             // Text that is not a whole number, such as an empty column or "3.5",
                             // shows as 0. That alone changes nothing in the table: loaded_ is
                             // read from the box after this, so it holds "0" too, and the column
                             // is written just when the user sets another number.
                             bool ok = false;
                             const int n = stored.trimmed().toInt(&ok);
                             s->setValue(ok ? n : 0);
                         },
                         [s]() -> std::optional<QString> { return QString::number(qRound64(s->value())); }});
    return s;
}

// items is what the user sees and words is what is stored, matched by position, so both lists need
// the same order and length. They differ wherever the screen text is friendlier than the word: the
// item "2 자리" stores "2". fallback is the index to show when the stored text is in neither place
// of the list.
QComboBox *TSetting_f::choice(const char *name, const QString &column, const QStringList &items,
                              const QStringList &words, int fallback)
{
    auto *c = new QComboBox;
    c->setObjectName(QLatin1String(name));
    c->addItems(items);
    // Adding items to an empty combo box selects the first one. Going back to no selection matters
    // for boxes whose currentIndexChanged drives something else: if the box already stood at 0,
    // loading a stored first word would raise no signal and the dependent state would not be set.
    c->setCurrentIndex(-1);
    bindings_.push_back({column,
                         [c, words, fallback](const QString &stored) {
                             const qsizetype i = words.indexOf(stored);
                             // The comparison is exact. With a fallback of 0, an empty column
                             // shows the first item, yet it is not written back unless the user
                             // picks a different one, because loaded_ is taken from the box after
                             // this.
                             c->setCurrentIndex(i >= 0 ? int(i) : fallback);
                         },
                         [c, words]() -> std::optional<QString> {
                             const int i = c->currentIndex();
                             // No selection gives nullopt, which the save reads as "leave the
                             // column alone", in contrast to an empty text, which would be stored.
                             // The upper bound guards against an item list longer than the word
                             // list.
                             if (i < 0 || i >= words.size())
                                 return std::nullopt;
                             return words.at(i);
                         }});
    return c;
}

QComboBox *TSetting_f::printerList(const char *name, const QString &column)
{
    // Shows any stored name as text, also one of a printer that is no longer installed;
    // the user picks from the list.
    auto *c = new QComboBox;
    c->setObjectName(QLatin1String(name));
    c->setEditable(true);
    // The box is editable so that it can show text outside its list, and its line is read-only so
    // that the user cannot type a name. The binding accordingly reads the text and not the index.
    // The list itself is filled in FormShow.
    c->lineEdit()->setReadOnly(true);
    c->setInsertPolicy(QComboBox::NoInsert);
    c->setMinimumWidth(200);
    bindings_.push_back({column, [c](const QString &stored) { c->setEditText(stored); },
                         [c]() -> std::optional<QString> { return c->currentText(); }});
    return c;
}

// Binds a box to a column with two words. Anything other than the yes word shows as unticked and
// reads back as the no word, so a third text in the table stays as it is until the user ticks the
// box, and unticking it again within the same save cycle restores the loaded state.
QCheckBox *TSetting_f::checkBox(const char *name, const QString &caption, const QString &column,
                                const QString &yes, const QString &no)
{
    auto *b = new QCheckBox(caption);
    b->setObjectName(QLatin1String(name));
    bindings_.push_back({column, [b, yes](const QString &stored) { b->setChecked(stored == yes); },
                         [b, yes, no]() -> std::optional<QString> { return b->isChecked() ? yes : no; }});
    return b;
}

void TSetting_f::radioGroup(const QString &column, const std::vector<std::pair<QRadioButton *, QString>> &buttons,
                            QRadioButton *fallback)
{
    bindings_.push_back({column,
                         [buttons, fallback](const QString &stored) {
                             // Everything is unticked first because the stored word may match no
                             // button. Without a fallback the group then shows no choice, where it
                             // would otherwise keep the tick of an earlier value.
                             untickAll(buttons);
                             QRadioButton *tick = fallback;
                             for (const auto &[b, word] : buttons)
                                 if (word == stored)
                                     tick = b;
                             if (tick)
                                 tick->setChecked(true);
                         },
                         [buttons]() -> std::optional<QString> {
                             for (const auto &[b, word] : buttons)
                                 if (b->isChecked())
                                     return word;
                             // No ticked button means the column is left out of the save, so a
                             // word this window does not know survives until the user makes a
                             // choice.
                             return std::nullopt;
                         }});
}

// --- Tabs -------------------------------------------------------------------------------------

void TSetting_f::buildBusinessTab()
{
    // The boxes on this page are plain text bindings, so what is typed is stored as typed, with no
    // check of the number formats. The third argument of textBox is the longest text the box
    // accepts.
    QHBoxLayout *row = pageRow(ts_my);

    QGroupBox *info = group(QStringLiteral("1. 사업장정보"));
    QGridLayout *g = gridOf(info);
    edt_saup = textBox("edt_saup", QStringLiteral("my_saup"), 15);
    edt_subcode = textBox("edt_subcode", QStringLiteral("my_subcode"), 4);
    edt_name = textBox("edt_name", QStringLiteral("my_name"), 40);
    edt_daepyo = textBox("edt_daepyo", QStringLiteral("my_daepyo"), 30);
    edt_post = textBox("edt_post", QStringLiteral("my_post"), 7);
    btn_post = button("btn_post", QStringLiteral("우편번호 찾기"));
    edt_add1 = textBox("edt_add1", QStringLiteral("my_add1"), 70);
    edt_add2 = textBox("edt_add2", QStringLiteral("my_add2"), 70);
    edt_uptae = textBox("edt_uptae", QStringLiteral("my_uptae"), 40);
    edt_jongmok = textBox("edt_jongmok", QStringLiteral("my_jongmok"), 40);
    connect(btn_post, &QPushButton::clicked, this, &TSetting_f::btn_postClick);

    g->addWidget(note(QStringLiteral("거래명세서, 세금계산서, 전자세금계산서, 견적서 발행\r\n에 사용되므로 모든 항목을 "
                                     "빠짐없이 사업자 등록증과 \r\n동일하게 작성하십시오.")),
                 0, 0, 1, 4);
    g->addWidget(new QLabel(QStringLiteral("사업자번호")), 1, 0);
    g->addWidget(edt_saup, 1, 1);
    g->addWidget(new QLabel(QStringLiteral("종사업장번호")), 1, 2);
    g->addWidget(edt_subcode, 1, 3);
    g->addWidget(new QLabel(QStringLiteral("상호")), 2, 0);
    g->addWidget(edt_name, 2, 1, 1, 3);
    g->addWidget(new QLabel(QStringLiteral("대표자")), 3, 0);
    g->addWidget(edt_daepyo, 3, 1);
    g->addWidget(new QLabel(QStringLiteral("사업장주소")), 4, 0);
    g->addWidget(edt_post, 4, 1);
    g->addWidget(btn_post, 4, 2, 1, 2, Qt::AlignLeft);
    g->addWidget(edt_add1, 5, 1, 1, 3);
    g->addWidget(edt_add2, 6, 1, 1, 3);
    g->addWidget(new QLabel(QStringLiteral("업태")), 7, 0);
    g->addWidget(edt_uptae, 7, 1, 1, 3);
    g->addWidget(new QLabel(QStringLiteral("종목")), 8, 0);
    g->addWidget(edt_jongmok, 8, 1, 1, 3);
    g->setColumnStretch(1, 1);
    g->setColumnStretch(3, 1);
    g->setRowStretch(9, 1);
    row->addWidget(info, 3);

    QGroupBox *contact = group(QStringLiteral("2. 연락처"));
    QGridLayout *c = gridOf(contact);
    edt_tel = textBox("edt_tel", QStringLiteral("my_tel"), 30);
    edt_fax = textBox("edt_fax", QStringLiteral("my_fax"), 30);
    edt_damdang = textBox("edt_damdang", QStringLiteral("my_damdang"), 30);
    edt_email = textBox("edt_email", QStringLiteral("my_email"), 70);
    c->addWidget(new QLabel(QStringLiteral("전화번호")), 0, 0);
    c->addWidget(edt_tel, 0, 1);
    c->addWidget(new QLabel(QStringLiteral("FAX")), 1, 0);
    c->addWidget(edt_fax, 1, 1);
    c->addWidget(new QLabel(QStringLiteral("공급자담당자")), 2, 0);
    c->addWidget(edt_damdang, 2, 1);
    c->addWidget(new QLabel(QStringLiteral("E-mail")), 3, 0);
    c->addWidget(edt_email, 3, 1);
    c->addWidget(note(QStringLiteral("전자세금계산서, 견적서 발행에 사용되므로 \r\n가급적 모든 항목을 빠짐없이 "
                                     "작성하시고, \r\n아래 [전자세금계산서 환경설정]을 클릭하여\r\n전자세금계산서 "
                                     "부분도 설정하십시오.")),
                 4, 0, 1, 2);
    // A shortcut within the window: it switches to the e-tax page and stores nothing, so text
    // typed here is still waiting for the save button.
    btn_edi = button("btn_edi", QStringLiteral("전자세금계산서 환경설정"));
    connect(btn_edi, &QPushButton::clicked, this, &TSetting_f::btn_ediClick);
    c->addWidget(btn_edi, 5, 0, 1, 2);
    c->setRowStretch(6, 1);
    row->addWidget(contact, 2);
}

// Builds the first general page in three columns. Most of its boxes are made by choice(), where
// the screen texts and stored words stand side by side; the backup folder is bound by hand because
// what it shows is not always what is stored.
void TSetting_f::buildGeneralTab1()
{
    QHBoxLayout *row = pageRow(ts_co1);
    const QStringList decimals = {QStringLiteral("소숫점 없음"), QStringLiteral("1 자리"), QStringLiteral("2 자리"),
                                  QStringLiteral("3 자리")};
    const QStringList digits = {QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")};
    const QStringList prices = {w::RegisteredPrice, w::PreviousPrice, w::SpecialPrice, w::SearchedPrice};
    const QStringList languages = {w::Korean, w::English};

    // Lays out two captioned controls in rows 0 and 1 of a fresh box. It fits boxes that hold
    // nothing else; the VAT box has three rows and a note and is therefore laid out separately.
    auto pair = [](QGroupBox *g, const QString &first, QWidget *a, const QString &second, QWidget *b) {
        gridOf(g)->addWidget(new QLabel(first), 0, 0);
        gridOf(g)->addWidget(a, 0, 1);
        gridOf(g)->addWidget(new QLabel(second), 1, 0);
        gridOf(g)->addWidget(b, 1, 1);
        gridOf(g)->setColumnStretch(1, 1);
    };

    QVBoxLayout *left = column(row);
    QGroupBox *g1 = group(QStringLiteral("1. 소숫점 자리수"));
    cmb_sosu_su = choice("cmb_sosu_su", QStringLiteral("ki_sosu_su"), decimals, digits);
    cmb_sosu_dan = choice("cmb_sosu_dan", QStringLiteral("ki_sosu_dan"), decimals, digits);
    pair(g1, QStringLiteral("수량"), cmb_sosu_su, QStringLiteral("단가"), cmb_sosu_dan);
    QGroupBox *g2 = group(QStringLiteral("2. 단가 적용"));
    // The fallback 0 shows the registered price for any word outside the list, which agrees with
    // PriceSource, where such a word also counts as the registered price.
    cmb_maechuldan = choice("cmb_maechuldan", QStringLiteral("ki_maechul_dan"), prices, prices, 0);
    cmb_maeipdan = choice("cmb_maeipdan", QStringLiteral("ki_maeip_dan"), prices, prices, 0);
    pair(g2, QStringLiteral("매출단가"), cmb_maechuldan, QStringLiteral("매입단가"), cmb_maeipdan);
    QGroupBox *g3 = group(QStringLiteral("3. 검색 언어"));
    cmb_cu_language = choice("cmb_cu_language", QStringLiteral("ki_cu_language"), languages, languages);
    cmb_pr_language = choice("cmb_pr_language", QStringLiteral("ki_pr_language"), languages, languages);
    pair(g3, QStringLiteral("거래처"), cmb_cu_language, QStringLiteral("품목"), cmb_pr_language);
    for (QGroupBox *g : {g1, g2, g3})
        left->addWidget(g);
    left->addStretch(1);

    QVBoxLayout *middle = column(row);
    QGroupBox *g4 = group(QStringLiteral("4. 품목 바코드"));
    cmb_prbarcode = choice("cmb_prbarcode", QStringLiteral("ki_prbarcode"), {w::Use, w::DontUse}, {w::Use, w::DontUse});
    gridOf(g4)->addWidget(cmb_prbarcode, 0, 0);
    gridOf(g4)->addWidget(note(QStringLiteral("- 사용함으로 변경하면 [6. 검색]의\n[품목] 항목은 무시됩니다.")), 1, 0);
    QGroupBox *g5 = group(QStringLiteral("5. 부가세"));
    cmb_vat = choice("cmb_vat", QStringLiteral("ki_vat_order"), {QStringLiteral("품목 기준"), QStringLiteral("거래처 기준")},
                     {w::TaxTypeFromProduct, w::TaxTypeFromCustomer}, 0);
    cmb_totalhandle = choice("cmb_totalhandle", QStringLiteral("ki_total_handle"), {w::RoundHalfUp, w::RoundUp, w::RoundDown},
                             {w::RoundHalfUp, w::RoundUp, w::RoundDown});
    // Offers just two of the three rounding words. "올림" is not in this list, so a stored "올림"
    // finds no match here, in line with Rounding, where it counts as Other for VAT.
    cmb_vathandle = choice("cmb_vathandle", QStringLiteral("ki_vat_handle"), {w::RoundHalfUp, w::RoundDown},
                           {w::RoundHalfUp, w::RoundDown});
    QGridLayout *v = gridOf(g5);
    v->addWidget(new QLabel(QStringLiteral("과세 적용 기준")), 0, 0);
    v->addWidget(cmb_vat, 0, 1);
    v->addWidget(new QLabel(QStringLiteral("계산액(수량 * 단가)의\n소수 처리 방법")), 1, 0);
    v->addWidget(cmb_totalhandle, 1, 1);
    v->addWidget(new QLabel(QStringLiteral("부가세 소수 처리 방법")), 2, 0);
    v->addWidget(cmb_vathandle, 2, 1);
    // The note's line pieces run on; the label breaks them where the group ends.
    v->addWidget(note(QStringLiteral("- 거래 입력시 과세 여부를 적용할 거래처 또는 품목을 선택하세요.\n"
                                     "- 위에서 선택한 항목을 기준으로 세액이 계산되며, 선택되지 않은 항목은 무시됩니다.")),
                 3, 0, 1, 2);
    v->setColumnStretch(1, 1);
    middle->addWidget(g4);
    middle->addWidget(g5);
    middle->addStretch(1);

    QVBoxLayout *right = column(row);
    QGroupBox *g6 = group(QStringLiteral("6. 검색"));
    cmb_cu_where = choice("cmb_cu_where", QStringLiteral("ki_cu_where"), {QStringLiteral("코드 "), QStringLiteral("거래처명")},
                          {w::SearchByCode, w::SearchByCustomerName});
    cmb_pr_where = choice("cmb_pr_where", QStringLiteral("ki_pr_where"), {QStringLiteral("코드 "), QStringLiteral("제품명")},
                          {w::SearchByCode, w::SearchByProductName});
    pair(g6, QStringLiteral("거래처"), cmb_cu_where, QStringLiteral("품목"), cmb_pr_where);
    QGroupBox *g7 = group(QStringLiteral("7. 매출 입력시 적정 잔액/재고 알림"));
    cmb_customer_alarm = choice("cmb_customer_alarm", QStringLiteral("ki_customer_alarm"), {w::NoAlarm, w::BalanceAlarm},
                                {w::NoAlarm, w::BalanceAlarm}, 0);
    // Shown as a shortage, stored with the word the readers compare.
    cmb_product_alarm = choice("cmb_product_alarm", QStringLiteral("ki_product_alarm"),
                               {w::NoAlarm, QStringLiteral("적정재고 부족시")}, {w::NoAlarm, w::StockAlarm}, 0);
    pair(g7, QStringLiteral("잔액"), cmb_customer_alarm, QStringLiteral("재고"), cmb_product_alarm);
    QGroupBox *g8 = group(QStringLiteral("8. 백업 위치"));
    edt_backup = new QLineEdit;
    edt_backup->setObjectName(QStringLiteral("edt_backup"));
    edt_backup->setMaxLength(70);
    // This box does not come from textBox, so its place in the Enter order and its binding are
    // added by hand. Forgetting either would leave it out of the Enter steps or out of loading and
    // saving.
    enterMovesOn_.push_back(edt_backup);
    bindings_.push_back({QStringLiteral("ki_backup"),
                         [this](const QString &stored) {
                             // The program folder's backup/ for the fixed Windows folder, stored or
                             // by default; any other folder as the user chose it.
                             const QString folder = stored.isEmpty() ? w::DefaultBackupFolder : stored;
                             const QString mapped = folder_.mapWindowsPath(folder);
                             // Tells whether mapping did more than turn the slashes and trim. For
                             // "D:\data" the right side is "D:/data"; if the mapped path is the
                             // same, the text is shown as the user wrote it, otherwise the mapped
                             // folder is shown in the system's own form. The copy is needed
                             // because replace() works in place. A mapped or default folder is not
                             // written back merely by being shown, since loaded_ takes the shown
                             // text.
                             edt_backup->setText(mapped == QString(folder).replace(u'\\', u'/').trimmed()
                                                     ? folder
                                                     : QDir::toNativeSeparators(mapped));
                         },
                         [this]() -> std::optional<QString> { return edt_backup->text(); }});
    btn_backup = button("btn_backup", QStringLiteral("..."));
    btn_backup->setFixedWidth(28);
    connect(btn_backup, &QPushButton::clicked, this, &TSetting_f::btn_backupClick);
    gridOf(g8)->addWidget(edt_backup, 0, 0);
    gridOf(g8)->addWidget(btn_backup, 0, 1);
    gridOf(g8)->addWidget(note(QStringLiteral("- 백업 위치를 지정하기 전 백업할 폴더를 만드세요.")), 1, 0, 1, 2);
    for (QGroupBox *g : {g6, g7, g8})
        right->addWidget(g);
    right->addStretch(1);
    // Replaces the equal shares given by column(): of 13 parts the middle column gets 6, because
    // it carries the long VAT note.
    row->setStretch(0, 3);
    row->setStretch(1, 6);
    row->setStretch(2, 4);

    // With barcode entry in use, the product's search start has no effect, so its box is greyed
    // out. A disabled box is still read by the save and keeps its word. The signal also fires
    // while the stored values are being shown, which sets the right state at opening; with no
    // selection the text is empty and neither branch runs.
    connect(cmb_prbarcode, &QComboBox::currentIndexChanged, this, [this] {
        if (cmb_prbarcode->currentText() == w::Use)
            cmb_pr_where->setEnabled(false);
        else if (cmb_prbarcode->currentText() == w::DontUse)
            cmb_pr_where->setEnabled(true);
    });
}

void TSetting_f::buildGeneralTab2()
{
    QHBoxLayout *row = pageRow(ts_co2);
    QVBoxLayout *left = column(row);
    QGroupBox *g9 = group(QStringLiteral("9. 정렬"));
    cmb_orderby = choice("cmb_orderby", QStringLiteral("ki_orderby"),
                         {QStringLiteral("코드 순서"), QStringLiteral("이름 순서 (권장하지 않음)")},
                         {w::OrderByCode, w::OrderByName});
    gridOf(g9)->addWidget(cmb_orderby, 0, 0);
    QGroupBox *g10 = group(QStringLiteral("10. 출고가 등급 명칭 "));
    // Addresses of the member pointers, so that one loop can both create the boxes and assign the
    // members.
    QLineEdit **levels[] = {&edt_a, &edt_b, &edt_c, &edt_d, &edt_e, &edt_f};
    // i drives the letter, the object name, the column and the place. For i = 4 that is the letter
    // E, the name "edt_e", the column "ki_price_e", row 4 % 3 = 1 and grid columns 2 and 3. The
    // columns match those that Settings::priceLevelName reads for "A" to "F".
    for (int i = 0; i < 6; ++i) {
        const QChar letter = QLatin1Char(char('A' + i));
        const QByteArray name = "edt_" + QByteArray(1, char('a' + i));
        *levels[i] = textBox(name.constData(), QStringLiteral("ki_price_") + letter.toLower(), 20);
        gridOf(g10)->addWidget(new QLabel(QStringLiteral("출고가_") + letter), i % 3, (i / 3) * 2);
        gridOf(g10)->addWidget(*levels[i], i % 3, (i / 3) * 2 + 1);
    }
    left->addWidget(g9);
    left->addWidget(g10);
    left->addStretch(1);

    QVBoxLayout *right = column(row);
    QGroupBox *g11 = group(QStringLiteral("11. 거래처별 거래장 거래 표시량"));
    const QStringList periods = {w::PeriodAll,       w::PeriodThisYear,   w::PeriodLast6Months, w::PeriodLast1Year,
                                 w::PeriodLast2Years, w::PeriodLast3Years, w::PeriodLast4Years,  w::PeriodLast5Years,
                                 w::PeriodThisQuarter, w::PeriodThisMonth};
    cmb_viewdate = choice("cmb_viewdate", QStringLiteral("ki_viewdate"), periods, periods);
    gridOf(g11)->addWidget(cmb_viewdate, 0, 0);
    gridOf(g11)->addWidget(note(QStringLiteral("- 거래처별 거래장에서 거래처를 선택했을때\n기본으로 불러오는 거래량입니다.\n"
                                               "- 너무 긴 기간은 데이터 불러오기에 오랜시\n간이 걸리므로 적당한 기간을 "
                                               "선택하세요.")),
                           1, 0);
    QGroupBox *g12 = group(QStringLiteral("12. 프린터"));
    // The list is empty until FormShow asks the system for its printers, so printers are looked up
    // when the window is first shown and not while it is being built.
    cmb_printer = printerList("cmb_printer", QStringLiteral("ki_printer"));
    gridOf(g12)->addWidget(cmb_printer, 0, 0);
    QGroupBox *g13 = group(QStringLiteral("13. 출력물 여백"));
    spedt_top3 = numberBox("spedt_top3", QStringLiteral("ki_top"), -999, 999);
    spedt_left3 = numberBox("spedt_left3", QStringLiteral("ki_left"), -999, 999);
    gridOf(g13)->addWidget(new QLabel(QStringLiteral("상단")), 0, 0);
    gridOf(g13)->addWidget(spedt_top3, 0, 1);
    gridOf(g13)->addWidget(new QLabel(QStringLiteral("좌측")), 0, 2);
    gridOf(g13)->addWidget(spedt_left3, 0, 3);
    gridOf(g13)->setColumnStretch(4, 1);
    for (QGroupBox *g : {g11, g12, g13})
        right->addWidget(g);
    right->addStretch(1);
}

void TSetting_f::buildStatementTab()
{
    auto *v = new QVBoxLayout(ts_in);
    v->setContentsMargins(6, 6, 6, 6);
    v->setSpacing(4);
    QGroupBox *g1 = group(QStringLiteral("1. 거래명세서 서식"));
    // The stored word is the index as text and so one less than the number on screen: "5) 신형 14줄"
    // is stored as "4". selectStatementPage depends on this order, with old layouts at 0 to 3 and
    // new ones at 4 to 7, and so does StatementLayout.
    cmb_newpaper = choice(
        "cmb_newpaper", QStringLiteral("ga_newpaper"),
        {QStringLiteral("1) 구형 15줄 순백지(A4) - 퇴출 예정. [5)신형 14줄 순백지(A4)]로 변경하세요."),
         QStringLiteral("2) 구형 15줄 전용양식지 - 퇴출 예정. 양식지 소진후 신형 14줄 양식지를 사용해 보세요."),
         QStringLiteral("3) 퇴출 예정."), QStringLiteral("4) 구형 45줄 순백지(A4)  - 퇴출 예정."),
         QStringLiteral("5) 신형 14줄 순백지(A4)."), QStringLiteral("6) 신형 14줄 전용양식지."),
         QStringLiteral("7) 신형 40줄 순백지(A4)."), QStringLiteral("8) 신형 40줄 전용양식지.")},
        {QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4"),
         QStringLiteral("5"), QStringLiteral("6"), QStringLiteral("7")});
    cmb_newpaper->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    gridOf(g1)->addWidget(cmb_newpaper, 0, 0, Qt::AlignLeft);
    v->addWidget(g1);

    pcl_spec = new QTabWidget;
    pcl_spec->setObjectName(QStringLiteral("pcl_spec"));
    // The inner tab bar is hidden because the chosen layout decides which page is shown. Both
    // pages stay bound whichever is visible, so the settings of the hidden one are loaded and
    // compared on saving as well.
    pcl_spec->tabBar()->hide();
    pcl_spec->setDocumentMode(true);
    tabsheetnew = new QWidget;
    tabsheetnew->setObjectName(QStringLiteral("tabsheetnew"));
    tabsheetold = new QWidget;
    tabsheetold->setObjectName(QStringLiteral("tabsheetold"));
    pcl_spec->addTab(tabsheetnew, QStringLiteral("신형"));
    pcl_spec->addTab(tabsheetold, QStringLiteral("구형"));
    v->addWidget(pcl_spec, 1);
    // Connected while the box still has no selection, so showing the stored layout later switches
    // to the matching page. If the stored word is unknown the page stays at the first tab, the new
    // layouts.
    connect(cmb_newpaper, &QComboBox::currentIndexChanged, this, &TSetting_f::selectStatementPage);

    const QStringList methods = {w::Preview, w::PrintAtOnce};

    // 신형
    {
        auto *row = new QHBoxLayout(tabsheetnew);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(8);
        QVBoxLayout *left = column(row);
        QGroupBox *g2 = group(QStringLiteral("2. 프린터"));
        cmb_ganewprinter = printerList("cmb_ganewprinter", QStringLiteral("ga_newprinter"));
        gridOf(g2)->addWidget(cmb_ganewprinter, 0, 0);
        QGroupBox *g3 = group(QStringLiteral("3. 인쇄 항목"));
        cb_newcode = checkBox("cb_newcode", QStringLiteral("품목코드"), QStringLiteral("ga_newcode"));
        cb_newprice = checkBox("cb_newprice", QStringLiteral("단가"), QStringLiteral("ga_newprice"));
        cb_newsupply = checkBox("cb_newsupply", QStringLiteral("공급가액/세액"), QStringLiteral("ga_newsupply"));
        cb_newdeposit = checkBox("cb_newdeposit", QStringLiteral("입금액"), QStringLiteral("ga_newdeposit"));
        cb_newbremain = checkBox("cb_newbremain", QStringLiteral("전잔액"), QStringLiteral("ga_newbremain"));
        cb_newcremain = checkBox("cb_newcremain", QStringLiteral("현잔액"), QStringLiteral("ga_newcremain"));
        cb_newdate = checkBox("cb_newdate", QStringLiteral("선택발행 거래일자"), QStringLiteral("ga_newdate"));
        cb_newtopdate = checkBox("cb_newtopdate", QStringLiteral("상단 거래일자"), QStringLiteral("ga_newtopdate"));
        cb_newtopperson = checkBox("cb_newtopperson", QStringLiteral("상단 담당사원"), QStringLiteral("ga_newtopperson"));
        cb_newprnmemo = checkBox("cb_newprnmemo", QStringLiteral("하단 거래메모"), QStringLiteral("ga_newprnmemo"));
        cb_newbottomdatetime =
            checkBox("cb_newbottomdatetime", QStringLiteral("하단 출력일시"), QStringLiteral("ga_newbottomdatetime"));
        // Unlike its neighbours this tick chooses between two amounts: ticked stores "합계액",
        // unticked "공급가액". The old layouts have the same choice in ga_sum.
        cb_newamt = checkBox("cb_newamt", QStringLiteral("공급가액란 합계액"), QStringLiteral("ga_newamt"),
                             w::TotalAmount, w::SupplyAmount);
        const QCheckBox *items[] = {cb_newcode,    cb_newprice,     cb_newsupply,  cb_newdeposit,
                                    cb_newbremain, cb_newcremain,   cb_newdate,    cb_newtopdate,
                                    cb_newtopperson, cb_newprnmemo, cb_newbottomdatetime, cb_newamt};
        // Fills the grid downwards in columns of four: item 5, the present balance, lands in row 1
        // of the second column. The count is written out, so adding an item to the array means
        // raising it here too.
        for (int i = 0; i < 12; ++i)
            gridOf(g3)->addWidget(const_cast<QCheckBox *>(items[i]), i % 4, i / 4);
        left->addWidget(g2);
        left->addWidget(g3);
        left->addStretch(1);

        QVBoxLayout *right = column(row);
        QGroupBox *g4 = group(QStringLiteral("4. 여백 조정"));
        spedt_newstop1 = numberBox("spedt_newstop1", QStringLiteral("ga_newstop1"), -9, 7);
        spedt_newleft = numberBox("spedt_newleft", QStringLiteral("ga_newleft"), -10, 10);
        spedt_newrtop1 = numberBox("spedt_newrtop1", QStringLiteral("ga_newrtop1"), -7, 9);
        gridOf(g4)->addWidget(new QLabel(QStringLiteral("공급자 상단")), 0, 0);
        gridOf(g4)->addWidget(spedt_newstop1, 0, 1);
        gridOf(g4)->addWidget(new QLabel(QStringLiteral("좌측")), 0, 2);
        gridOf(g4)->addWidget(spedt_newleft, 0, 3);
        gridOf(g4)->addWidget(new QLabel(QStringLiteral("공급받는자 상단")), 1, 0);
        gridOf(g4)->addWidget(spedt_newrtop1, 1, 1);
        gridOf(g4)->addWidget(note(kNoteMillimetre), 2, 0, 1, 4);
        QGroupBox *g5 = group(QStringLiteral("5. 인쇄 방법"));
        // A word outside the list shows as preview, the same reading that PrintMethod gives it, so
        // the window and the printing agree on an empty column.
        cmb_newmethod = choice("cmb_newmethod", QStringLiteral("ga_newmethod"), methods, methods, 0);
        gridOf(g5)->addWidget(cmb_newmethod, 0, 0, Qt::AlignLeft);
        QGroupBox *g6 = group(QStringLiteral("6. 고정 Message"));
        edt_newmessage1 = textBox("edt_newmessage1", QStringLiteral("ga_newmessage1"), 70);
        edt_newmessage2 = textBox("edt_newmessage2", QStringLiteral("ga_newmessage2"), 70);
        enterMovesOn_.pop_back(); // Enter in the second message line goes on to the window
        gridOf(g6)->addWidget(edt_newmessage1, 0, 0);
        gridOf(g6)->addWidget(edt_newmessage2, 1, 0);
        for (QGroupBox *g : {g4, g5, g6})
            right->addWidget(g);
        right->addStretch(1);
    }

    // 구형
    {
        auto *row = new QHBoxLayout(tabsheetold);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(8);
        QVBoxLayout *left = column(row);
        QGroupBox *g3 = group(QStringLiteral("3. 인쇄 항목"));
        cb_pr_code = checkBox("cb_pr_code", QStringLiteral("품목코드"), QStringLiteral("ga_pr_code"));
        cb_pr_dan = checkBox("cb_pr_dan", QStringLiteral("단가"), QStringLiteral("ga_pr_dan"));
        cb_pr_gong = checkBox("cb_pr_gong", QStringLiteral("공급가액/세액"), QStringLiteral("ga_pr_gum"));
        cb_ipgum = checkBox("cb_ipgum", QStringLiteral("입금액"), QStringLiteral("ga_dang"));
        cb_misu = checkBox("cb_misu", QStringLiteral("미수금"), QStringLiteral("ga_misu"));
        cb_hyun = checkBox("cb_hyun", QStringLiteral("현잔액"), QStringLiteral("ga_hyun"));
        cb_pr_date = checkBox("cb_pr_date", QStringLiteral("선택발행 거래일자"), QStringLiteral("ga_pr_date"));
        cbx_sum = checkBox("cbx_sum", QStringLiteral("공급가액을 합계액으로"), QStringLiteral("ga_sum"), w::TotalAmount,
                           w::SupplyAmount);
        QCheckBox *items[] = {cb_pr_code, cb_pr_dan, cb_pr_gong, cb_ipgum, cb_misu, cb_hyun, cb_pr_date, cbx_sum};
        // Placed like the items of the new page, four to a column, so item 6, the line date, goes
        // to row 2 of the second column. The eight must match the array.
        for (int i = 0; i < 8; ++i)
            gridOf(g3)->addWidget(items[i], i % 4, i / 4);
        left->addWidget(g3);
        QGroupBox *g4 = group(QStringLiteral("4. 여백 조정"));
        spedt_top1 = numberBox("spedt_top1", QStringLiteral("ga_top1"), -99, 99);
        spedt_left1 = numberBox("spedt_left1", QStringLiteral("ga_left1"), -99, 99);
        gridOf(g4)->addWidget(new QLabel(QStringLiteral("상단")), 0, 0);
        gridOf(g4)->addWidget(spedt_top1, 0, 1);
        gridOf(g4)->addWidget(new QLabel(QStringLiteral("좌측")), 0, 2);
        gridOf(g4)->addWidget(spedt_left1, 0, 3);
        gridOf(g4)->addWidget(note(kNoteMillimetre), 1, 0, 1, 4);
        gridOf(g4)->setColumnStretch(4, 1);
        left->addWidget(g4);
        left->addStretch(1);

        QVBoxLayout *right = column(row);
        QGroupBox *g5 = group(QStringLiteral("5. 인쇄 방법"));
        cmb_preview = choice("cmb_preview", QStringLiteral("ga_preview"), methods, methods, 0);
        gridOf(g5)->addWidget(cmb_preview, 0, 0, Qt::AlignLeft);
        QGroupBox *g6 = group(QStringLiteral("6. 고정 Message"));
        edt_gerae_message = textBox("edt_gerae_message", QStringLiteral("ga_gerae_message"), 70);
        edt_gerae_message2 = textBox("edt_gerae_message2", QStringLiteral("ga_gerae_message2"), 70);
        // Takes the second message line off the Enter list, as on the new page. It removes
        // whichever box was added last, so it has to follow directly on that box's creation; a
        // textBox call in between would lose its Enter step instead.
        enterMovesOn_.pop_back();
        gridOf(g6)->addWidget(edt_gerae_message, 0, 0);
        gridOf(g6)->addWidget(edt_gerae_message2, 1, 0);
        right->addWidget(g5);
        right->addWidget(g6);
        right->addStretch(1);
    }
}

void TSetting_f::buildETaxTab()
{
    auto *v = new QVBoxLayout(ts_edi);
    v->setContentsMargins(10, 8, 10, 6);
    v->setSpacing(3);
    rdo_hometax = radio("rdo_hometax", QStringLiteral("홈택스 일괄 발급 사용 (무료)"));
    rdo_hiworks = radio("rdo_hiworks", QStringLiteral("Hiworks를 사용하여 전자세금계산서 발급 (유료)"));
    rdo_smileedi = radio("rdo_smileedi", QStringLiteral("SmileEDI를 사용하여 전자세금계산서 발급 (유료)"));
    for (QRadioButton *r : {rdo_hometax, rdo_hiworks, rdo_smileedi})
        v->addWidget(r);
    // Any word but the two services, an empty column included, ticks HomeTax, just as ETaxService
    // reads it as no service. The three buttons exclude each other because they share the page as
    // parent.
    radioGroup(QStringLiteral("ki_connected"),
               {{rdo_hometax, w::NoETaxService}, {rdo_hiworks, w::Hiworks}, {rdo_smileedi, w::SmileEDI}},
               rdo_hometax);
    v->addSpacing(6);
    auto *how = new QLabel(QStringLiteral("서비스 이용 방법 및 프로그램 설정. (아래 버튼들을 직접 클릭하여 해당 항목으로 "
                                          "이동한 후 설정하세요.)"));
    how->setWordWrap(true);
    v->addWidget(how);

    auto *table = new QFrame;
    table->setFrameShape(QFrame::Box);
    auto *t = new QGridLayout(table);
    t->setContentsMargins(6, 4, 6, 4);
    t->setHorizontalSpacing(10);
    t->setVerticalSpacing(3);
    auto bold = [](const QString &text) {
        auto *l = new QLabel(text);
        QFont f = l->font();
        f.setBold(true);
        l->setFont(f);
        return l;
    };
    t->addWidget(bold(QStringLiteral("Hiworks")), 0, 1, Qt::AlignHCenter);
    t->addWidget(bold(QStringLiteral("SmileEDI")), 0, 2, Qt::AlignHCenter);
    t->addWidget(new QLabel(QStringLiteral("서비스 회사명 ")), 1, 0);
    t->addWidget(new QLabel(QStringLiteral("(주) 가비아")), 1, 1);
    t->addWidget(new QLabel(QStringLiteral("노틸러스 효성")), 1, 2);
    t->addWidget(new QLabel(QStringLiteral("발행 비용")), 2, 0);
    t->addWidget(new QLabel(QStringLiteral("가입비 5,000원, 건당 100원(vat 별도)")), 2, 1);
    t->addWidget(new QLabel(QStringLiteral("월 10,000원 50건, 초과 건당 200원(vat별도) ")), 2, 2);
    // The join buttons lead out to sign-up pages, while the setting buttons open dialogs
    // registered elsewhere and are enabled by the constructor if those exist. None of the four
    // changes the choice above; which service is used depends on the radio buttons alone.
    btn_hiworks_join = button("btn_hiworks_join", QStringLiteral("Hiworks 회원 가입 및 서비스 신청"));
    btn_smileedi_join = button("btn_smileedi_join", QStringLiteral("SmileEDI 회원 가입"));
    btn_hiworks_setting = button("btn_hiworks_setting", QStringLiteral("Hiworks 연동 설정"));
    btn_smileedi_setting = button("btn_smileedi_setting", QStringLiteral("SmileEDI 연동 설정"));
    t->addWidget(new QLabel(QStringLiteral("가입")), 3, 0);
    t->addWidget(btn_hiworks_join, 3, 1);
    t->addWidget(btn_smileedi_join, 3, 2);
    t->addWidget(new QLabel(QStringLiteral("코반투에 설정")), 4, 0);
    t->addWidget(btn_hiworks_setting, 4, 1);
    t->addWidget(btn_smileedi_setting, 4, 2);
    t->setColumnStretch(1, 1);
    t->setColumnStretch(2, 1);
    v->addWidget(table);
    v->addStretch(1);
    connect(btn_hiworks_join, &QPushButton::clicked, this, &TSetting_f::btn_hiworks_joinClick);
    connect(btn_smileedi_join, &QPushButton::clicked, this, &TSetting_f::btn_smileedi_joinClick);
    connect(btn_hiworks_setting, &QPushButton::clicked, this, &TSetting_f::btn_hiworks_settingClick);
    connect(btn_smileedi_setting, &QPushButton::clicked, this, &TSetting_f::btn_smileedi_settingClick);
}

void TSetting_f::buildInvoiceTab()
{
    QHBoxLayout *row = pageRow(ts_ta);
    QVBoxLayout *left = column(row);
    QGroupBox *g1 = group(QStringLiteral("1. 인쇄 형식 선택"));
    // The button names do not follow the paper they store.
    rdo_texpaper_na = radio("rdo_texpaper_na", QStringLiteral("\"가\"형식 [전용 용지에 공급자와 공급받는자를 출력합니다.]"));
    rdo_texpaper_da = radio("rdo_texpaper_da", QStringLiteral("\"나\"형식 [전용 용지에 공급받는자만 출력합니다.]"));
    rdo_texpaper_ga = radio("rdo_texpaper_ga", QStringLiteral("\"다\"형식 [순백 용지(A4)에 모두 출력합니다.]"));
    gridOf(g1)->addWidget(rdo_texpaper_na, 0, 0);
    gridOf(g1)->addWidget(rdo_texpaper_da, 1, 0);
    gridOf(g1)->addWidget(rdo_texpaper_ga, 2, 0);
    // No fallback: an unknown paper word leaves all three unticked and the column unsaved. That
    // keeps the window from claiming a paper where InvoicePaper has a separate Other case.
    radioGroup(QStringLiteral("se_texpaper"),
               {{rdo_texpaper_na, w::FormPaper}, {rdo_texpaper_da, w::ReceiverFormPaper}, {rdo_texpaper_ga, w::PlainPaper}},
               nullptr);
    QGroupBox *g2 = group(QStringLiteral("2. 인쇄 선택"));
    cb_date = checkBox("cb_date", QStringLiteral("작성일자 인쇄"), QStringLiteral("se_date"));
    cb_bun = checkBox("cb_bun", QStringLiteral("일련번호 인쇄"), QStringLiteral("se_bun"));
    gridOf(g2)->addWidget(cb_date, 0, 0);
    gridOf(g2)->addWidget(cb_bun, 0, 1);
    QGroupBox *g3 = group(QStringLiteral("3. 전용 용지 여백 조정"));
    spedt_left2 = numberBox("spedt_left2", QStringLiteral("se_left2"), -99, 99);
    spedt_top2 = numberBox("spedt_top2", QStringLiteral("se_top2"), -99, 99);
    gridOf(g3)->addWidget(new QLabel(QStringLiteral("좌측")), 0, 0);
    gridOf(g3)->addWidget(spedt_left2, 0, 1);
    gridOf(g3)->addWidget(new QLabel(QStringLiteral("상단")), 0, 2);
    gridOf(g3)->addWidget(spedt_top2, 0, 3);
    gridOf(g3)->addWidget(note(kNoteMillimetre), 1, 0, 1, 4);
    gridOf(g3)->setColumnStretch(4, 1);
    for (QGroupBox *g : {g1, g2, g3})
        left->addWidget(g);
    left->addStretch(1);

    QVBoxLayout *right = column(row);
    QGroupBox *g4 = group(QStringLiteral("4. 인쇄 방법"));
    cmb_taxpreview = choice("cmb_taxpreview", QStringLiteral("se_taxpreview"), {w::Preview, w::PrintAtOnce},
                            {w::Preview, w::PrintAtOnce}, 0);
    gridOf(g4)->addWidget(cmb_taxpreview, 0, 0);
    QGroupBox *g5 = group(QStringLiteral("5. 거래 가져오기"));
    // The fallback is the second item here, because an unlisted word in se_bring means line by
    // line for the readers as well.
    cmb_etc = choice("cmb_etc", QStringLiteral("se_bring"),
                     {QStringLiteral("일괄 \".. 외\"로  "), QStringLiteral("List를 그대로 ")},
                     {w::SummaryLine, w::LineByLine}, 1);
    gridOf(g5)->addWidget(cmb_etc, 0, 0);
    QGroupBox *g6 = group(QStringLiteral("6. 영수/청구"));
    rdo_youngsu = radio("rdo_youngsu", QStringLiteral("영수"));
    rdo_chounggu = radio("rdo_chounggu", QStringLiteral("청구"));
    gridOf(g6)->addWidget(rdo_youngsu, 0, 0);
    gridOf(g6)->addWidget(rdo_chounggu, 0, 1);
    radioGroup(QStringLiteral("se_youngsu"), {{rdo_youngsu, w::Receipt}, {rdo_chounggu, w::Claim}}, nullptr);
    for (QGroupBox *g : {g4, g5, g6})
        right->addWidget(g);
    right->addStretch(1);
    row->setStretch(0, 3);
    row->setStretch(1, 2);
}

// Builds the estimate and the purchase order page from the same code. Only the prefix of the
// columns, the object names and a few texts differ, so a change made here reaches both documents.
QWidget *TSetting_f::buildQuoteTab(QuoteKind kind)
{
    const bool estimate = kind == QuoteKind::Estimate;
    QWidget *tab = estimate ? ts_es : ts_bi;
    const QString document = estimate ? QStringLiteral("견적서") : QStringLiteral("발주서");
    // Puts the prefix of the kind before a suffix: "gubun" becomes "ku_gubun" for an estimate and
    // "bi_gubun" for a purchase order. Columns written out in full here would tie both pages to
    // one document's settings.
    auto col = [kind](const char *suffix) { return quoteColumn(kind, QLatin1String(suffix)); };

    QHBoxLayout *row = pageRow(tab);
    QVBoxLayout *left = column(row);
    QGroupBox *g1 = group(QStringLiteral("1. ") + document + QStringLiteral(" 서식"));
    const QStringList layouts =
        estimate ? QStringList{QStringLiteral("1. 견적서 비고 서식"), QStringLiteral("2. 견적서 합계 서식"),
                               QStringLiteral("3. 견적서 합계 비고 서식")}
                 : QStringList{QStringLiteral("1. 발주서 비고 서식"), QStringLiteral("2. 발주서 합계 서식"),
                               QStringLiteral("3. 빌주서 합계 비고 서식")};
    const QStringList digits = {QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2")};
    QComboBox *layout = choice(estimate ? "cmb_kugubun" : "cmb_bigubun", col("gubun"), layouts, digits);
    gridOf(g1)->addWidget(layout, 0, 0);
    QGroupBox *g2 = group(QStringLiteral("2. 프린터"));
    QComboBox *printer = printerList(estimate ? "cmb_kuprinter" : "cmb_biprinter", col("printer"));
    gridOf(g2)->addWidget(printer, 0, 0);
    QGroupBox *g3 = group(QStringLiteral("3. 인쇄 항목"));
    QCheckBox *code = checkBox(estimate ? "cb_kucode" : "cb_bicode", QStringLiteral("품목코드"), col("code"));
    QCheckBox *date = checkBox(estimate ? "cb_kudate" : "cb_bidate", QStringLiteral("작성일자"), col("date"));
    gridOf(g3)->addWidget(code, 0, 0);
    gridOf(g3)->addWidget(date, 0, 1);
    for (QGroupBox *g : {g1, g2, g3})
        left->addWidget(g);
    left->addStretch(1);

    QVBoxLayout *right = column(row);
    QGroupBox *g4 = group(QStringLiteral("4. Message"));
    QLineEdit *messages[4];
    for (int i = 0; i < 4; ++i) {
        // Names count from 1 while the array counts from 0, so messages[0] is "edt_msg1" or
        // "edt_bimsg1" and belongs to the column ending in "msg1". The temporary name has to live
        // just until textBox has copied it into the object name.
        const QByteArray name = (estimate ? "edt_msg" : "edt_bimsg") + QByteArray::number(i + 1);
        messages[i] = textBox(name.constData(), col("msg") + QString::number(i + 1), 120);
        gridOf(g4)->addWidget(new QLabel(QString::number(i + 1) + QLatin1Char('.')), i, 0);
        gridOf(g4)->addWidget(messages[i], i, 1);
    }
    right->addWidget(g4);
    right->addStretch(1);
    row->setStretch(0, 2);
    row->setStretch(1, 3);

    // The controls were created in locals; this hands them to the members of the right document.
    // FormShow needs the printer boxes by member to fill their lists.
    if (estimate) {
        cmb_kugubun = layout;
        cmb_kuprinter = printer;
        cb_kucode = code;
        cb_kudate = date;
        edt_msg1 = messages[0];
        edt_msg2 = messages[1];
        edt_msg3 = messages[2];
        edt_msg4 = messages[3];
    } else {
        cmb_bigubun = layout;
        cmb_biprinter = printer;
        cb_bicode = code;
        cb_bidate = date;
        edt_bimsg1 = messages[0];
        edt_bimsg2 = messages[1];
        edt_bimsg3 = messages[2];
        edt_bimsg4 = messages[3];
    }
    return tab;
}

void TSetting_f::buildStampTab()
{
    QHBoxLayout *row = pageRow(ts_st);
    const QStringList use = {w::Use, w::DontUse};
    // Allows an optional minus and digits, and also an empty box. The validator restrains typing
    // but not setText, so stored text appears unchanged even if it does not fit the pattern.
    auto *digits = new QRegularExpressionValidator(QRegularExpression(QStringLiteral("-?[0-9]*")), this);

    struct Parts {
        QLabel *picture;
        QComboBox *choice;
        QPushButton *find, *clear;
    };
    // Builds the part that the three stamps share: picture, use box and the two buttons. The use
    // box is an ordinary binding and waits for the save, whereas the buttons act on the database
    // at once.
    auto stampGroup = [&](const QString &title, const QString &remark, const char *picture, const char *choiceName,
                          const char *findName, const char *clearName, const QString &yesNoColumn, Stamp which) {
        QGroupBox *g = group(title);
        Parts p;
        p.picture = new QLabel;
        p.picture->setObjectName(QLatin1String(picture));
        p.picture->setFixedSize(96, 96);
        p.picture->setFrameShape(QFrame::Box);
        p.picture->setAlignment(Qt::AlignCenter);
        p.picture->setStyleSheet(QStringLiteral("background: white"));
        p.find = button(findName, QStringLiteral("찾기"));
        p.clear = button(clearName, QStringLiteral("지우기"));
        p.choice = choice(choiceName, yesNoColumn, use, use);
        // which is captured by value, because the click comes long after this function has
        // returned and its parameters are gone.
        connect(p.find, &QPushButton::clicked, this, [this, which] { findStamp(which); });
        connect(p.clear, &QPushButton::clicked, this, [this, which] { clearStamp(which); });
        QGridLayout *grid = gridOf(g);
        auto *buttons = new QVBoxLayout;
        buttons->addWidget(p.find);
        buttons->addWidget(p.clear);
        buttons->addWidget(new QLabel(QStringLiteral("사용여부")));
        buttons->addWidget(p.choice);
        buttons->addStretch(1);
        grid->addWidget(p.picture, 0, 0, 1, 2);
        grid->addLayout(buttons, 0, 2, 1, 2);
        grid->addWidget(note(remark), 1, 0, 1, 4);
        return std::pair{g, p};
    };
    // The sizes are kept as text, so a box that was never filled in stays empty and can be told
    // from 0. ac_savExecute relies on that when it refuses a stamp in use without a width.
    auto sizeBox = [&](const char *name, const QString &column) {
        QLineEdit *e = textBox(name, column, 10);
        e->setValidator(digits);
        e->setFixedWidth(48);
        return e;
    };
    // Uses two grid rows: r for the caption and r + 1 for a pair of boxes. The statement stamp's
    // calls with 2 and 4 thus take rows 2 to 5, below the picture in row 0 and the remark in row
    // 1. With an empty caption, row r stays empty and collapses.
    auto place = [](QGroupBox *g, int r, const QString &caption, QLineEdit *first, const QString &firstCaption,
                    QLineEdit *second, const QString &secondCaption) {
        QGridLayout *grid = gridOf(g);
        if (!caption.isEmpty())
            grid->addWidget(new QLabel(caption), r, 0, 1, 4);
        grid->addWidget(new QLabel(firstCaption), r + 1, 0);
        grid->addWidget(first, r + 1, 1);
        grid->addWidget(new QLabel(secondCaption), r + 1, 2);
        grid->addWidget(second, r + 1, 3);
    };

    auto [myung, m] = stampGroup(QStringLiteral("1. 거래명세서 "),
                                 QStringLiteral("(도장 위치는 거래명세서 신형 \r\n 서식에만 적용 됩니다.)"),
                                 "myung_image", "myung_yes_no", "btn_myung_find", "btn_myung_clear",
                                 QStringLiteral("do_myung_yes_no"), Stamp::Statement);
    myung_image = m.picture;
    myung_yes_no = m.choice;
    btn_myung_find = m.find;
    btn_myung_clear = m.clear;
    myung_top = sizeBox("myung_top", QStringLiteral("do_myung_top"));
    myung_left = sizeBox("myung_left", QStringLiteral("do_myung_left"));
    myung_height = sizeBox("myung_height", QStringLiteral("do_myung_height"));
    myung_width = sizeBox("myung_width", QStringLiteral("do_myung_width"));
    place(myung, 2, QStringLiteral("위치"), myung_top, QStringLiteral("상단"), myung_left, QStringLiteral("좌측"));
    place(myung, 4, QStringLiteral("크기"), myung_height, QStringLiteral("높이"), myung_width, QStringLiteral("넓이"));

    auto [tax, t] = stampGroup(QStringLiteral("2. [세금]계산서 "),
                               QStringLiteral("(도장의 크기를 꼭 지정하세요. \r\n 실제 단위는 mm입니다.)"), "tax_Image",
                               "tax_yes_no", "btn_tax_find", "btn_tax_clear", QStringLiteral("do_tax_yes_no"),
                               Stamp::TaxInvoice);
    tax_Image = t.picture;
    tax_yes_no = t.choice;
    btn_tax_find = t.find;
    btn_tax_clear = t.clear;
    tax_width = sizeBox("tax_width", QStringLiteral("do_tax_width"));
    tax_height = sizeBox("tax_height", QStringLiteral("do_tax_height"));
    place(tax, 2, QString(), tax_width, QStringLiteral("넓이"), tax_height, QStringLiteral("높이"));

    auto [est, e] = stampGroup(QStringLiteral("3. 견적/발주서 "),
                               QStringLiteral("(위치와 크기를 꼭 지정하세요. \r\n 실제 단위는 mm입니다.)"), "est_Image",
                               "est_yes_no", "btn_est_find", "btn_est_clear", QStringLiteral("do_est_yes_no"),
                               Stamp::Estimate);
    est_Image = e.picture;
    est_yes_no = e.choice;
    btn_est_find = e.find;
    btn_est_clear = e.clear;
    est_top = sizeBox("est_top", QStringLiteral("do_est_top"));
    est_left = sizeBox("est_left", QStringLiteral("do_est_left"));
    est_height = sizeBox("est_height", QStringLiteral("do_est_height"));
    est_width = sizeBox("est_width", QStringLiteral("do_est_width"));
    place(est, 2, QStringLiteral("위치"), est_top, QStringLiteral("상단"), est_left, QStringLiteral("좌측"));
    place(est, 4, QStringLiteral("크기"), est_height, QStringLiteral("높이"), est_width, QStringLiteral("넓이"));

    for (QGroupBox *g : {myung, tax, est}) {
        // Row 6 lies below everything place() uses and takes the spare height, so the three boxes
        // line up at the top although the invoice stamp has fewer rows.
        gridOf(g)->setRowStretch(6, 1);
        row->addWidget(g, 1);
    }
}

// --- Showing ----------------------------------------------------------------------------------

void TSetting_f::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Show events come again when a window is hidden and shown or restored from the taskbar.
    // Filling the controls a second time would throw away unsaved input, so the loading runs on
    // the first one alone.
    if (!shown_) {
        shown_ = true;
        FormShow();
    }
}

void TSetting_f::FormShow()
{
    setWindowTitle(QStringLiteral("환경설정"));
    pcl_spec->tabBar()->hide();
    // The caller leaves the wanted page in this tag before opening the window. Unknown or empty
    // tags open the first general page, not the first tab.
    const QString tab = callerTags.SettingTabSelector;
    pcl_main->setCurrentWidget(tab == QLatin1String("my")             ? ts_my
                               : tab == QLatin1String("edi")          ? ts_edi
                               : tab == QLatin1String("myungsetting") ? ts_in
                               : tab == QLatin1String("taxsetting")   ? ts_ta
                                                                      : ts_co1);

    // The lists must be filled before the bindings run: clear() also empties the edit line, and
    // the first item added becomes the current one. Done afterwards, every printer box would show
    // the default printer and the save would take that for the user's change.
    const QStringList installed = QPrinterInfo::availablePrinterNames();
    for (QComboBox *list : {cmb_printer, cmb_ganewprinter, cmb_kuprinter, cmb_biprinter}) {
        list->clear();
        list->addItem(w::DefaultPrinter);
        list->addItems(installed);
    }

    // Runs each binding's show function with the stored text of its column. This also raises the
    // change signals that pick the statement page and grey out the product search box.
    for (const Binding &b : bindings_)
        b.show(dm_.setting(b.column));

    // Stamps are read as bytes and stand outside the bindings. An empty column clears the picture
    // silently; bytes that do not decode clear it with a warning, and the loop goes on to the next
    // stamp so that one damaged picture does not hide the others.
    for (Stamp which : {Stamp::Statement, Stamp::TaxInvoice, Stamp::Estimate}) {
        const QByteArray jpeg = dm_.InfoData1.binary(columnOf(which));
        if (jpeg.isEmpty()) {
            showStamp(which, {});
            continue;
        }
        QImage image;
        if (!image.loadFromData(jpeg, "JPEG")) {
            showStamp(which, {});
            const QString &message = which == Stamp::Statement    ? kStatementStampUnreadable
                                     : which == Stamp::TaxInvoice ? kInvoiceStampUnreadable
                                                                  : kEstimateStampUnreadable;
            QMessageBox::warning(this, applicationTitle(), message);
            continue;
        }
        showStamp(which, jpeg);
    }
    // Has to come last. The comparison base is what the controls give back after loading, not the
    // stored text, so values that were normalised on display, such as a fallback or a 0 for
    // unreadable text, do not count as changes.
    loaded_ = currentValues();
}

void TSetting_f::selectStatementPage(int layout)
{
    // The argument is the index in the layout box, not the stored word, though both are the same
    // number. No selection, -1, matches neither range and leaves the page as it is.
    if (layout >= 0 && layout <= 3)
        pcl_spec->setCurrentWidget(tabsheetold);
    else if (layout >= 4 && layout <= 7)
        pcl_spec->setCurrentWidget(tabsheetnew);
}

QLabel *TSetting_f::stampPicture(Stamp which) const
{
    return which == Stamp::Statement ? myung_image : which == Stamp::TaxInvoice ? tax_Image : est_Image;
}

QComboBox *TSetting_f::stampChoice(Stamp which) const
{
    return which == Stamp::Statement ? myung_yes_no : which == Stamp::TaxInvoice ? tax_yes_no : est_yes_no;
}

// Changes the picture on screen and nothing else. Both ways of having no picture, empty bytes and
// bytes that do not decode, end in a cleared label; telling the user is up to the caller.
void TSetting_f::showStamp(Stamp which, const QByteArray &jpeg)
{
    QLabel *picture = stampPicture(which);
    QImage image;
    if (jpeg.isEmpty() || !image.loadFromData(jpeg, "JPEG")) {
        picture->clear();
        return;
    }
    // Measures the room inside the frame, so the scaled picture does not run over the border. The
    // proportions are kept: a seal of 300 by 150 fills the width and half the height, and a small
    // one is enlarged.
    const QSize room = picture->contentsRect().size();
    picture->setPixmap(QPixmap::fromImage(image).scaled(room, Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

// Takes a snapshot of what the controls would store now, used both as the base after loading and
// as the new state on saving. The key is the column, so binding one column twice would let the
// later control silently replace the earlier one's value.
std::map<QString, std::optional<QString>> TSetting_f::currentValues() const
{
    std::map<QString, std::optional<QString>> values;
    for (const Binding &b : bindings_)
        values[b.column] = b.value();
    return values;
}

bool TSetting_f::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        // Both the main Enter key and the one on the number pad count. The event is consumed after
        // the step, so neither the text box nor the dialog handles the same key press again.
        if ((key == Qt::Key_Return || key == Qt::Key_Enter)
            && std::find(enterMovesOn_.begin(), enterMovesOn_.end(), watched) != enterMovesOn_.end()) {
            focusNextChild();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// --- Actions ----------------------------------------------------------------------------------

void TSetting_f::ac_savExecute()
{
    try {
        // Checked first, before any complaint about the contents, so a user without the right is
        // not asked to correct values that could not be stored anyway.
        CheckPermission(dm_, kRightColumn);
    } catch (const UserError &e) {
        QMessageBox::warning(this, applicationTitle(), e.message());
        return;
    }
    // Pairs each use box with the width that it requires. The check looks at the controls and not
    // at what changed, so a stamp that was stored in use without a width also holds up the save
    // until it is completed or switched off.
    const struct {
        QComboBox *choice;
        QLineEdit *width;
        const QString &message;
    } stamps[] = {{myung_yes_no, myung_width, kStatementStampSizeMissing},
                  {tax_yes_no, tax_width, kInvoiceStampSizeMissing},
                  {est_yes_no, est_width, kEstimateStampSizeMissing}};
    for (const auto &s : stamps)
        if (s.choice->currentText() == w::Use && s.width->text().trimmed().isEmpty()) {
            QMessageBox::warning(this, applicationTitle(), s.message);
            // All these boxes are on the stamp page, so it is brought forward to show where the
            // missing entry belongs.
            pcl_main->setCurrentWidget(ts_st);
            return;
        }
    // These boxes have no selection when their columns hold no known word. Saving is refused as a
    // whole then, before anything is written.
    if (cmb_sosu_su->currentIndex() < 0 || cmb_cu_language->currentIndex() < 0) {
        QMessageBox::warning(this, applicationTitle(), kSettingsChoiceMissing);
        return;
    }

    // Only what the user changed: a column another computer saved since this window loaded
    // keeps that computer's value unless it was changed here too. A choice without a
    // selection leaves its column as stored.
    const auto now = currentValues();
    // If just the top margin went from "0" to "3", the map holds the single entry ki_top = "3" and
    // the update names that column alone. With no change the map is empty, updateSettings writes
    // nothing, and the save still reports success.
    SettingValues changed;
    for (const auto &[column, value] : now)
        if (value && value != loaded_[column])
            changed[column] = *value;
    bool saved = false;
    try {
        // All changes go in one statement inside a transaction, so they are stored together or not
        // at all. Any exception counts as a failed save, and the user is told that instead of the
        // technical reason.
        updateSettings(dm_.FDConnection1, changed);
        saved = true;
    } catch (const std::exception &) {
        saved = false; // updateSettings has rolled back
    }
    if (saved) {
        // The stored words become the new base, because the window stays open: a second save sends
        // just what changed since this one. After a failure the base is left alone, so pressing
        // save again retries the same changes.
        for (const auto &[column, value] : changed)
            loaded_[column] = value.toString();
        QMessageBox::information(this, applicationTitle(), kSettingsSaved);
    } else {
        QMessageBox::information(this, applicationTitle(), kSettingsSaveFailed);
    }
    try {
        // Reloads the shared copy after a failed save too, which also brings in what other
        // computers have stored. The controls and loaded_ are not refreshed from it, so the window
        // goes on showing the user's own input.
        dm_.InfoSetting();
    } catch (const std::exception &) {
        // the copy keeps what it held; the next sign-in reloads it
    }
    // The first sign-in opens this window to fill in the business; its name belongs in the
    // status bar now, not from the next start on.
    if (Tmain_f *main = programMainWindow())
        main->refreshBusinessName();
}

void TSetting_f::ac_extExecute()
{
    // Closes without asking, and unsaved input is dropped. Stamps picked or cleared in the
    // meantime remain stored, because their buttons have already written them.
    reject();
}

void TSetting_f::ac_helpExecute()
{
    // An invalid URL means that no help address could be made up, and the user gets a message
    // instead of a browser opening on nothing.
    const QUrl url = helpPageUrl(folder_, kSettingsHelpPage);
    if (!url.isValid())
        QMessageBox::information(this, applicationTitle(), kHelpAddressMissing);
    else if (openUrl)
        openUrl(url);
}

void TSetting_f::findStamp(Stamp which)
{
    // The file is chosen first, so cancelling the dialog ends here without any message about
    // rights. The permission check still comes ahead of the conversion and the write.
    const QString path = chooseImageFile ? chooseImageFile(which) : QString();
    if (path.isEmpty())
        return;
    try {
        CheckPermission(dm_, kRightColumn);
    } catch (const UserError &e) {
        QMessageBox::warning(this, applicationTitle(), e.message());
        return;
    }
    const QByteArray jpeg = stampJpegFromFile(path);
    if (jpeg.isEmpty()) {
        const QString &message = which == Stamp::Statement    ? kStatementStampUnreadable
                                 : which == Stamp::TaxInvoice ? kInvoiceStampUnreadable
                                                              : kEstimateStampUnreadable;
        QMessageBox::warning(this, applicationTitle(), message);
        return;
    }
    try {
        // The picture is stored straight away, independent of the save button. The label is
        // changed only after this has succeeded, so the screen does not show a stamp that is not
        // in the table.
        writeStamp(dm_.FDConnection1, which, jpeg);
    } catch (const std::exception &) {
        QMessageBox::information(this, applicationTitle(), kSettingsSaveFailed);
        return;
    }
    showStamp(which, jpeg);
    // Picking a stamp suggests using it, but this just sets the box; the word reaches its column
    // with the next save, which then also demands a width.
    stampChoice(which)->setCurrentIndex(stampChoice(which)->findText(w::Use));
}

void TSetting_f::clearStamp(Stamp which)
{
    try {
        CheckPermission(dm_, kRightColumn);
    } catch (const UserError &e) {
        QMessageBox::warning(this, applicationTitle(), e.message());
        return;
    }
    try {
        // Empty bytes make writeStamp store NULL, and FormShow shows such a column as no picture.
        writeStamp(dm_.FDConnection1, which, {});
    } catch (const std::exception &) {
        QMessageBox::information(this, applicationTitle(), kSettingsSaveFailed);
        return;
    }
    showStamp(which, {});
    // The picture is gone from the table by now, while the switch to "사용안함" waits for the save
    // button like any other choice.
    stampChoice(which)->setCurrentIndex(stampChoice(which)->findText(w::DontUse));
}

void TSetting_f::btn_postClick()
{
    // The tag has to be set before the address search opens, so that it is in place for the whole
    // time that window runs.
    callerTags.AddressSearchCaller = QStringLiteral("3");
    if (openAddressSearch)
        openAddressSearch(this);
}

void TSetting_f::btn_backupClick()
{
    const QString chosen = chooseBackupFolder ? chooseBackupFolder(edt_backup->text()) : QString();
    // An empty result means the chooser was cancelled and keeps the present folder. A chosen one
    // goes into the box and is stored with the next save.
    if (!chosen.isEmpty())
        edt_backup->setText(chosen);
}

void TSetting_f::btn_ediClick()
{
    pcl_main->setCurrentWidget(ts_edi);
}

void TSetting_f::btn_hiworks_joinClick()
{
    Tauto_request_call_f guide(this);
    // Hands on this window's opener, so that links from the guide go the same way as links from
    // here, even when the opener has been replaced. The assignment overrides the default set in
    // the guide's constructor and must come before exec(), which blocks until the guide closes.
    guide.openUrl = openUrl;
    guide.exec();
}

void TSetting_f::btn_smileedi_joinClick()
{
    if (openUrl)
        openUrl(QUrl(kSmileEdiHomePage));
}

void TSetting_f::btn_hiworks_settingClick()
{
    // The button is disabled when no dialog was registered at construction; the test here covers a
    // call that does not come through an enabled button, since calling an empty std::function
    // throws.
    if (elecTaxSettingsDialogs().hiworks)
        elecTaxSettingsDialogs().hiworks(this);
}

void TSetting_f::btn_smileedi_settingClick()
{
    if (elecTaxSettingsDialogs().smileEdi)
        elecTaxSettingsDialogs().smileEdi(this);
}

// --- The Hiworks sign-up guide ----------------------------------------------------------------

Tauto_request_call_f::Tauto_request_call_f(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("auto_request_call_f"));
    setWindowTitle(applicationTitle());
    setFixedSize(681, 597);
    openUrl = [this](const QUrl &url) { openOrExplain(url, this); };

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto *header = new QFrame;
    header->setAutoFillBackground(true);
    QPalette white = header->palette();
    white.setColor(QPalette::Window, Qt::white);
    header->setPalette(white);
    header->setFixedHeight(48);
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(12, 6, 10, 6);
    lab_title = new QLabel(QStringLiteral("1. Hiworks 회원 가입 및 서비스 신청"));
    lab_title->setObjectName(QStringLiteral("lab_title"));
    QFont f = lab_title->font();
    f.setPixelSize(16);
    f.setBold(true);
    lab_title->setFont(f);
    row->addWidget(lab_title);
    row->addStretch(1);
    btn_home = button("btn_home", QStringLiteral("하이웍스 홈페이지 열기"));
    btn_ext = button("btn_ext", QStringLiteral("닫기"));
    row->addWidget(btn_home);
    row->addWidget(btn_ext);
    outer->addWidget(header);

    ScrollBox1 = new QScrollArea;
    ScrollBox1->setObjectName(QStringLiteral("ScrollBox1"));
    // The picture is 660 wide, which leaves 20 pixels for the vertical bar, so sideways scrolling
    // is not needed and its bar stays off.
    ScrollBox1->setFixedWidth(680);
    ScrollBox1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ScrollBox1->setFocusPolicy(Qt::StrongFocus);
    Image1 = new QLabel;
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setPixmap(QPixmap::fromImage(hiworksSignUpPicture()));
    Image1->setFixedSize(660, 4049);
    ScrollBox1->setWidget(Image1);
    outer->addWidget(ScrollBox1, 1);
    // Wheel events arrive at the viewport, so a filter on the scroll area alone would miss them.
    // The area has one as well, and eventFilter accepts either as the source.
    ScrollBox1->viewport()->installEventFilter(this);
    ScrollBox1->installEventFilter(this);

    connect(btn_home, &QPushButton::clicked, this, [this] {
        if (openUrl)
            openUrl(QUrl(kHiworksHomePage));
        // Clicking the button moves the focus to it; giving it back lets the arrow and page keys
        // scroll the guide again.
        ScrollBox1->setFocus();
    });
    connect(btn_ext, &QPushButton::clicked, this, &QDialog::accept);
}

void Tauto_request_call_f::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Without this the focus could start on one of the buttons, and the keyboard would not scroll
    // the picture until the user clicked it.
    ScrollBox1->setFocus();
}

bool Tauto_request_call_f::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Wheel && (watched == ScrollBox1 || watched == ScrollBox1->viewport())) {
        // Seven lines a turn whatever the wheel's distance: down when it turns towards the user.
        QScrollBar *bar = ScrollBox1->verticalScrollBar();
        // With a single step of 20 pixels, one wheel event moves the picture by 7 * 20 = 140.
        // setValue keeps the result within the bar's range, so no check is needed at either end.
        const int step = 7 * bar->singleStep();
        const bool towardsUser = static_cast<QWheelEvent *>(event)->angleDelta().y() < 0;
        bar->setValue(bar->value() + (towardsUser ? step : -step));
        // Consuming the event stops the scroll area from adding its own wheel movement to this
        // one.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace kovantu::app
