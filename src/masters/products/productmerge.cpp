/*
 * Merges one product into another and provides the dialog in which the two are chosen. The dialog
 * registers itself as a pick window, and before a finder opens, a caller tag says which side is
 * being filled; the chosen keys come back through setFormValue into NoDelete and NoRemain.
 * ac_rightExecute checks both keys, asks the user and runs MergeProduct, which moves the lines to
 * the remaining product and then deletes the other.
 */
#include "masters/products/productmerge.h"

#include "app/dbmdl.h"
#include "app/formbinding.h"
#include "app/libmain.h"
#include "masters/products/productrecord.h"
#include "platform/apptitle.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"

#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace kovantu::app {

// Moves the lines of from to into and deletes from. The two keys must differ, because with equal
// keys the last statement would delete the very product that is to remain; ac_rightExecute refuses
// that case beforehand.
void MergeProduct(db::Database &db, int from, int into, const QString &intoCode)
{
    db::Transaction tx(db);
    // Lines moved to a key nobody holds would take their stock nowhere.
    if (!productExists(db, into))
        throw db::DbError(QStringLiteral("product %1 no longer exists").arg(into));
    // Both products before their lines, in the one order of deal writers: each moved line takes
    // stock from one and gives it to the other.
    db::lockRows(db, QStringLiteral("product"), QStringLiteral("pr_no"), {from, into});
    // Cut once to the width of pr_code, so the four tables updated with it all store the same
    // text.
    const QString code = cutProductText(QStringLiteral("pr_code"), intoCode);
    const db::Params moved{{"into", into}, {"code", code}, {"from", from}};
    // A line holds the product's code beside its key, so both change together; with the key alone
    // the line would go on showing the code of the deleted product.
    db::execWrite(db, QStringLiteral("update maechul set ch_pr_no = :into, ch_pr_code = :code where ch_pr_no = :from"),
                  moved);
    // Trash lines lose their product link and keep their code.
    db::execWrite(db, QStringLiteral("update delmc set dh_pr_no = 0 where dh_pr_no = :from"), {{"from", from}});
    db::execWrite(db, QStringLiteral("update es_detail set ed_pr_no = :into, ed_prcode = :code where ed_pr_no = :from"),
                  moved);
    db::execWrite(db,
                  QStringLiteral("update ba_detail set bad_pr_no = :into, bad_prcode = :code where bad_pr_no = :from"),
                  moved);
    db::execWrite(db,
                  QStringLiteral("update product_edit set pe_pr_no = :into, pe_pr_code = :code where pe_pr_no = :from"),
                  moved);
    // Comes last, when no row in the tables above refers to this key any longer.
    db::execWrite(db, QStringLiteral("delete from product where pr_no = :from"), {{"from", from}});
    tx.commit();
}

// Holds the function that opens the product picker. It has to be set before a merge dialog is
// constructed, because the constructor reads it once to enable the two find actions.
ProductFindOpener &productMergeFinder()
{
    static ProductFindOpener opener;
    return opener;
}

// ---- TProductMerge_f ----

namespace {

// Makes one box of a side, limited to what its database column can hold in CP949, where a Hangul
// letter takes two bytes. The pale yellow background marks the boxes that accept typing.
QLineEdit *box(QWidget *parent, const char *name, const char *column, bool typed)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    limitToCp949(e, productColumnWidth(QLatin1String(column)));
    // Only the name is typed (as the picker's search text); the rest is what the picker wrote.
    e->setReadOnly(!typed);
    if (typed)
        e->setStyleSheet(QStringLiteral("QLineEdit { background: #FFF8DC; }"));
    return e;
}

} // namespace

