/*
 * Shows a paged document in a dialog, one page at a time as a rendered image, and sends it on to a
 * printer, a PDF, image files or a spreadsheet exporter. The window reads its pages through doc_,
 * which points at the caller's document, at one it owns, at a relaid one or at a shared empty one,
 * and is never meant to be null. Changes of page go through showPage and changes of zoom through
 * setZoom; both end in render, which draws the page and then refreshes the toolbar. One of two
 * toolbars is built, so some widgets exist in one mode only. Exports ask for a path first, write
 * second and report through saved.
 */
#include "platform/report/preview.h"

#include "platform/report/savedialog.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QMessageBox>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolBar>
#include <QToolButton>
#include <QWheelEvent>
#include <QVBoxLayout>

#include <array>
#include <utility>

namespace kovantu::report {

namespace {

// Must stay in ascending order: the plain toolbar's zoom actions take the first step past the
// current zoom, searching from one end or the other.
constexpr std::array<double, 10> kZoomSteps{0.25, 0.5, 0.75, 1.0, 1.25, 1.5, 2.0, 2.5, 3.0, 4.0};
// A zoom of 1.0 draws the page at 96 pixels an inch.
constexpr double kScreenDpi = 96;

// Replaces the characters Windows forbids in file names, and control characters, with underscores:
// "a/b:c" becomes "a_b_c". A name that is empty after trimming becomes "report".
QString fileNameFrom(const QString &name)
{
    QString safe = name.trimmed();
    for (QChar &c : safe)
        if (QStringLiteral("\\/:*?\"<>|").contains(c) || c < QChar(32))
            c = QLatin1Char('_');
    return safe.isEmpty() ? QStringLiteral("report") : safe;
}

// No pages: what a template print shows before its first build or after a failed one.
class NoPages : public PageSource {
public:
    // A real paper size even without pages, so the fit calculations have a width and height to
    // divide by and the printer gets a usable layout.
    QPageLayout pageLayout() const override
    {
        return QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(10, 10, 10, 10),
                           QPageLayout::Millimeter);
    }
    int pageCount() const override { return 0; }
    void paintPage(int, QPainter &) const override {}
};

// One object for the whole program, so a doc_ pointing at it never outlives it.
const NoPages &noPages()
{
    static const NoPages none;
    return none;
}

} // namespace

// The document is kept by pointer, not copied: it has to live as long as the window shows it. The
// toolbar comes before the body because buildBody ends by showing page one, which sets the
// toolbar's buttons and labels.
PreviewWindow::PreviewWindow(const PageSource &doc, QWidget *parent)
    : QDialog(parent), doc_(&doc), printer_(std::make_unique<QPrinter>(QPrinter::HighResolution))
{
    printer_->setPageLayout(doc.pageLayout());
    setObjectName(QStringLiteral("PreviewWindow"));
    setWindowTitle(QStringLiteral("미리 보기"));
    setSizeGripEnabled(true);
    auto *bar = new QToolBar(this);
    buildPlainToolbar(bar);
    buildBody(bar);
}

// Starts without pages; setDocument brings them later. Until then the page buttons are disabled
// and the count reads 0.
PreviewWindow::PreviewWindow(PreviewToolbar toolbar, QWidget *parent)
    : QDialog(parent), toolbar_(toolbar), doc_(&noPages()),
      printer_(std::make_unique<QPrinter>(QPrinter::HighResolution))
{
    printer_->setPageLayout(doc_->pageLayout());
    setObjectName(QStringLiteral("PreviewWindow"));
    setWindowTitle(QStringLiteral("미리 보기"));
    setSizeGripEnabled(true);
    auto *bar = new QToolBar(this);
    if (toolbar == PreviewToolbar::Template)
        buildTemplateToolbar(bar);
    else
        buildPlainToolbar(bar);
    buildBody(bar);
}

