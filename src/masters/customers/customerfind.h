#pragma once

#include "app/libmain.h"
#include "app/picking.h"
#include "app/programfolder.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <utility>
#include <vector>

class QComboBox;

namespace kovantu::app {

class Tdbmdl_f;

// ---------------------------------------------------------------- the customer picker

// The chosen row as the list holds it. Price level and tax type are the stored letters, never
// words turned back into letters.
struct CustomerPick {
    int cu_no = 0;
    QString cu_code, cu_nick, cu_name, cu_tel1, cu_tel2, cu_fax, cu_saupcode, cu_subcode, cu_daepyo,
        cu_cpost, cu_cadd1, cu_cadd2, cu_uptae, cu_jongmok, cu_cudamdang, cu_handphon, cu_email,
        cu_cudamdang2, cu_handphon2, cu_email2;
    qint64 nowwon = 0;  // the present balance, as a whole number
    qint64 safewon = 0; // the balance limit, as a whole number
    QString cu_class;   // PriceLevel letter as stored
    QString cu_tax;     // TaxType letter as stored
    int cu_da_no = 0;
    QString da_name;    // the employee in charge, empty when none
};

// Writes the pick into the window named by the tag (a value of CustomerPickCaller). False when
// the tag names no window or the window is not open: nothing is written. The employee lookup
// throws db::DbError; what was written before stays written.
bool writeCustomerPick(Tdbmdl_f &dm, const QString &tag, const CustomerPick &pick);

class TCustomerFind_f : public PickerDialog {
    Q_OBJECT
public:
    explicit TCustomerFind_f(Tdbmdl_f &dm, const ProgramFolder &folder = ProgramFolder(),
                             QWidget *parent = nullptr);

    static QStringList searchModes(); // the items of cmb_find, in order

    QComboBox *cmb_find;
    grid::Grid *cfGrid1;
    int cu_SelLine = -1;

    void acFindAllExecute() override;
    void acFiindPartExecute() override;

    // The row of a record as the choice hands it over.
    CustomerPick pickOf(int record) const;

protected:
    void prepareShow() override;
    void choose(int record) override;

private:
    void fill(const QString &sql, const std::vector<std::pair<QString, QVariant>> &params);
    QString visibilityCondition(std::vector<std::pair<QString, QVariant>> &params) const;
};

} // namespace kovantu::app