TProductMerge_f::TProductMerge_f(Tdbmdl_f &dm, QWidget *parent) : QDialog(parent), dm_(dm)
{
    setObjectName(QStringLiteral("ProductMerge_f"));
    setWindowTitle(QStringLiteral("품목 병합"));

    ac_right = new QAction(QStringLiteral("병합"), this);
    ac_right->setObjectName(QStringLiteral("ac_right"));
    ac_ext = new QAction(QStringLiteral("닫기"), this);
    ac_ext->setObjectName(QStringLiteral("ac_ext"));
    ac_dfind = new QAction(QStringLiteral("..."), this);
    ac_dfind->setObjectName(QStringLiteral("ac_dfind"));
    ac_rfind = new QAction(QStringLiteral("..."), this);
    ac_rfind->setObjectName(QStringLiteral("ac_rfind"));
    connect(ac_right, &QAction::triggered, this, &TProductMerge_f::ac_rightExecute);
    connect(ac_ext, &QAction::triggered, this, &TProductMerge_f::ac_extExecute);
    connect(ac_dfind, &QAction::triggered, this, &TProductMerge_f::edt_dpummyungPropertiesButtonClick);
    connect(ac_rfind, &QAction::triggered, this, &TProductMerge_f::edt_rpummyungPropertiesButtonClick);
    // The picker is another window's: without it the name boxes open nothing.
    const bool finder = bool(productMergeFinder());
    ac_dfind->setEnabled(finder);
    ac_rfind->setEnabled(finder);

    btn_ext = actionButton(QStringLiteral("btn_ext"), ac_ext, this);
    btn_ext->setMinimumSize(80, 28);
    btn_right = actionButton(QStringLiteral("btn_right"), ac_right, this);
    btn_right->setMinimumSize(80, 60);

    auto *lab_title = new QLabel(QStringLiteral("품목 병합"), this);
    lab_title->setObjectName(QStringLiteral("lab_title"));
    QFont big = font();
    big.setPixelSize(18);
    big.setBold(true);
    lab_title->setFont(big);
    auto *titleBar = new QHBoxLayout;
    titleBar->addWidget(lab_title);
    titleBar->addStretch(1);
    titleBar->addWidget(btn_ext);

    // The members are references to the dialog's own pointers, so the panel function below fills
    // edt_dcode and its neighbours directly, and one function can build both sides.
    struct Side {
        QLineEdit *&code, *&name, *&spec, *&unit;
        const char *prefix;
        QAction *find;
    };
    auto panel = [this](const QString &caption, const Side &s) {
        auto *g = new QGroupBox(caption, this);
        g->setObjectName(QStringLiteral("pnl_%1").arg(QLatin1String(s.prefix)));
        auto *grid = new QGridLayout(g);
        const QByteArray p(s.prefix);
        // The prefix gives the object names: "d" makes edt_dcode and "r" makes edt_rcode. The
        // joined bytes last until the end of the statement, long enough for box to copy them.
        s.code = box(g, ("edt_" + p + "code").constData(), "pr_code", false);
        s.name = box(g, ("edt_" + p + "pummyung").constData(), "pr_pummyung", true);
        s.spec = box(g, ("edt_" + p + "gukuk").constData(), "pr_gukuk", false);
        s.unit = box(g, ("edt_" + p + "danwi").constData(), "pr_danwi", false);
        auto *button = actionButton(QStringLiteral("btn_%1pummyung").arg(QLatin1String(s.prefix)), s.find, g);
        button->setFixedWidth(28);
        auto *nameRow = new QHBoxLayout;
        nameRow->setSpacing(0);
        nameRow->addWidget(s.name, 1);
        nameRow->addWidget(button);
        int row = 0;
        // The null entry stands for the name row, which is a layout of box and button and
        // therefore cannot be added as a widget.
        for (auto [label, field] : {std::pair<const char *, QWidget *>{"코드", s.code}, {"품명", nullptr},
                                    {"규격", s.spec}, {"단위", s.unit}}) {
            grid->addWidget(new QLabel(QString::fromUtf8(label), g), row, 0);
            if (field)
                grid->addWidget(field, row, 1);
            else
                grid->addLayout(nameRow, row, 1);
            ++row;
        }
        grid->setColumnMinimumWidth(1, 240);
        return g;
    };
    QGroupBox *left = panel(QStringLiteral("[병합 후 삭제될 품목]"),
                            {edt_dcode, edt_dpummyung, edt_dgukuk, edt_ddanwi, "d", ac_dfind});
    QGroupBox *right = panel(QStringLiteral("[병합되어 남겨질 품목]"),
                             {edt_rcode, edt_rpummyung, edt_rgukuk, edt_rdanwi, "r", ac_rfind});
    // Enter hands the typed part of the name to the finder, while the button next to the box opens
    // it with an empty search.
    connect(edt_dpummyung, &QLineEdit::returnPressed, this, [this] {
        openFinder(QStringLiteral("ProductMergeD"), edt_dpummyung->text());
    });
    connect(edt_rpummyung, &QLineEdit::returnPressed, this, [this] {
        openFinder(QStringLiteral("ProductMergeR"), edt_rpummyung->text());
    });

    auto *panels = new QHBoxLayout;
    panels->addWidget(left, 1);
    panels->addWidget(btn_right);
    panels->addWidget(right, 1);

    auto *notes = new QFrame(this);
    notes->setObjectName(QStringLiteral("pnl_notes"));
    notes->setFrameShape(QFrame::StyledPanel);
    auto *nv = new QVBoxLayout(notes);
    for (const char *line : {"[알림]", "1. 중복 등록된 품목을 하나의 품목으로 병합합니다.",
                             "2. 품목 병합을 실행하면 이미 완료된 거래 내역까지 남겨질 품목으로 병합됩니다. ",
                             "3. 품명란에서 품명의 일부를 입력한 뒤 Enter를 누르면 쉽게 품목을 선택할 수 있습니다."})
        nv->addWidget(new QLabel(QString::fromUtf8(line), notes));

    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(12, 10, 12, 12);
    v->addLayout(titleBar);
    v->addLayout(panels);
    v->addWidget(notes);

    // Registered last, when all the boxes a picker may write to exist.
    setPickWindow(QStringLiteral("TProductMerge_f"), this);
}