// Page setup and the spreadsheet export are built here but stay hidden until setRelayout and
// setXlsxExport supply the functions behind them.
void PreviewWindow::buildPlainToolbar(QToolBar *bar)
{
    bar->setObjectName(QStringLiteral("tb_preview"));
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);

    // Puts each action both on the bar and on the window itself. The object names are how code
    // outside this method can find an action.
    auto makeAction = [&](const char *name, const QString &text, QKeySequence key, auto slot) {
        auto *action = new QAction(text, this);
        action->setObjectName(QLatin1String(name));
        if (!key.isEmpty())
            action->setShortcut(key);
        connect(action, &QAction::triggered, this, slot);
        bar->addAction(action);
        QWidget::addAction(action);   // shortcuts work wherever the focus is in the window
        return action;
    };
    auto addLabel = [&](const char *name, int minWidth) {
        auto *label = new QLabel(this);
        label->setObjectName(QLatin1String(name));
        label->setAlignment(Qt::AlignCenter);
        label->setMinimumWidth(minWidth);
        bar->addWidget(label);
        return label;
    };

    makeAction("ac_print", QStringLiteral("인쇄"), QKeySequence::Print, [this] { printDocument(); });
    pageSetup_ = makeAction("ac_pagesetup", QStringLiteral("페이지 설정"), {}, [this] { pageSetup(); });
    pageSetup_->setVisible(false);
    makeAction("ac_pdf", QStringLiteral("PDF로 저장"), {}, [this] { exportPdf(); });
    makeAction("ac_image", QStringLiteral("그림으로 저장"), {}, [this] { exportImage(); });
    excel_ = makeAction("ac_excel", QStringLiteral("엑셀로 저장"), {}, [this] { exportXlsx(); });
    excel_->setVisible(false);
    bar->addSeparator();
    // The four page actions pass their target unchecked, such as -1 for "last" in an empty
    // document, because showPage brings it into range.
    first_ = makeAction("ac_first", QStringLiteral("처음"), QKeySequence(Qt::CTRL | Qt::Key_Home),
                       [this] { showPage(0); });
    prior_ = makeAction("ac_prior", QStringLiteral("이전"), QKeySequence(Qt::Key_PageUp),
                       [this] { showPage(page_ - 1); });
    pageLabel_ = addLabel("lab_page", 70);
    next_ = makeAction("ac_next", QStringLiteral("다음"), QKeySequence(Qt::Key_PageDown),
                      [this] { showPage(page_ + 1); });
    last_ = makeAction("ac_last", QStringLiteral("마지막"), QKeySequence(Qt::CTRL | Qt::Key_End),
                      [this] { showPage(doc_->pageCount() - 1); });
    bar->addSeparator();
    // Goes down to the nearest smaller step: a fitted 1.1 becomes 1.0, and 1.0 becomes 0.75. The
    // tolerance keeps a zoom that differs from a step only by rounding from landing on that same
    // step. At or below 0.25 nothing happens.
    makeAction("ac_zoomout", QStringLiteral("축소"), QKeySequence::ZoomOut, [this] {
        for (auto it = kZoomSteps.rbegin(); it != kZoomSteps.rend(); ++it)
            if (*it < zoom_ - 1e-3)
                return setZoom(*it, false);
    });
    zoomLabel_ = addLabel("lab_zoom", 50);
    // The mirror of zooming out: 1.1 becomes 1.25, and from 4.0 on nothing happens.
    makeAction("ac_zoomin", QStringLiteral("확대"), QKeySequence::ZoomIn, [this] {
        for (double step : kZoomSteps)
            if (step > zoom_ + 1e-3)
                return setZoom(step, false);
    });
    makeAction("ac_fitwidth", QStringLiteral("폭에 맞춤"), {}, [this] { setZoom(fitWidthZoom(), true); });
    bar->addSeparator();
    makeAction("ac_close", QStringLiteral("닫기"), {}, [this] { reject(); });
}

