// The goods tab of the deal entry: the line editor, the grid's lines, the chooser and the
// barcode box.

#include "deals/entry/deal.h"

#include "app/codewords.h"
#include "app/dbmdl.h"
#include "app/libmain.h"
#include "app/settings.h"
#include "deals/entry/deal_internal.h"
#include "deals/entry/dealloaders.h"
#include "deals/entry/dealwarnings.h"
#include "deals/entry/lineamount.h"
#include "platform/apptitle.h"
#include "platform/grid/grid.h"
#include "platform/text/cp949.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTreeView>

#include <utility>

namespace kovantu::app {

namespace {

const QString kDeleteQuestion = QStringLiteral("정말로 삭제 하시겠습니까?");

} // namespace

int TDeal_f::focusedRow(const grid::Grid *g) const
{
    return g->currentRecord();
}

// No is the default button, so a stray Enter discards or deletes nothing. Any answer other than
// Yes counts as no.
bool TDeal_f::askYes(const QString &question)
{
    return QMessageBox::question(this, applicationTitle(), question, QMessageBox::Yes | QMessageBox::No,
                                 QMessageBox::No) == QMessageBox::Yes;
}

void TDeal_f::inform(const QString &message)
{
    QMessageBox::information(this, applicationTitle(), message);
}

void TDeal_f::showDbError(const std::exception &e)
{
    // A database error brings its own text; what() of any other exception is read as UTF-8.
    const auto *dbe = dynamic_cast<const db::DbError *>(&e);
    QMessageBox box(QMessageBox::Critical, applicationTitle(),
                    dbe ? dbe->text() : QString::fromUtf8(e.what()), QMessageBox::Ok, this);
    box.exec();
}

// ---------------------------------------------------------------- grid and editor display

void TDeal_f::showGoodsLines()
{
    // The grid is rebuilt whole from st, in the same order. A record number is therefore also an
    // index into st.maGrid1TV1, which clicking, deleting and moving rely on.
    grid::GridModel &m = maGrid1TV1->model();
    std::vector<grid::Record> rows;
    rows.reserve(st.maGrid1TV1.size());
    for (const GoodsLine &l : st.maGrid1TV1) {
        grid::Record r(size_t(m.columnCount()));
        // Cells are found by field name, so the order of the grid's columns does not matter here.
        // Each field named below must exist in the model, because its index is used directly.
        auto put = [&](const QString &field, const QVariant &v) { r[size_t(m.columnIndex(field))] = v; };
        put(ma::CODE, l.code);
        put(ma::PUMMYUNG, l.pummyung);
        put(ma::GUKUK, l.gukuk);
        put(ma::DANWI, l.danwi);
        put(ma::SU, l.su);
        put(ma::DAN, l.dan);
        put(ma::GUM, l.gum);
        put(ma::VAT, l.vat);
        put(ma::SUM, l.sum);
        // An id of 0 is shown as an empty cell, and so is an edno of 0 below.
        put(ma::ID, l.id == 0 ? QVariant() : QVariant(l.id));
        put(ma::PRVAT, l.prvat);
        put(ma::PRNO, l.prno);
        put(ma::EDNO, l.edno == 0 ? QVariant() : QVariant(l.edno));
        rows.push_back(std::move(r));
    }
    maGrid1TV1->setRows(std::move(rows));
}

void TDeal_f::showLineEditor()
{
    // The old flag is put back rather than cleared: when a caller has already set showing_, its
    // handlers must stay quiet after this returns.
    const bool was = showing_;
    showing_ = true;
    edt_prbarcode->setText(st.edt_prbarcode);
    edt_code->setText(st.edt_code);
    edt_pummyung->setText(st.edt_pummyung);
    edt_gukuk->setText(st.edt_gukuk);
    edt_danwi->setText(st.edt_danwi);
    // A state value of -1 selects the first choice, and one past the end selects the last.
    cmb_tax->setCurrentIndex(std::clamp(st.cmb_tax, 0, cmb_tax->count() - 1));
    ced_salesu->setValue(st.ced_salesu);
    ced_saledan->setValue(st.ced_saledan);
    ced_salegum->setValue(st.ced_salegum);
    ced_salevat->setValue(st.ced_salevat);
    ced_salesum->setValue(st.ced_salesum);
    showing_ = was;
    holdLineInputs();
}

void TDeal_f::readLineEditor()
{
    st.edt_prbarcode = edt_prbarcode->text();
    st.edt_code = edt_code->text();
    st.edt_pummyung = edt_pummyung->text();
    st.edt_gukuk = edt_gukuk->text();
    st.edt_danwi = edt_danwi->text();
    st.cmb_tax = cmb_tax->currentIndex();
    // Commits text still being typed, which value() might not reflect yet. This can emit
    // valueChanged, whose handlers may rewrite other amounts, so all five boxes are settled before
    // the first is read.
    for (QDoubleSpinBox *b : {ced_salesu, ced_saledan, ced_salegum, ced_salevat, ced_salesum})
        b->interpretText();
    st.ced_salesu = ced_salesu->value();
    st.ced_saledan = ced_saledan->value();
    st.ced_salegum = ced_salegum->value();
    st.ced_salevat = ced_salevat->value();
    st.ced_salesum = ced_salesum->value();
}

void TDeal_f::showGoodsTotals()
{
    ced_sumgum->setValue(st.ced_sumgum);
    ced_sumvat->setValue(st.ced_sumvat);
    ced_mae_sum->setValue(st.ced_mae_sum);
}

void TDeal_f::clearLineEditor()
{
    // Reading first means that whatever ClearLineEditor leaves alone comes back as the user last
    // typed it, not as an older copy in st.
    readLineEditor();
    ClearLineEditor(st);
    showLineEditor();
}

void TDeal_f::markGoodsEdited()
{
    if (st.InputState == QLatin1String("edt"))
        st.MaEditCheck = QStringLiteral("yes");
}

// ---------------------------------------------------------------- the line's amounts

namespace {

// A box's range caps what it is given: a value outside it would be shown and stored capped.
bool holds(const QDoubleSpinBox *box, double v)
{
    return v >= box->minimum() && v <= box->maximum();
}

} // namespace

// Marks the present inputs as good: recalcLine compares later typing with them, and a refusal
// still pending is dropped. Call it only when the amounts shown belong to these inputs.
void TDeal_f::holdLineInputs()
{
    heldLine_ = {ced_salesu->value(), ced_saledan->value(), cmb_tax->currentIndex()};
    refusedInput_ = nullptr;
}

// Computes the three amounts from quantity, price and tax choice and writes them all or not at
// all. Success ends in holdLineInputs; a refusal leaves heldLine_ at the last inputs that worked.
void TDeal_f::recalcLine()
{
    const int index = cmb_tax->currentIndex();
    // The position in the box is taken as the TaxType value, so the two orders must agree. An
    // index of -1, nothing selected, becomes no tax type.
    const std::optional<TaxType> tax =
        index >= 0 ? std::optional<TaxType>(TaxType(index)) : std::optional<TaxType>();
    const std::optional<LineAmounts> a =
        calcLineAmounts(ced_salesu->value(), ced_saledan->value(), tax, Settings(dm_.InfoData1));
    if (!a && !tax) {
        holdLineInputs(); // no tax choice: the boxes stay as they are
        return;
    }
    const bool was = showing_;
    showing_ = true;
    // All three boxes are tested before any is written, so a line never shows a new supply amount
    // beside an old total.
    if (!a || !holds(ced_salegum, a->supply) || !holds(ced_salevat, a->vat) || !holds(ced_salesum, a->total)) {
        // A typed quantity or price stays as typed, for the user to mend; the line keeps its
        // last amounts and is not saved until then. A tax choice goes back.
        const bool suTyped = ced_salesu->value() != heldLine_.su;
        // With 10 at 500 held, changing only the price blames the price box, and changing only the
        // tax choice blames neither. If both numbers differ, the quantity is blamed when it has
        // the focus, otherwise the price.
        const bool danTyped = ced_saledan->value() != heldLine_.dan;
        QDoubleSpinBox *typed = suTyped && (ced_salesu->hasFocus() || !danTyped) ? ced_salesu
                                : danTyped                                       ? ced_saledan
                                                                                 : nullptr;
        if (typed)
            refusedInput_ = typed;
        else
            cmb_tax->setCurrentIndex(heldLine_.tax);
        // Restored before the message, which runs its own event loop: handlers that fire meanwhile
        // must not take the boxes as still being filled.
        showing_ = was;
        inform(kLineAmountRefused);
        if (typed)
            typed->setFocus();
        return;
    }
    ced_salegum->setValue(a->supply);
    ced_salevat->setValue(a->vat);
    ced_salesum->setValue(a->total);
    showing_ = was;
    holdLineInputs();
}

void TDeal_f::ced_salesuPropertiesChange()
{
    if (showing_)
        return;
    // On a return a quantity typed for a new line turns negative at once.
    const bool returnKind = st.mae_gerae == QLatin1String("C") || st.mae_gerae == QLatin1String("D");
    // Typing 3 gives -3, while -3 stays as it is. A line loaded for editing keeps the sign the
    // user types, since its state is not "ins". The flag stops setValue from entering this handler
    // again.
    if (st.MaContentInputState == QLatin1String("ins") && returnKind && ced_salesu->value() > 0) {
        const bool was = showing_;
        showing_ = true;
        ced_salesu->setValue(-ced_salesu->value());
        showing_ = was;
    }
    recalcLine();
    // Rewriting the number can move the cursor, so it goes back to the end for the next digit. The
    // inner edit is looked up as a child because a spin box's lineEdit() is protected.
    if (auto *e = ced_salesu->findChild<QLineEdit *>())
        e->setCursorPosition(int(e->text().size()));
}

// For a supply amount or VAT corrected by hand: only the total follows. Running recalcLine here
// would overwrite the correction with amounts worked out from quantity and price.
void TDeal_f::ced_salegumExit()
{
    if (showing_)
        return;
    const bool was = showing_;
    showing_ = true;
    ced_salesum->setValue(correctedTotal(ced_salegum->value(), ced_salevat->value()));
    showing_ = was;
}

// ---------------------------------------------------------------- product boxes

void TDeal_f::edt_codeKeyPress()
{
    // When ticked, the product is typed by hand: pr_no 0 cuts the tie to any product chosen
    // before, and the focus walks from code to name, size and unit. Otherwise the typed text goes
    // to the chooser.
    if (cb_pummyung->isChecked()) {
        st.pr_no = 0;
        edt_pummyung->setFocus();
        return;
    }
    openChooser(QString(), 0, edt_code->text());
}

void TDeal_f::edt_pummyungKeyPress()
{
    if (cb_pummyung->isChecked()) {
        st.pr_no = 0;
        edt_gukuk->setFocus();
        return;
    }
    openChooser(QString(), 1, edt_pummyung->text());
}

void TDeal_f::edt_gukukKeyPress()
{
    if (cb_pummyung->isChecked()) {
        st.pr_no = 0;
        edt_danwi->setFocus();
        return;
    }
    openChooser(QString(), 1, edt_gukuk->text());
}

void TDeal_f::ac_Previous2Execute()
{
    openChooser(QStringLiteral("Pre"), 1, edt_pummyung->text());
}

void TDeal_f::ac_AssignmentExecute()
{
    openChooser(QStringLiteral("Assign"), 1, edt_pummyung->text());
}

void TDeal_f::openChooser(const QString &modeSuffix, int findColumn, const QString &text)
{
    // The deal kind picks the chooser's mode: A and D give sale, B and C give buy. Kind D with the
    // suffix "Assign" becomes "DealSaleAssign".
    if (st.mae_gerae == QLatin1String("A") || st.mae_gerae == QLatin1String("D"))
        callerTags.ProductPickMode = QStringLiteral("DealSale") + modeSuffix;
    else if (st.mae_gerae == QLatin1String("B") || st.mae_gerae == QLatin1String("C"))
        callerTags.ProductPickMode = QStringLiteral("DealBuy") + modeSuffix;
    // The opener is a hook that may be unset, and then the request simply ends here.
    const ProductChooserOpener &opener = productChooserOpener();
    if (!opener)
        return;
    ProductChoiceRequest request;
    request.mode = callerTags.ProductPickMode;
    request.cu_no = st.cu_no;
    request.clas = st.clas;
    request.findColumn = findColumn;
    request.findText = text;
    // The window is passed twice, as itself and as the target through which the choice comes back.
    opener(this, *this, request);
}

void TDeal_f::writeChosenLine(const ChosenLine &line)
{
    {
        const bool was = showing_;
        showing_ = true; // the tick from a choice moves no focus
        cb_pummyung->setChecked(line.byHand);
        showing_ = was;
    }
    // Tied to the product before the boxes are filled, since the next save takes prno from st and
    // not from a box.
    st.pr_no = line.pr_no;
    edt_code->setText(line.code);
    edt_pummyung->setText(line.pummyung);
    edt_gukuk->setText(line.gukuk);
    edt_danwi->setText(line.danwi);
    if (line.applyTaxType)
        ApplyTaxType();
    else
        cmb_tax->setCurrentIndex(std::clamp(line.taxIndex, 0, cmb_tax->count() - 1));
    ced_salesu->setValue(line.su);
    // Without a price the box keeps its number, and the amounts are worked out from that.
    if (line.hasPrice)
        ced_saledan->setValue(line.dan);
    // Needed even though the setters can trigger a recompute: setValue emits nothing when the
    // number stays the same, so a new tax choice with an equal quantity and price could leave old
    // amounts standing.
    recalcLine();
}

void TDeal_f::focusQuantity()
{
    ced_salesu->setFocus(Qt::OtherFocusReason);
    // With the number selected, the first digit typed replaces it.
    ced_salesu->selectAll();
}

void TDeal_f::saveLineEntry()
{
    ac_sav_maeExecute();
}

void TDeal_f::edt_prbarcodeKeyPress()
{
    // Enter in an empty box is no scan: products without a barcode hold an empty one.
    if (edt_prbarcode->text().trimmed().isEmpty())
        return;
    const Settings settings(dm_.InfoData1);
    std::optional<ChosenLine> line;
    try {
        line = barcodeLine(dm_.FDConnection1, edt_prbarcode->text(), st.mae_gerae, st.cu_no, st.clas,
                           settings.text(QStringLiteral("ki_maechul_dan")),
                           settings.taxTypeSource() == TaxTypeSource::Customer);
    } catch (const db::DbError &e) {
        // The barcode stays in its box, so the lookup can be tried again without another scan.
        showDbError(e);
        return;
    }
    if (!line) {
        inform(QStringLiteral("찾으려는 품목이 없습니다."));
        // Clears what an earlier product left in the editor, so that it cannot be saved in place
        // of the one not found.
        clearLineEditor();
        edt_prbarcode->setFocus();
        return;
    }
    writeChosenLine(*line);
    edt_prbarcode->clear();
    focusQuantity();
}

// ---------------------------------------------------------------- line actions

void TDeal_f::maGrid1TV1CellClick(int record)
{
    // A record outside the list loads nothing and leaves the editor as it was.
    if (record < 0 || record >= int(st.maGrid1TV1.size()))
        return;
    const GoodsLine &l = st.maGrid1TV1[size_t(record)];
    st.MaContentInputState = QStringLiteral("edt");
    // Remembers which line the editor holds; ac_sav_maeExecute replaces that one instead of adding
    // another.
    st.MaDelLine = record;
    st.pr_no = l.prno;
    edt_code->setText(l.code);
    edt_pummyung->setText(l.pummyung);
    edt_gukuk->setText(l.gukuk);
    edt_danwi->setText(l.danwi);
    // The line's own amounts stand; no recompute runs on the way, where the quantity of one line
    // and the price of the line loaded before could make amounts no box holds.
    const bool was = showing_;
    showing_ = true;
    // A letter's position in the list is its index in the tax box. An unknown letter gives -1, and
    // the box keeps its choice.
    if (const int tax = int(kTaxTypeLetters.indexOf(l.prvat)); tax >= 0)
        cmb_tax->setCurrentIndex(tax);
    ced_salesu->setValue(l.su);
    ced_saledan->setValue(l.dan);
    ced_salegum->setValue(l.gum);
    ced_salevat->setValue(l.vat);
    ced_salesum->setValue(l.sum);
    showing_ = was;
    // The loaded numbers become the ones later typing is compared with, in place of those of the
    // line shown before.
    holdLineInputs();
}

void TDeal_f::ac_add_maeExecute()
{
    clearLineEditor();
    entryFocus();
}

void TDeal_f::ac_cns_maeExecute()
{
    clearLineEditor();
    entryFocus();
}

void TDeal_f::ac_edt_maeExecute()
{
    // Only the mode changes: the line that saving replaces is still the one in MaDelLine.
    st.MaContentInputState = QStringLiteral("edt");
    entryFocus();
}

void TDeal_f::ac_sav_maeExecute()
{
    // Must come before the test of refusedInput_: committing a half-typed number can run
    // recalcLine, which may refuse it only now.
    readLineEditor();
    if (refusedInput_) {
        inform(kLineAmountRefused);
        refusedInput_->setFocus();
        return;
    }
    // Either a name or a price lets the line through to the next questions; only a line with
    // neither is turned away here.
    if (st.edt_pummyung.isEmpty() && st.ced_saledan == 0) {
        inform(QStringLiteral("입력방법에따라 정확히 입력하여야합니다.\n\n품목LIST에서 품목을 선택(마우스클릭)한 후 "
                              "수량을 입력하세요."));
        return;
    }
    // A zero quantity is allowed once confirmed, and so is a zero price below. Answering no puts
    // the focus in the box concerned and stores nothing.
    if (st.ced_salesu == 0 &&
        !askYes(QStringLiteral("수량이 입력되지 않았습니다. 수량이 0개인 상태로 계속 작업을 하겠습니까?"))) {
        ced_salesu->setFocus();
        return;
    }
    if (st.ced_saledan == 0 &&
        !askYes(QStringLiteral("단가가 입력되지 않았습니다. 단가가 0원인 상태로 계속 작업을 하겠습니까?"))) {
        ced_saledan->setFocus();
        return;
    }
    GoodsLine line;
    // The texts are cut to widths in CP949, where a Hangul syllable takes two bytes: ten syllables
    // fill twenty, not ten.
    line.code = text::cutCp949(st.edt_code, dealwidth::ProductCode);
    line.pummyung = text::cutCp949(st.edt_pummyung, dealwidth::ProductName);
    line.gukuk = text::cutCp949(st.edt_gukuk, dealwidth::ProductSize);
    line.danwi = text::cutCp949(st.edt_danwi, dealwidth::Unit);
    line.su = st.ced_salesu;
    line.dan = st.ced_saledan;
    line.gum = st.ced_salegum;
    line.vat = st.ced_salevat;
    line.sum = st.ced_salesum;
    // An index outside the list, such as -1 for no choice, is stored as "I".
    line.prvat = kTaxTypeLetters.value(st.cmb_tax, QStringLiteral("I"));
    line.prno = st.pr_no;
    int row;
    // Replaces a line only if MaDelLine still points into the list; in every other case the line
    // is added at the end.
    if (st.MaContentInputState == QLatin1String("edt") && st.MaDelLine >= 0 &&
        st.MaDelLine < int(st.maGrid1TV1.size())) {
        GoodsLine &old = st.maGrid1TV1[size_t(st.MaDelLine)];
        // The new line was built from the boxes, which hold neither id nor edno, so both are
        // carried over. Without this an edited line would lose them and look like a new one.
        line.id = old.id;
        line.edno = old.edno;
        old = line;
        row = st.MaDelLine;
    } else {
        st.maGrid1TV1.push_back(line);
        row = int(st.maGrid1TV1.size()) - 1;
    }
    SumGoodsLines(st);
    showGoodsLines();
    showGoodsTotals();
    // Only after showGoodsLines, because an added line has no record in the grid until then.
    maGrid1TV1->focusRecord(row);

    // The line is already stored, so the warnings inform and do not block. If their lookup fails,
    // the error is shown and the line stays.
    try {
        for (const QString &warning : lineSaveWarnings(dm_.FDConnection1, st, Settings(dm_.InfoData1), line))
            inform(warning);
    } catch (const db::DbError &e) {
        showDbError(e);
    }

    clearLineEditor();
    markGoodsEdited();
    entryFocus();
}

void TDeal_f::ac_del_maeExecute()
{
    if (st.maGrid1TV1.empty() || !askYes(kDeleteQuestion))
        return;
    // The row the grid's cursor stands on, wherever the cursor was moved from.
    const int row = focusedRow(maGrid1TV1);
    if (row < 0 || row >= int(st.maGrid1TV1.size())) {
        inform(QStringLiteral("매출(매입)자료를 삭제할 수 없습니다. 확인 후 다시 시도하세요."));
        return;
    }
    st.maGrid1TV1.erase(st.maGrid1TV1.begin() + row);
    SumGoodsLines(st);
    showGoodsLines();
    showGoodsTotals();
    // Stays at the same position, now taken by the following line, or steps back to the new last
    // one: deleting row 2 of three gives min(2, 1), so row 1.
    if (!st.maGrid1TV1.empty())
        maGrid1TV1->focusRecord(std::min(row, int(st.maGrid1TV1.size()) - 1));
    clearLineEditor();
    markGoodsEdited();
    entryFocus();
}

void TDeal_f::moveLine(int step)
{
    const int row = focusedRow(maGrid1TV1);
    // The first line moved up gives -1 and the last moved down gives the list's size; both leave
    // the list as it is.
    const int to = row + step;
    if (row < 0 || to < 0 || to >= int(st.maGrid1TV1.size()))
        return;
    // Only the order changes, so the totals need no new sum.
    std::swap(st.maGrid1TV1[size_t(row)], st.maGrid1TV1[size_t(to)]);
    st.MaDelLine = to;
    // Painting is held back so that the rebuilt grid appears only once the cursor is on the moved
    // line again.
    maGrid1TV1->setUpdatesEnabled(false);
    showGoodsLines();
    maGrid1TV1->focusRecord(to);
    maGrid1TV1->setUpdatesEnabled(true);
    // A changed order alone counts as an edit of the deal.
    markGoodsEdited();
}

void TDeal_f::ac_MoveUpExecute()
{
    moveLine(-1);
}

void TDeal_f::ac_MoveDownExecute()
{
    moveLine(1);
}

} // namespace kovantu::app
