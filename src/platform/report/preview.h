#pragma once

#include "platform/report/pages.h"

#include <QDialog>
#include <QString>

#include <functional>
#include <memory>

class QAction;
class QLabel;
class QPrinter;
class QScrollArea;

namespace kovantu::report {

// Where saved files go: the user's desktop folder, or the home folder where there is none.
QString desktopOrHomeFolder();

// The print preview of every report: one page at a time as a rendered image in a scroll area,
// page navigation, zoom, page setup, print and export. The document must outlive the window.
class PreviewWindow : public QDialog {
    Q_OBJECT
public:
    // Writes the caller's workbook (the grid's rows as shown) to the path; false with a reason.
    using XlsxExport = std::function<bool(const QString &path, QString *error)>;
    // The caller's document laid out again on another paper, orientation and margins.
    using Relayout = std::function<std::unique_ptr<PageSource>(const QPageLayout &layout)>;

    explicit PreviewWindow(const PageSource &doc, QWidget *parent = nullptr);
    ~PreviewWindow() override;

    // The name proposed for saved files (the report title); the window caption shows it too.
    void setDocumentName(const QString &name);
    // The printer the print dialog starts on; empty: the system's default.
    void setPrinterName(const QString &name);
    // Shows "엑셀로 저장"; without it the action is hidden.
    void setXlsxExport(XlsxExport exporter);
    // Shows "페이지 설정"; without it the action is hidden, as the pages could not follow.
    void setRelayout(Relayout relayout);
    // The next save takes this path instead of asking (callers that know the path, tests).
    void setNextSavePath(const QString &path);

    // The pages shown: the caller's document, or its re-laid copy after a page setup.
    const PageSource &document() const { return *doc_; }
    const QString &documentName() const { return documentName_; }
    // The settings that page setup edits and printing starts from.
    QPrinter &printerSettings() { return *printer_; }
    // Lays the pages out again on the paper, orientation and margins of the printer settings;
    // what accepting the page setup does.
    void relayPages();

    int currentPage() const { return page_; }
    void showPage(int index);
    double zoom() const { return zoom_; }
    // The whole page in the window, kept so as the window is resized, until the user zooms.
    void fitWholePage();

signals:
    // After an export wrote its file: the caller may offer to open it.
    void fileSaved(const QString &path);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void render();
    void setZoom(double zoom, bool fitWidth);
    double fitWidthZoom() const;
    double fitPageZoom() const;
    QString askSavePath(const QString &caption, const QString &suffix, const QString &filter);
    void saved(bool ok, const QString &path, const QString &error);
    void pageSetup();
    void printDocument();
    void exportPdf();
    void exportImage();
    void exportXlsx();

    const PageSource *doc_;
    std::unique_ptr<PageSource> relaid_;
    std::unique_ptr<QPrinter> printer_;
    QString documentName_;
    QString nextSavePath_;
    XlsxExport xlsx_;
    Relayout relayout_;
    int page_ = 0;
    double zoom_ = 1;
    bool fitWidth_ = true;
    bool fitPage_ = false;

    QScrollArea *scroll_ = nullptr;
    QLabel *image_ = nullptr;
    QLabel *pageLabel_ = nullptr;
    QLabel *zoomLabel_ = nullptr;
    QAction *first_ = nullptr, *prior_ = nullptr, *next_ = nullptr, *last_ = nullptr;
    QAction *excel_ = nullptr;
    QAction *pageSetup_ = nullptr;
};

} // namespace kovantu::report