// Here makeAction only ties an action to the window, and `add` puts it on the bar, since the image
// formats go into a menu instead. The slots use scroll_, which buildBody creates afterwards; that
// works because they read it when triggered, not now.
void PreviewWindow::buildTemplateToolbar(QToolBar *bar)
{
    bar->setObjectName(QStringLiteral("Header_pnl"));
    bar->setFixedHeight(42);
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    bar->setMovable(false);

    auto makeAction = [&](const char *name, const QString &text, const QString &hint, QKeySequence key, auto slot) {
        auto *action = new QAction(text, this);
        action->setObjectName(QLatin1String(name));
        if (!hint.isEmpty())
            action->setToolTip(hint);
        if (!key.isEmpty())
            action->setShortcut(key);
        connect(action, &QAction::triggered, this, slot);
        QWidget::addAction(action);
        return action;
    };
    auto add = [&](QAction *action) {
        bar->addAction(action);
        return action;
    };
    // The preview takes the focus for the fitted and 100% modes, so the keys scroll the page.
    auto focusPages = [this] { scroll_->setFocus(); };

    pageBox_ = new QLineEdit(this);
    pageBox_->setObjectName(QStringLiteral("edt_PageNo"));
    pageBox_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    pageBox_->setFixedWidth(56);
    // This signal comes on Return and also when the box loses the focus, so both take the typed
    // number.
    connect(pageBox_, &QLineEdit::editingFinished, this, [this] { pageBoxLeft(); });
    bar->addWidget(pageBox_);
    pageCount_ = new QLabel(QStringLiteral("/ 0"), this);
    pageCount_->setObjectName(QStringLiteral("lab_pagecount"));
    pageCount_->setMinimumWidth(48);
    pageCount_->setContentsMargins(4, 0, 4, 0);
    bar->addWidget(pageCount_);
    first_ = add(makeAction("ac_first", QStringLiteral("|◀"), QStringLiteral("처음 페이지"),
                            QKeySequence(Qt::CTRL | Qt::Key_Home), [this] { showPage(0); }));
    prior_ = add(makeAction("ac_prior", QStringLiteral("◀"), QStringLiteral("이전 페이지"),
                            QKeySequence(Qt::Key_PageUp), [this] { showPage(page_ - 1); }));
    next_ = add(makeAction("ac_next", QStringLiteral("▶"), QStringLiteral("다음 페이지"),
                           QKeySequence(Qt::Key_PageDown), [this] { showPage(page_ + 1); }));
    last_ = add(makeAction("ac_last", QStringLiteral("▶|"), QStringLiteral("마지막 페이지"),
                           QKeySequence(Qt::CTRL | Qt::Key_End), [this] { showPage(doc_->pageCount() - 1); }));
    bar->addSeparator();
    // Moves by a quarter from wherever the zoom is, so 1.1 becomes 0.85, not the next round step;
    // setZoom keeps the result within the limits.
    add(makeAction("ac_minus", QStringLiteral("－"), QStringLiteral("축소"), QKeySequence::ZoomOut,
                   [this] { setZoom(zoom_ - 0.25, false); }));
    add(makeAction("ac_plus", QStringLiteral("＋"), QStringLiteral("확대"), QKeySequence::ZoomIn,
                   [this] { setZoom(zoom_ + 0.25, false); }));
    zoomBox_ = new QComboBox(this);
    zoomBox_->setObjectName(QStringLiteral("ZoomCB"));
    // Editable only so that the box can show a percentage that is not in its list, such as 87%;
    // the read-only line keeps the user from typing one.
    zoomBox_->setEditable(true);
    zoomBox_->lineEdit()->setReadOnly(true);
    zoomBox_->setInsertPolicy(QComboBox::NoInsert);
    // zoomChosen works by position, so a change in this order needs the same change there.
    zoomBox_->addItems({QStringLiteral("50%"), QStringLiteral("75%"), QStringLiteral("100%"), QStringLiteral("150%"),
                        QStringLiteral("200%"), QStringLiteral("가로 맞춤"), QStringLiteral("세로 맞춤")});
    zoomBox_->setMinimumWidth(96);
    // activated comes only from the user's choice, and also when the same entry is picked again,
    // so a fit can be repeated after zooming by other means.
    connect(zoomBox_, &QComboBox::activated, this, [this](int index) { zoomChosen(index); });
    bar->addWidget(zoomBox_);
    // zoomChosen finds this action, ac_WholePage and ac_100 by object name and triggers them
    // without a null check; renaming one breaks the list. focusPages is captured by value, as it
    // is a local of this method.
    add(makeAction("ac_PageWidth", QStringLiteral("↔"), QStringLiteral("페이지 폭"), {}, [this, focusPages] {
        focusPages();
        fitPageWidth();
    }));
    add(makeAction("ac_WholePage", QStringLiteral("▣"), QStringLiteral("전체 페이지"), {}, [this, focusPages] {
        focusPages();
        fitWholePage();
    }));
    add(makeAction("ac_100", QStringLiteral("100%"), {}, {}, [this, focusPages] {
        focusPages();
        setZoom(1.0, false);
    }));
    bar->addSeparator();
    auto *images = new QMenu(this);
    images->setObjectName(QStringLiteral("pm_image"));
    // The three suffixes here become the file extension proposed by exportTo, and writeImages
    // picks its format from the extension of the chosen path.
    images->addAction(makeAction("ac_jpg", QStringLiteral("JPG이미지"), {}, {}, [this] { exportTo(QStringLiteral("jpg")); }));
    images->addAction(makeAction("ac_gif", QStringLiteral("GIF이미지"), {}, {}, [this] { exportTo(QStringLiteral("gif")); }));
    images->addAction(makeAction("ac_bmp", QStringLiteral("BMP이미지"), {}, {}, [this] { exportTo(QStringLiteral("bmp")); }));
    auto *picture = new QToolButton(this);
    picture->setObjectName(QStringLiteral("btn_image"));
    picture->setText(QStringLiteral("그림"));
    picture->setMenu(images);
    picture->setPopupMode(QToolButton::InstantPopup);
    bar->addWidget(picture);
    add(makeAction("ac_pdf", QStringLiteral("PDF"), {}, {}, [this] { exportTo(QStringLiteral("pdf")); }));
    // Hidden until setMailVisible(true).
    mail_ = add(makeAction("ac_mail", QStringLiteral("메일"), {}, {}, [this] { mailRequested(); }));
    mail_->setVisible(false);
    bar->addSeparator();
    add(makeAction("ac_printdialog", QStringLiteral("설정후 인쇄"), QStringLiteral("설정후 인쇄"), {},
                   [this] { printPages(true); }));
    // The print shortcut prints at once here, while in the plain toolbar it opens the print dialog
    // first.
    add(makeAction("ac_print", QStringLiteral("인쇄"), {}, QKeySequence::Print, [this] { printPages(false); }));
    bar->addSeparator();
    add(makeAction("ac_close", QStringLiteral("닫기"), {}, {}, [this] { reject(); }));
}

