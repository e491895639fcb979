// The money and discount tabs of the deal entry, the remaining amount and the discount rate.

#include "deals/entry/deal.h"

#include "app/dbmdl.h"
#include "app/settings.h"
#include "deals/entry/deal_internal.h"
#include "deals/entry/dealloaders.h"
#include "deals/entry/dealrate.h"
#include "platform/apptitle.h"
#include "platform/grid/grid.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFrame>
#include <QLineEdit>
#include <QMessageBox>
#include <QTabWidget>

namespace kovantu::app {

namespace {
const QString kDeleteQuestion = QStringLiteral("정말로 삭제 하시겠습니까?");
} // namespace

// ---------------------------------------------------------------- display

void TDeal_f::showMoneyRows()
{
    // Records are built in the order of st.suGrid1TV1, and the click, save and delete handlers use
    // a record number as an index into that vector, so both must keep the same order.
    grid::GridModel &m = suGrid1TV1->model();
    std::vector<grid::Record> rows;
    for (const MoneyRow &r : st.suGrid1TV1) {
        grid::Record rec(size_t(m.columnCount()));
        rec[size_t(m.columnIndex(su::bookscode))] = r.bookscode;
        rec[size_t(m.columnIndex(su::books))] = r.books;
        rec[size_t(m.columnIndex(su::sum))] = r.sum;
        rec[size_t(m.columnIndex(su::bono))] = r.bono;
        rows.push_back(std::move(rec));
    }
    suGrid1TV1->setRows(std::move(rows));
    // The total comes ready-made from the state, so SumMoneyRows has to run before this after the
    // rows change.
    ced_su_sum->setValue(st.ced_su_sum);
}

void TDeal_f::showDiscountRows()
{
    grid::GridModel &m = haGrid1TV1->model();
    std::vector<grid::Record> rows;
    for (const DiscountRow &r : st.haGrid1TV1) {
        grid::Record rec(size_t(m.columnCount()));
        rec[size_t(m.columnIndex(ha::JONG))] = r.jong;
        rec[size_t(m.columnIndex(ha::SUM))] = r.sum;
        // An id of 0 belongs to a row that ac_sav_halExecute has just added, and it is shown as an
        // empty cell rather than as a number.
        rec[size_t(m.columnIndex(ha::ID))] = r.id == 0 ? QVariant() : QVariant(r.id);
        rec[size_t(m.columnIndex(ha::GBCODEFIRST))] = r.gbcodefirst;
        rows.push_back(std::move(rec));
    }
    haGrid1TV1->setRows(std::move(rows));
    ced_hal_sum->setValue(st.ced_hal_sum);
}

void TDeal_f::showMoneyEditor()
{
    edt_bookscode->setText(st.edt_bookscode);
    edt_books->setText(st.edt_books);
    ced_won->setValue(st.ced_won);
}

void TDeal_f::showDiscountEditor()
{
    cmb_hal_jong->setCurrentIndex(std::clamp(st.cmb_hal_jong, 0, cmb_hal_jong->count() - 1));
    ced_hal_won->setValue(st.ced_hal_won);
}

// ---------------------------------------------------------------- money rows

void TDeal_f::suGrid1TV1CellClick(int record)
{
    if (record < 0 || record >= int(st.suGrid1TV1.size()))
        return;
    const MoneyRow &r = st.suGrid1TV1[size_t(record)];
    // The "edt" state and suDelLine_ work as a pair: together they make the next save overwrite
    // this row instead of appending one.
    st.SuContentInputState = QStringLiteral("edt");
    suDelLine_ = record;
    // The editor widgets filled below do not hold the book's number, so it is kept in the state
    // for ac_sav_suExecute, which refuses to save while it is 0.
    st.bo_no = r.bono;
    edt_bookscode->setText(r.bookscode);
    edt_books->setText(r.books);
    ced_won->setValue(r.sum);
}

void TDeal_f::ac_add_suExecute()
{
    // ClearMoneyEditor is given only the state, so showMoneyEditor must follow to carry the
    // cleared values to the widgets.
    ClearMoneyEditor(st);
    showMoneyEditor();
    edt_books->setFocus();
}

void TDeal_f::ac_cns_suExecute()
{
    ac_add_suExecute();
}

void TDeal_f::ac_edt_suExecute()
{
    // suDelLine_ is left alone, so the row to be overwritten is still the one clicked last.
    st.SuContentInputState = QStringLiteral("edt");
    edt_books->setFocus();
}

void TDeal_f::moneyRowsChanged()
{
    // Summing comes first because showMoneyRows displays the stored total. The editor is cleared
    // only here, so callers must have taken its values beforehand.
    SumMoneyRows(st);
    showMoneyRows();
    ClearMoneyEditor(st);
    showMoneyEditor();
    // A stored deal needs this flag because holdsUnsavedRows goes by the flags in "edt" mode; a
    // new deal is judged by whether its grids hold rows.
    if (st.InputState == QLatin1String("edt"))
        st.SuEditCheck = QStringLiteral("yes");
    edt_books->setFocus();
}

void TDeal_f::ac_sav_suExecute()
{
    // Text in edt_books is not enough: the row needs the number of a chosen book, and 0 means that
    // none is chosen.
    if (st.bo_no == 0) {
        inform(QStringLiteral("결제 장부가 선택되지 않았습니다.\n\n장부 입력란의 버튼을 클릭하여 결제 장부를 선택하세요."));
        edt_books->setFocus();
        return;
    }
    // Commits text still being typed, so that value() returns the amount seen on screen.
    ced_won->interpretText();
    MoneyRow row{edt_bookscode->text(), edt_books->text(), ced_won->value(), st.bo_no};
    int at;
    // The index is checked against the current size because rows may have been deleted since the
    // click. With two rows left, a remembered index of 2 fails the test and the row is appended,
    // becoming index 2 itself.
    if (st.SuContentInputState == QLatin1String("edt") && suDelLine_ >= 0 &&
        suDelLine_ < int(st.suGrid1TV1.size())) {
        st.suGrid1TV1[size_t(suDelLine_)] = row;
        at = suDelLine_;
    } else {
        st.suGrid1TV1.push_back(row);
        at = int(st.suGrid1TV1.size()) - 1;
    }
    moneyRowsChanged();
    // Has to follow moneyRowsChanged, which replaces the grid's records and moves the focus to
    // edt_books.
    suGrid1TV1->focusRecord(at);
}

void TDeal_f::ac_del_suExecute()
{
    if (st.suGrid1TV1.empty() || !askYes(kDeleteQuestion))
        return;
    // Deletion goes by the focused grid row, not by suDelLine_, so the row open in the editor
    // plays no part.
    const int row = focusedRow(suGrid1TV1);
    if (row < 0 || row >= int(st.suGrid1TV1.size())) {
        inform(QStringLiteral("수금(지불) 자료를 삭제할 수 없습니다. 확인하시고 다시 시도하세요."));
        return;
    }
    st.suGrid1TV1.erase(st.suGrid1TV1.begin() + row);
    moneyRowsChanged();
}

// ---------------------------------------------------------------- discount rows

void TDeal_f::haGrid1TV1CellClick(int record)
{
    if (record < 0 || record >= int(st.haGrid1TV1.size()))
        return;
    const DiscountRow &r = st.haGrid1TV1[size_t(record)];
    st.HaContentInputState = QStringLiteral("edt");
    haDelLine_ = record;
    ced_hal_won->setValue(r.sum);
    // The kind is looked up by its code, not its label. A code the box does not offer leaves the
    // current selection as it was.
    const int kind = cmb_hal_jong->findData(r.gbcodefirst);
    if (kind >= 0)
        cmb_hal_jong->setCurrentIndex(kind);
}

void TDeal_f::ac_add_halExecute()
{
    ClearDiscountEditor(st);
    showDiscountEditor();
    cmb_hal_jong->setFocus();
}

void TDeal_f::ac_cns_halExecute()
{
    ac_add_halExecute();
}

void TDeal_f::ac_edt_halExecute()
{
    st.HaContentInputState = QStringLiteral("edt");
    cmb_hal_jong->setFocus();
}

void TDeal_f::discountRowsChanged()
{
    // Follows the same order as moneyRowsChanged: total, grid, then editor, with HaEditCheck as
    // the flag for a stored deal.
    SumDiscountRows(st);
    showDiscountRows();
    ClearDiscountEditor(st);
    showDiscountEditor();
    if (st.InputState == QLatin1String("edt"))
        st.HaEditCheck = QStringLiteral("yes");
    cmb_hal_jong->setFocus();
}

void TDeal_f::ac_sav_halExecute()
{
    ced_hal_won->interpretText();
    const DiscountRow row{cmb_hal_jong->currentText(), ced_hal_won->value(), 0,
                          cmb_hal_jong->currentData().toString()};
    int at;
    if (st.HaContentInputState == QLatin1String("edt") && haDelLine_ >= 0 &&
        haDelLine_ < int(st.haGrid1TV1.size())) {
        // Editing replaces the kind, amount and code but keeps the id. A row with id 17 stays 17
        // after a new amount is entered, although the freshly built row carries 0.
        DiscountRow &old = st.haGrid1TV1[size_t(haDelLine_)];
        const int id = old.id;
        old = row;
        old.id = id;
        at = haDelLine_;
    } else {
        st.haGrid1TV1.push_back(row);
        at = int(st.haGrid1TV1.size()) - 1;
    }
    discountRowsChanged();
    haGrid1TV1->focusRecord(at);
}

void TDeal_f::ac_del_halExecute()
{
    if (st.haGrid1TV1.empty() || !askYes(kDeleteQuestion))
        return;
    const int row = focusedRow(haGrid1TV1);
    if (row < 0 || row >= int(st.haGrid1TV1.size())) {
        inform(QStringLiteral("수금(지불)할인 자료를 삭제할 수 없습니다. 확인 후 다시 시도하세요."));
        return;
    }
    st.haGrid1TV1.erase(st.haGrid1TV1.begin() + row);
    discountRowsChanged();
}

// ---------------------------------------------------------------- remaining amount

void TDeal_f::PCL_ListChange(int index)
{
    if (showing_)
        return;
    QWidget *page = pcl_list->widget(index);
    if (page != Tab_Su && page != Tab_Hal)
        return;
    // proposeRemainingAmount works on the state alone, so both editors are read into it first,
    // including half-typed text. They are written back only when it reports a proposal.
    ced_won->interpretText();
    ced_hal_won->interpretText();
    st.ced_won = ced_won->value();
    st.ced_hal_won = ced_hal_won->value();
    if (proposeRemainingAmount(st, page == Tab_Su ? DealPage::Money : DealPage::Discount)) {
        ced_won->setValue(st.ced_won);
        ced_hal_won->setValue(st.ced_hal_won);
    }
}

// ---------------------------------------------------------------- discount rate

void TDeal_f::btn_dis_allClick()
{
    applyRate(true);
}

void TDeal_f::btn_dis_choiceClick()
{
    applyRate(false);
}

void TDeal_f::applyRate(bool allLines)
{
    // The line editor and the rate text must reach the state first, since applyDiscountRate sees
    // no widgets.
    readLineEditor();
    st.edt_discount = edt_discount->text();
    // An empty row stands for all lines. For a single line the focused row is taken, and
    // st.MaDelLine is the fallback when focusedRow returns a negative number.
    std::optional<int> row;
    if (!allLines) {
        const int focused = focusedRow(maGrid1TV1);
        row = focused >= 0 ? focused : st.MaDelLine;
    }
    const RateOutcome outcome = applyDiscountRate(dm_.FDConnection1, st, Settings(dm_.InfoData1), row);
    if (outcome.applied) {
        // Read before showGoodsLines refills the grid, so that the same record can be focused
        // again afterwards.
        const int keep = maGrid1TV1->currentRecord();
        showGoodsLines();
        showGoodsTotals();
        showLineEditor();
        if (keep >= 0 && keep < int(st.maGrid1TV1.size()))
            maGrid1TV1->focusRecord(keep);
    }
    // The message does not depend on outcome.applied: an applied rate may still bring one. exec()
    // blocks, so entryFocus runs only after the box is closed.
    if (!outcome.message.isEmpty()) {
        QMessageBox box(QMessageBox::Information, applicationTitle(), outcome.message, QMessageBox::Ok, this);
        if (!outcome.details.isEmpty())
            box.setDetailedText(outcome.details);
        box.exec();
    }
    if (outcome.applied)
        entryFocus();
}

} // namespace kovantu::app