TProductMerge_f::~TProductMerge_f()
{
    // Another dialog may have registered under this name since, and its entry must stay.
    if (pickWindow(QStringLiteral("TProductMerge_f")) == this)
        setPickWindow(QStringLiteral("TProductMerge_f"), nullptr);
}

void TProductMerge_f::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, for instance when a minimised window is
    // restored. Running FormShow then would wipe the products already chosen.
    if (!event->spontaneous())
        FormShow();
}

void TProductMerge_f::FormShow()
{
    setWindowTitle(applicationTitle());
    clearPanels();
    edt_dpummyung->setFocus();
}

// Key 0 means that nothing is chosen, so the keys are reset together with the boxes that display
// them.
void TProductMerge_f::clearPanels()
{
    NoDelete = 0;
    NoRemain = 0;
    for (QLineEdit *e : {edt_dcode, edt_dpummyung, edt_dgukuk, edt_ddanwi, edt_rcode, edt_rpummyung, edt_rgukuk,
                         edt_rdanwi})
        e->clear();
}

// Takes the key of a chosen product; other names are ignored. A value that is not a number becomes
// 0, which counts as not chosen.
void TProductMerge_f::setFormValue(const QString &name, const QVariant &value)
{
    if (name == QLatin1String("NoDelete"))
        NoDelete = value.toInt();
    else if (name == QLatin1String("NoRemain"))
        NoRemain = value.toInt();
}

// A pick here consists of values only, so requests to call a method do nothing.
void TProductMerge_f::callMethod(const QString &) {}

void TProductMerge_f::openFinder(const QString &caller, const QString &typed)
{
    const ProductFindOpener &finder = productMergeFinder();
    // Also needed for the Enter key, which reaches this function without passing through the
    // disabled actions.
    if (!finder)
        return;
    // Must be set before the finder runs, as it tells the two sides apart.
    callerTags.ProductFindCaller = caller;
    finder(dm_, this, typed);
}

void TProductMerge_f::edt_dpummyungPropertiesButtonClick()
{
    openFinder(QStringLiteral("ProductMergeD"), QString());
}

void TProductMerge_f::edt_rpummyungPropertiesButtonClick()
{
    openFinder(QStringLiteral("ProductMergeR"), QString());
}

void TProductMerge_f::ac_rightExecute()
{
    // A name that was typed but not picked leaves its key at 0 and ends here.
    if (NoDelete == 0 || NoRemain == 0) {
        QMessageBox::critical(this, applicationTitle(), kProductMergeNotChosen);
        return;
    }
    if (NoDelete == NoRemain) {
        QMessageBox::critical(this, applicationTitle(), kProductMergeSame);
        return;
    }
    // Any answer but Yes, closing the box included, leaves everything as it is.
    if (QMessageBox::question(this, applicationTitle(), kProductMergeQuestion, QMessageBox::Yes | QMessageBox::No)
        != QMessageBox::Yes)
        return;
    try {
        // The code written to the moved lines is the one shown in the box of the remaining
        // product.
        db::withTransaction(dm_.FDConnection1,
                            [&] { MergeProduct(dm_.FDConnection1, NoDelete, NoRemain, edt_rcode->text()); });
    } catch (const db::DbError &e) {
        QMessageBox box(QMessageBox::Warning, applicationTitle(), kProductMergeFailed, QMessageBox::Ok, this);
        box.setDetailedText(e.text());
        box.exec();
        return; // both choices stay for another try
    }
    // Reached only after a successful merge. The key of the deleted product must not stay behind,
    // and the empty panels are ready for the next pair.
    clearPanels();
    edt_dpummyung->setFocus();
}

void TProductMerge_f::ac_extExecute()
{
    // The dialog closes as rejected even after successful merges, so its result does not tell
    // whether any took place.
    reject();
}

} // namespace kovantu::app
