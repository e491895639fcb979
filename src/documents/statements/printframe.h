#pragma once

// The window of every template print: the preview with the template toolbar, a scrollable
// settings panel at its left whose numbered groups the document kind adds above "적용" and
// "저장", and the steps the kinds share: the printer of a named printer box, exports named by
// the document's word and the time stamp in the documents folder, mail of the PDF, and the save
// of the kind's settings columns.

#include "app/settings.h"
#include "mail/mailsend.h"
#include "platform/report/preview.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QAction;
class QComboBox;
class QGroupBox;
class QPrinter;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace kovantu::app {
class Tdbmdl_f;
class ProgramFolder;
} // namespace kovantu::app

namespace kovantu::statements {

// The printers of this computer and the way pages reach one; tests put their own in.
struct PrinterEnvironment {
    std::function<QStringList()> installed;  // QPrinterInfo::availablePrinterNames
    std::function<QString()> defaultPrinter; // app::DefaultPrinterName
    std::function<bool(const report::PageSource &, QPrinter &, QString *error)> print; // report::print
};
PrinterEnvironment &printerEnvironment();
// Puts the program's own back.
void resetPrinterEnvironment();

// "저장" of a print window.
inline const QString kPrintSettingsSaved = QStringLiteral("저장 완료 하였습니다.");
inline const QString kPrintSettingsFailed = QStringLiteral(
    "예기치 않은 오류!!\r변경 내용을 저장하지 못했습니다.\r변경한 정보를 다시 한 번 확인하고 저장하세요.");
// The printer message, naming the panel group of the printer box ("[1. 프린터]").
QString printerNotFoundMessage(const QString &group);

class TemplatePrintWindow : public report::PreviewWindow {
    Q_OBJECT
public:
    TemplatePrintWindow(app::Tdbmdl_f &dm, const app::ProgramFolder &folder, QWidget *parent = nullptr);
    ~TemplatePrintWindow() override;

    QScrollArea *Left_pnl; // 198 pixels wide
    QAction *ac_apply, *ac_save;
    QPushButton *btn_apply, *btn_save;

    // Prepares the pages afresh from the panel's settings and shows them in place of the ones
    // before. A template that cannot be used is told in a box naming the file; the window then
    // shows no pages.
    void buildReport();
    // The same for an opener that must know the pages were made before it shows the window:
    // throws report::TemplateError; showing the window then builds nothing again.
    void prepareReport();
    // "적용": the rebuild alone. "저장": the kind's right when it has one, then the settings
    // columns in one transaction, the rebuild and "저장 완료 하였습니다."; on an error the
    // rollback and the error box; in both cases the settings copy is read again.
    void ac_applyExecute();
    void ac_saveExecute();

    // The printer a print goes to for the printer box's text: the default printer for
    // "기본프린터", the installed one of that name, else the message and the default.
    // `missing` replaces the message when the panel it names is not on screen.
    QString choosePrinter(const QString &missing = QString());
    // choosePrinter() becomes the printer of the next print.
    void takePrinter(const QString &missing = QString());
    // The printer the last print went to.
    const QString &chosenPrinter() const { return chosenPrinter_; }

    app::Tdbmdl_f &dataModule() const { return dm_; }
    const app::ProgramFolder &programFolder() const { return folder_; }

protected:
    // The pages of the document with the panel's present settings. May throw
    // report::TemplateError; null shows no pages.
    virtual std::unique_ptr<report::PageSource> buildPages() = 0;
    // The columns "저장" writes, from the panel.
    virtual app::SettingValues settingValues() const = 0;
    // The customer and addresses "메일" goes to (its kind is the one of setMailKind).
    virtual app::MailDocument mailTarget() const { return {}; }

    // A numbered group box of the panel, below the ones added before, above "적용"/"저장".
    QGroupBox *addSettingsGroup(const QString &title, const char *objectName = nullptr);
    // The box whose text names the printer: emptied and filled with "기본프린터" and the
    // installed printers, its text set to `saved`. `group` is what the printer message names.
    void setPrinterBox(QComboBox *box, const QString &saved, const QString &group);
    // The word the exports' file names start with ("거래장"); empty: the save dialog's own
    // default folder and name.
    void setExportWord(const QString &word) { exportWord_ = word; }
    // MailKind of "메일" ("A"); empty hides it.
    void setMailKind(const QString &kind);
    // The right "저장" asks of the signed-in employee first (empty: none), and the box its failure
    // shows (kPrintSettingsFailed unless set).
    void setSaveRight(const QString &column) { saveRight_ = column; }
    void setSaveFailedText(const QString &text) { saveFailedText_ = text; }

    bool aboutToPrint() override;
    bool printTo(QPrinter &printer, QString *error) override;
    QString proposedSavePath(const QString &suffix) const override;
    void mailRequested() override;
    void showEvent(QShowEvent *event) override;

private:
    app::Tdbmdl_f &dm_;
    const app::ProgramFolder &folder_;
    QVBoxLayout *groups_ = nullptr;
    QComboBox *printerBox_ = nullptr;
    QString printerGroup_;
    QString chosenPrinter_;
    QString exportWord_;
    QString mailKind_;
    QString saveRight_;
    QString saveFailedText_ = kPrintSettingsFailed;
    bool built_ = false;
};

} // namespace kovantu::statements