// Takes a finished toolbar and puts it above a row that holds the scroll area, with space at its
// left for a side panel.
void PreviewWindow::buildBody(QToolBar *bar)
{
    scroll_ = new QScrollArea(this);
    scroll_->setObjectName(QStringLiteral("sc_pages"));
    scroll_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    scroll_->setBackgroundRole(QPalette::Dark);
    // The label keeps the size render gives it instead of being stretched to the window, which
    // makes the scroll bars follow the zoom.
    scroll_->setWidgetResizable(false);
    image_ = new QLabel;
    image_->setObjectName(QStringLiteral("img_page"));
    image_->setFrameShape(QFrame::Box);
    // The label is created without a parent; the scroll area takes ownership of it here.
    scroll_->setWidget(image_);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(bar);
    body_ = new QHBoxLayout;
    body_->setContentsMargins(0, 0, 0, 0);
    body_->setSpacing(0);
    body_->addWidget(scroll_, 1);
    layout->addLayout(body_, 1);

    resize(1100, 800);
    // A first value only: while one of the fit modes is on, resizeEvent works the zoom out again
    // for each new window size. showPage must stay last, as it uses the toolbar, the scroll area
    // and the label together.
    zoom_ = fitWidthZoom();
    showPage(0);
}

PreviewWindow::~PreviewWindow()
{
    // The page box reads the pages when it loses the focus, which it can do while the children
    // are taken apart, after the pages are gone.
    if (pageBox_)
        pageBox_->disconnect(this);
}

// The name serves three purposes: the print job, the window title and, through fileNameFrom, the
// proposed file name.
void PreviewWindow::setDocumentName(const QString &name)
{
    documentName_ = name;
    printer_->setDocName(name);
    setWindowTitle(name.isEmpty() ? QStringLiteral("미리 보기") : name + QStringLiteral(" - 미리 보기"));
}

