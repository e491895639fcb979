#pragma once

// What the batch windows over every customer in trade (일괄 수금/지불, 일괄 할인) share: the
// title bar with its three actions, the ticked rows' shading, the code-and-name pick columns
// and the failure box of a save.

#include "app/dbmdl.h"

#include <QString>

#include <exception>
#include <vector>

class QAction;
class QDialog;
class QLabel;
class QWidget;

namespace kovantu::grid {
class Grid;
class GridModel;
} // namespace kovantu::grid

namespace kovantu::app {

struct BatchTitleBar {
    QWidget *panel = nullptr; // "pnl_title"
    QLabel *title = nullptr;
    QAction *saveclose = nullptr, *help = nullptr, *close = nullptr;
};

// The bold title (named titleName) with "완료닫기", "Help[F1]" and "취소닫기" beside it, the
// actions added to the window so that their shortcuts work anywhere in it.
BatchTitleBar batchTitleBar(QDialog &window, const QString &titleName);

// Ticked rows take the checked style's background.
void shadeTickedRows(grid::Grid &grid, const QString &tickField);

// One entry of a pick list: a record's key, code and name.
struct CodeName {
    int key = 0;
    QString code, name;
};
std::vector<CodeName> codeNames(const std::vector<PersonRow> &employees);
std::vector<CodeName> codeNames(const std::vector<BookRow> &books);

// The code and the name column pick from the list (an empty first item); each shows
// "code  name".
void setCodeNameItems(grid::GridModel &model, const QString &codeField, const QString &nameField,
                      const std::vector<CodeName> &list);

// The code (byCode) or name cell of the record was edited: the entry it names fills the partner
// cell and the key; an empty text, or one the list lacks, clears the cell and leaves key 0.
void pickCodeName(grid::GridModel &model, int record, const QString &edited, const QString &partner,
                  const QString &keyField, const std::vector<CodeName> &list, bool byCode);

// The write failed: a refusal or a cut-off connection in its own words (UserError), any other
// failure as the message (the busy message when others held the rows), the engine's text as
// details.
void showBatchSaveFailure(QWidget *parent, const std::exception &e, const QString &message);

} // namespace kovantu::app
