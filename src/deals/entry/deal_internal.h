#pragma once

// Shared by the deal entry window's source files only.

#include <QString>

class QAction;
class QDoubleSpinBox;
class QLineEdit;
class QPushButton;
class QWidget;

namespace kovantu::app {

// Fields of the three grids.
namespace ma {
inline const QString CODE = QStringLiteral("maGrid1TV1CODE");
inline const QString PUMMYUNG = QStringLiteral("maGrid1TV1PUMMYUNG");
inline const QString GUKUK = QStringLiteral("maGrid1TV1GUKUK");
inline const QString DANWI = QStringLiteral("maGrid1TV1DANWI");
inline const QString SU = QStringLiteral("maGrid1TV1SU");
inline const QString DAN = QStringLiteral("maGrid1TV1DAN");
inline const QString GUM = QStringLiteral("maGrid1TV1GUM");
inline const QString VAT = QStringLiteral("maGrid1TV1VAT");
inline const QString SUM = QStringLiteral("maGrid1TV1SUM");
inline const QString ID = QStringLiteral("maGrid1TV1ID");
inline const QString PRVAT = QStringLiteral("maGrid1TV1PRVAT");
inline const QString PRNO = QStringLiteral("maGrid1TV1PRNO");
inline const QString EDNO = QStringLiteral("maGrid1TV1EDNO");
} // namespace ma
namespace su {
inline const QString bookscode = QStringLiteral("suGrid1TV1bookscode");
inline const QString books = QStringLiteral("suGrid1TV1books");
inline const QString sum = QStringLiteral("suGrid1TV1sum");
inline const QString bono = QStringLiteral("suGrid1TV1bono");
} // namespace su
namespace ha {
inline const QString JONG = QStringLiteral("haGrid1TV1JONG");
inline const QString SUM = QStringLiteral("haGrid1TV1SUM");
inline const QString ID = QStringLiteral("haGrid1TV1ID");
inline const QString GBCODEFIRST = QStringLiteral("haGrid1TV1GBCODEFIRST");
} // namespace ha

inline constexpr int kCustomerCollapsed = 62;
inline constexpr int kCustomerExpanded = 180;

// The date box's text, empty when it shows only the mask ("    -  -  ").
QString dateBoxText(const QLineEdit *box);

namespace dealui {
QDoubleSpinBox *numberBox(QWidget *parent, const QString &name, bool readOnly);
QLineEdit *textBox(QWidget *parent, const QString &name, int maxLength, bool readOnly);
// The ellipsis button inside a box; its object name is the box's + "Button".
QAction *ellipsis(QLineEdit *box);
QPushButton *plainButton(QWidget *parent, const QString &name, const QString &caption, const QString &hint);
} // namespace dealui

} // namespace kovantu::app