// An empty name leaves the printer as it is.
void PreviewWindow::setPrinterName(const QString &name)
{
    if (!name.isEmpty()) {
        printer_->setPrinterName(name);
        // Another printer starts on its own paper; the document's stays.
        printer_->setPageLayout(doc_->pageLayout());
    }
}

// Needs the plain toolbar, the only one that creates excel_. An empty function hides the action
// again.
void PreviewWindow::setXlsxExport(XlsxExport exporter)
{
    xlsx_ = std::move(exporter);
    excel_->setVisible(bool(xlsx_));
}

// Needs the plain toolbar too, where pageSetup_ is created.
void PreviewWindow::setRelayout(Relayout relayout)
{
    relayout_ = std::move(relayout);
    pageSetup_->setVisible(bool(relayout_));
}

// Has the pages laid out anew for the paper now set on printer_. Without a relayout function, or
// when it returns null, the current pages stay on show.
void PreviewWindow::relayPages()
{
    if (!relayout_)
        return;
    std::unique_ptr<PageSource> relaid = relayout_(printer_->pageLayout());
    if (!relaid)
        return;
    // The page shown before may no longer exist; the first page is where a new layout starts.
    relaid_ = std::move(relaid);
    // The move above may have destroyed the pages doc_ pointed at, left by an earlier relayout, so
    // doc_ is set anew before anything reads it.
    doc_ = relaid_.get();
    // Assigned directly rather than through setZoom, because showPage renders anyway and the page
    // would be drawn twice.
    if (fitWidth_)
        zoom_ = fitWidthZoom();
    showPage(0);
}

// Serves the next save only: askSavePath returns this path without a dialog and clears it.
void PreviewWindow::setNextSavePath(const QString &path)
{
    nextSavePath_ = path;
}

// Takes ownership of the new pages; null means the empty document. A document given to the
// constructor belongs to the caller and is merely no longer used.
void PreviewWindow::setDocument(std::unique_ptr<PageSource> doc)
{
    // The pages before stay alive until the new ones are in place: doc_ may point at them.
    std::unique_ptr<PageSource> before = std::move(owned_);
    owned_ = std::move(doc);
    // Relaid pages belong to the previous document and go with it. doc_ may point at them until
    // the next line, so nothing may read it in between.
    relaid_.reset();
    doc_ = owned_ ? owned_.get() : &noPages();
    printer_->setPageLayout(doc_->pageLayout());
    if (fitWidth_)
        zoom_ = fitWidthZoom();
    else if (fitPage_)
        zoom_ = fitPageZoom();
    // Keeps the reader's place where it can: page 5 stays page 5, but with only 3 new pages
    // showPage lands on page 3.
    showPage(page_);
}

// Position 0 puts the panel left of the pages. The pages keep the stretch, so they take the width
// that is left over.
void PreviewWindow::setSidePanel(QWidget *panel)
{
    body_->insertWidget(0, panel);
}

void PreviewWindow::setMailVisible(bool visible)
{
    if (mail_)
        mail_->setVisible(visible);
}

// Takes any index, counted from 0, and brings it into range. With no pages page_ becomes 0 and all
// four buttons are disabled, since 0 < -1 is false.
void PreviewWindow::showPage(int index)
{
    const int count = doc_->pageCount();
    // The inner max keeps the upper bound from being -1 for an empty document; std::clamp needs
    // its bounds in order.
    page_ = std::clamp(index, 0, std::max(0, count - 1));
    first_->setEnabled(page_ > 0);
    prior_->setEnabled(page_ > 0);
    next_->setEnabled(page_ < count - 1);
    last_->setEnabled(page_ < count - 1);
    render();
    // After render, so that the new page starts at its top; a zoom change calls render alone and
    // does not jump there.
    scroll_->verticalScrollBar()->setValue(0);
}

