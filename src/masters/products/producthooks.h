#pragma once

#include <QString>

#include <functional>

class QAbstractButton;
class QWidget;

namespace kovantu::app {

// Windows the product register opens that live in other files or later libraries; each button
// or entry stays disabled while its hook is unset.
struct ProductWindowHooks {
    // TProductDeleteMSG_f for a product with deal lines; true when the product was deleted.
    std::function<bool(QWidget *parent, int productNo)> deleteWithDeals;
    // TProductGroup_f, the group register.
    std::function<void(QWidget *parent)> groupRegister;
    // TProductGroupFind_f with the typed text; it writes the group's name and PbNo back into
    // the window registered as "TProduct_f".
    std::function<void(QWidget *parent, const QString &typed)> groupFind;
    // TProductNameEdit_f and TProductBlockDelete_f, modal; they read the register's list again
    // themselves by pressing `reloadList` (its "모두") when they finish.
    std::function<void(QWidget *parent, QAbstractButton *reloadList)> bulkEdit;
    std::function<void(QWidget *parent, QAbstractButton *reloadList)> bulkDelete;
    // TProductMerge_f, modal; the register's list stays as it is.
    std::function<void(QWidget *parent)> merge;
    // The product and group imports.
    std::function<void(QWidget *parent)> productImport;
    std::function<void(QWidget *parent)> groupImport;
};
ProductWindowHooks &productWindowHooks();

} // namespace kovantu::app
