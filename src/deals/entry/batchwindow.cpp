/*
 * Supplies the pieces that the batch entry windows put together: a title bar, row shading, paired
 * code and name pick columns, and the box for a failed save. The pick columns work in two stages.
 * codeNames reduces employees or books to key, code and name, and setCodeNameItems offers that
 * list in both columns; after an edit, pickCodeName looks the chosen text up in a list again. Both
 * need the same list, or a text the column offered may find no entry and be cleared.
 */
#include "deals/entry/batchwindow.h"

#include "app/libmain.h"
#include "app/styles.h"
#include "deals/entry/dealsave.h"
#include "platform/apptitle.h"
#include "platform/db/query.h"
#include "platform/grid/grid.h"

#include <QAction>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>

namespace kovantu::app {

BatchTitleBar batchTitleBar(QDialog &window, const QString &titleName)
{
    auto action = [&window](const char *name, const QString &caption) {
        auto *a = new QAction(caption, &window);
        a->setObjectName(QLatin1String(name));
        window.addAction(a);
        return a;
    };
    BatchTitleBar bar;
    bar.saveclose = action("ac_saveclose", QStringLiteral("완료닫기"));
    bar.help = action("ac_help", QStringLiteral("Help[F1]"));
    bar.help->setShortcut(QKeySequence(Qt::Key_F1));
    bar.close = action("ac_close", QStringLiteral("취소닫기"));

    bar.panel = new QWidget(&window);
    bar.panel->setObjectName(QStringLiteral("pnl_title"));
    bar.title = new QLabel(bar.panel);
    bar.title->setObjectName(titleName);
    QFont f = bar.title->font();
    f.setBold(true);
    f.setPointSizeF(f.pointSizeF() * 1.4);
    bar.title->setFont(f);
    auto *top = new QHBoxLayout(bar.panel);
    top->setContentsMargins(0, 0, 0, 0);
    top->addWidget(bar.title);
    top->addStretch();
    top->addWidget(actionButton(QStringLiteral("btn_saveclose"), bar.saveclose, bar.panel));
    top->addWidget(actionButton(QStringLiteral("btn_help"), bar.help, bar.panel));
    top->addWidget(actionButton(QStringLiteral("btn_close"), bar.close, bar.panel));
    return bar;
}

void shadeTickedRows(grid::Grid &grid, const QString &tickField)
{
    // Captured by value below, because the model calls the function for its rows after this one
    // has returned.
    const GridStyle checked = GridStyles{}.GridStyleChecked;
    grid.model().setRowStyle([checked, tickField](const grid::GridModel &m, int row) {
        grid::CellStyle s;
        if (m.isTicked(row, tickField))
            s.background = checked.background;
        return s;
    });
}

std::vector<CodeName> codeNames(const std::vector<PersonRow> &employees)
{
    std::vector<CodeName> list;
    list.reserve(employees.size());
    for (const PersonRow &p : employees)
        list.push_back({p.m_dano, p.m_dacode, p.m_daname});
    return list;
}

std::vector<CodeName> codeNames(const std::vector<BookRow> &books)
{
    std::vector<CodeName> list;
    list.reserve(books.size());
    for (const BookRow &b : books)
        list.push_back({b.m_bono, b.m_bocode, b.m_boname});
    return list;
}

void setCodeNameItems(grid::GridModel &model, const QString &codeField, const QString &nameField,
                      const std::vector<CodeName> &list)
{
    // The three lists run in step, with an empty entry at index 0 of each. An entry with code "12"
    // and name "Cash" shows as "12  Cash" in both columns, but stores "12" in the code column and
    // "Cash" in the name column.
    QStringList items{QString()};
    QVariantList codes{QString()}, names{QString()};
    for (const CodeName &e : list) {
        items << e.code + QStringLiteral("  ") + e.name;
        codes << e.code;
        names << e.name;
    }
    model.updateColumn(model.columnIndex(codeField), [&](grid::GridColumn &c) {
        c.items = items;
        c.itemValues = codes;
    });
    model.updateColumn(model.columnIndex(nameField), [&](grid::GridColumn &c) {
        c.items = items;
        c.itemValues = names;
    });
}

void pickCodeName(grid::GridModel &model, int record, const QString &edited, const QString &partner,
                  const QString &keyField, const std::vector<CodeName> &list, bool byCode)
{
    const QString chosen = model.value(record, edited).toString();
    const CodeName *found = nullptr;
    if (!chosen.isEmpty())
        for (const CodeName &e : list)
            if ((byCode ? e.code : e.name) == chosen) {
                // The first entry with the text decides. If its key is 0 it counts as not found
                // and the search still ends, so a later entry of the same name is not tried.
                found = e.key != 0 ? &e : nullptr;
                break;
            }
    // Clearing the edited cell keeps an unmatched text from staying beside key 0.
    if (!found)
        model.setValue(record, edited, QString());
    model.setValue(record, partner, found ? (byCode ? found->name : found->code) : QString());
    model.setValue(record, keyField, found ? found->key : 0);
}

void showBatchSaveFailure(QWidget *parent, const std::exception &e, const QString &message)
{
    const auto *dbError = dynamic_cast<const db::DbError *>(&e);
    const auto *refusal = dynamic_cast<const UserError *>(&e);
    const auto *cutOff = dynamic_cast<const DealSaveCutOff *>(&e);
    QMessageBox box(QMessageBox::Critical, applicationTitle(),
                    refusal ? refusal->message() : db::failureMessage(e, message), QMessageBox::Ok, parent);
    // The cut-off is tested before the refusal, so its details show even when the exception is a
    // UserError as well. A plain refusal gets no details, since its message already is the whole
    // text.
    if (cutOff)
        box.setDetailedText(cutOff->details());
    else if (!refusal)
        box.setDetailedText(dbError ? dbError->text() : QString::fromUtf8(e.what()));
    box.exec();
}

} // namespace kovantu::app