// Draws the current page anew at the resolution the zoom asks for instead of scaling an old image,
// which keeps text sharp.
void PreviewWindow::render()
{
    const double ratio = devicePixelRatioF();
    if (doc_->pageCount() > 0) {
        // On a screen with ratio 2, a zoom of 1.5 renders at 96 * 1.5 * 2 = 288 dpi. The ratio set
        // on the image below makes it appear at 144, the size wanted, with all its pixels used.
        // The max keeps the resolution at 1 or more.
        QImage page = renderPage(*doc_, page_, std::max(1, qRound(kScreenDpi * zoom_ * ratio)));
        page.setDevicePixelRatio(ratio);
        image_->setPixmap(QPixmap::fromImage(page));
    } else {
        image_->setPixmap(QPixmap());
    }
    image_->setVisible(doc_->pageCount() > 0);
    // The scroll area does not size the label itself, so without this it would keep the size of
    // the page before.
    image_->resize(image_->sizeHint());
    refreshToolbar();
}

// Writes the page, the count and the zoom into whichever toolbar exists. The early return matters:
// the plain toolbar has no page box or zoom list.
void PreviewWindow::refreshToolbar()
{
    const int count = doc_->pageCount();
    const int shown = count > 0 ? page_ + 1 : 0;
    const QString percent = QStringLiteral("%1%").arg(qRound(zoom_ * 100));
    if (toolbar_ == PreviewToolbar::Plain) {
        pageLabel_->setText(QStringLiteral("%1 / %2").arg(shown).arg(count));
        zoomLabel_->setText(percent);
        return;
    }
    // English grouping turns 1234 into "1,234"; pageBoxLeft takes the commas out again. Setting
    // the text does not send editingFinished, so this cannot lead back into pageBoxLeft.
    pageBox_->setText(QLocale(QLocale::English).toString(shown));
    pageCount_->setText(QStringLiteral("/ ") + QLocale(QLocale::English).toString(count));
    zoomBox_->setEditText(percent);
}

// Turns the typed text into a page and shows it: "1,200" is page 1200, and "2.6" rounds to page 3.
// Text that is no number changes nothing but the box.
void PreviewWindow::pageBoxLeft()
{
    const int count = doc_->pageCount();
    QString typed = pageBox_->text();
    typed.remove(QLatin1Char(',')).remove(QLatin1Char(' '));
    bool ok = false;
    const double number = typed.toDouble(&ok);
    if (!ok || count == 0) {
        refreshToolbar(); // nothing a page could be taken from: the box shows the page again
        return;
    }
    int page = qRound(number);
    // Compared as typed, not as rounded, because a number like 1e12 does not fit an int. The clamp
    // below still catches 0.3, which passes both tests but rounds to 0.
    if (number > count)
        page = count;
    else if (number <= 0)
        page = 1;
    showPage(std::clamp(page, 1, count) - 1);
}

// The positions are those of the list filled in buildTemplateToolbar. Three entries trigger their
// toolbar actions rather than setting the zoom here, so they also give the pages the focus.
void PreviewWindow::zoomChosen(int index)
{
    switch (index) {
    case 0: return setZoom(0.5, false);
    case 1: return setZoom(0.75, false);
    case 2: return findChild<QAction *>(QStringLiteral("ac_100"))->trigger();
    case 3: return setZoom(1.5, false);
    case 4: return setZoom(2.0, false);
    case 5: return findChild<QAction *>(QStringLiteral("ac_PageWidth"))->trigger();
    case 6: return findChild<QAction *>(QStringLiteral("ac_WholePage"))->trigger();
    default: refreshToolbar();
    }
}

// With the template toolbar, wheel turns that reach the window scroll the page even when the
// pointer is not over it. Turning up gives a positive delta and so a smaller scroll value; one
// usual notch is 120.
void PreviewWindow::wheelEvent(QWheelEvent *event)
{
    if (toolbar_ == PreviewToolbar::Plain)
        return QDialog::wheelEvent(event);
    QScrollBar *bar = scroll_->verticalScrollBar();
    bar->setValue(bar->value() - event->angleDelta().y());
    event->accept();
}

void PreviewWindow::fitWholePage()
{
    setZoom(fitPageZoom(), false);
    // Set after setZoom, which clears it; the other way round the fit would be lost at the next
    // resize.
    fitPage_ = true;
}

// Each zoom change through here also decides whether the zoom keeps following the window: fitWidth
// turns that on for the width, and the whole-page fit is switched off until fitWholePage sets it
// again.
void PreviewWindow::setZoom(double zoom, bool fitWidth)
{
    fitWidth_ = fitWidth;
    fitPage_ = false;
    zoom_ = std::clamp(zoom, kMinZoom, kMaxZoom);
    render();
}

// The zoom at which the paper, margins included, fills the width of the scroll area. A4 upright is
// 210 mm, or about 794 pixels at 96 dpi, so 1000 pixels of room give about 1.26.
double PreviewWindow::fitWidthZoom() const
{
    const double pageWidthPx = doc_->pageLayout().fullRect(QPageLayout::Millimeter).width() * kScreenDpi / 25.4;
    // Leave room for the vertical scroll bar, which a fitted page always needs, and a border.
    const int room = scroll_->width() - 2 * scroll_->frameWidth()
                     - scroll_->verticalScrollBar()->sizeHint().width() - 2 * image_->frameWidth() - 8;
    // Without a usable width, as in a very small window, the zoom is 100% rather than zero or
    // negative.
    if (pageWidthPx <= 0 || room <= 0)
        return 1;
    return room / pageWidthPx;
}

// The smaller of the two ratios, so both sides fit: upright A4 is about 794 by 1123 pixels, and
// room for 1000 by 700 gives 1.26 and 0.62, so 0.62. No room is kept for a scroll bar, since a
// page that fits needs none.
double PreviewWindow::fitPageZoom() const
{
    const QSizeF pageMm = doc_->pageLayout().fullRect(QPageLayout::Millimeter).size();
    const double widthPx = pageMm.width() * kScreenDpi / 25.4, heightPx = pageMm.height() * kScreenDpi / 25.4;
    const int border = 2 * scroll_->frameWidth() + 2 * image_->frameWidth() + 8;
    const int roomX = scroll_->width() - border, roomY = scroll_->height() - border;
    if (widthPx <= 0 || heightPx <= 0 || roomX <= 0 || roomY <= 0)
        return 1;
    return std::min(roomX / widthPx, roomY / heightPx);
}

// Only a fitted zoom follows the window; one chosen as a number stays as it is.
void PreviewWindow::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    if (fitWidth_)
        setZoom(fitWidthZoom(), true);
    else if (fitPage_)
        fitWholePage();
}

// Callers take an empty result as a cancelled save and stop without a message.
QString PreviewWindow::askSavePath(const QString &caption, const QString &suffix, const QString &filter)
{
    if (!nextSavePath_.isEmpty())
        return std::exchange(nextSavePath_, QString());
    // Owned by the preview, so that a modal window behind it never drops under the main window.
    QFileDialog dialog(this, caption);
    const QFileInfo proposed(proposedSavePath(suffix));
    return runSaveDialog(dialog, {proposed.path(), suffix, filter, proposed.fileName()});
}

// A document named "1/4" with suffix "pdf" is proposed as 1_4.pdf in the save folder.
QString PreviewWindow::proposedSavePath(const QString &suffix) const
{
    return QDir(saveFolder()).filePath(fileNameFrom(documentName_) + QLatin1Char('.') + suffix);
}

// Prints the current pages without a dialog or message box of its own; the reason for a failure
// goes back to the caller.
bool PreviewWindow::printTo(QPrinter &printer, QString *error)
{
    return print(*doc_, printer, error);
}

void PreviewWindow::printPages(bool withDialog)
{
    // A false answer ends the print before the printer is touched or a dialog opens.
    if (!aboutToPrint())
        return;
    QPrinter &printer = *printer_;
    // printer_ lives as long as the window, and page setup may have left another paper on it, so
    // the document's layout is set each time. What the print dialog sets, such as copies, likewise
    // stays on it for the next print.
    printer.setPageLayout(doc_->pageLayout());
    if (withDialog) {
        QPrintDialog dialog(&printer, this);
        dialog.setWindowTitle(QStringLiteral("인쇄"));
        // The maximum is at least 1 even without pages, so the range stays valid; print then
        // reports that there is nothing to print.
        dialog.setMinMax(1, std::max(1, doc_->pageCount()));
        dialog.setOptions(QAbstractPrintDialog::PrintPageRange | QAbstractPrintDialog::PrintCollateCopies
                          | QAbstractPrintDialog::PrintShowPageSize);
        if (dialog.exec() != QDialog::Accepted)
            return;
    }
    QString error;
    // The pages are disabled only while printing runs, and come back before a message box may
    // open.
    scroll_->setEnabled(false);
    const bool ok = printTo(printer, &error);
    scroll_->setEnabled(true);
    if (!ok)
        QMessageBox::warning(this, windowTitle(), error);
}

// Serves the PDF button and the image menu. For "gif" the filter reads "GIF", a word for picture
// and (*.gif); other than "pdf", a suffix has to be one writeImages knows.
void PreviewWindow::exportTo(const QString &suffix)
{
    const QString kind = suffix.toLower();
    const bool pdf = kind == QLatin1String("pdf");
    const QString filter = pdf ? kPdfFilter
                               : QStringLiteral("%1 그림 (*.%2)").arg(kind.toUpper(), kind);
    const QString path = askSavePath(pdf ? QStringLiteral("PDF로 저장") : QStringLiteral("그림으로 저장"), kind, filter);
    if (path.isEmpty())
        return;
    QString error;
    scroll_->setEnabled(false);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool ok = pdf ? writePdf(*doc_, path, &error) : writeImages(*doc_, path, 150, &error);
    // Override cursors stack, so each one set needs its restore; done here, the message box that
    // saved may open has the normal cursor.
    QApplication::restoreOverrideCursor();
    scroll_->setEnabled(true);
    saved(ok, path, error);
}

// The common end of the exports: a signal on success, a warning on failure. The path is the one
// chosen; with several pages, writeImages derives numbered names from it.
void PreviewWindow::saved(bool ok, const QString &path, const QString &error)
{
    if (ok)
        emit fileSaved(path);
    else
        QMessageBox::warning(this, windowTitle(), error);
}

// The dialog edits printer_ directly, so it is given the document's layout first, and after
// acceptance relayPages reads the new one from there. Cancelling leaves the pages alone.
void PreviewWindow::pageSetup()
{
    printer_->setPageLayout(doc_->pageLayout());
    QPageSetupDialog dialog(printer_.get(), this);
    dialog.setWindowTitle(QStringLiteral("페이지 설정"));
    if (dialog.exec() == QDialog::Accepted)
        relayPages();
}

void PreviewWindow::printDocument()
{
    printPages(true);
}

void PreviewWindow::exportPdf()
{
    const QString path = askSavePath(QStringLiteral("PDF로 저장"), QStringLiteral("pdf"),
                                     kPdfFilter);
    if (path.isEmpty())
        return;
    QString error;
    const bool ok = writePdf(*doc_, path, &error);
    saved(ok, path, error);
}

// PNG is proposed, but the extension of the chosen path decides the format in writeImages.
void PreviewWindow::exportImage()
{
    const QString path = askSavePath(QStringLiteral("그림으로 저장"), QStringLiteral("png"),
                                     QStringLiteral("PNG 그림 (*.png);;JPEG 그림 (*.jpg *.jpeg)"));
    if (path.isEmpty())
        return;
    QString error;
    const bool ok = writeImages(*doc_, path, 150, &error);
    saved(ok, path, error);
}

void PreviewWindow::exportXlsx()
{
    if (!xlsx_)
        return;
    const QString path = askSavePath(QStringLiteral("엑셀로 저장"), QStringLiteral("xlsx"),
                                     kXlsxFilter);
    if (path.isEmpty())
        return;
    QString error;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool ok = xlsx_(path, &error);
    QApplication::restoreOverrideCursor();
    // The exporter may fail without giving a reason; the general text then stands in, so the
    // warning is not blank. On success saved ignores it.
    saved(ok, path, error.isEmpty() ? QStringLiteral("엑셀 파일을 저장하지 못했습니다.") : error);
}

} // namespace kovantu::report
