#pragma once

#include "platform/report/pages.h"

#include <QDialog>
#include <QString>

#include <functional>
#include <memory>

class QAction;
class QComboBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPrinter;
class QScrollArea;
class QToolBar;

namespace kovantu::report {

// The toolbar a preview shows. Plain: the grid and band reports' (print through the dialog,
// page setup, PDF, image, workbook, pages, zoom steps). Template: the template prints' (page box
// edt_PageNo with lab_pagecount, first/prior/next/last, zoom out/in by a quarter, the zoom box
// ZoomCB, page width, whole page, 100%, "그림" with JPG/GIF/BMP, PDF, 메일, print through the
// dialog, print at once, close).
enum class PreviewToolbar { Plain, Template };

// The print preview of every report: one page at a time as a rendered image in a scroll area,
// page navigation, zoom, page setup, print and export. A document given by reference must
// outlive the window; one given by setDocument is owned.
class PreviewWindow : public QDialog {
    Q_OBJECT
public:
    // Writes the caller's workbook (the grid's rows as shown) to the path; false with a reason.
    using XlsxExport = std::function<bool(const QString &path, QString *error)>;
    // The caller's document laid out again on another paper, orientation and margins.
    using Relayout = std::function<std::unique_ptr<PageSource>(const QPageLayout &layout)>;

    explicit PreviewWindow(const PageSource &doc, QWidget *parent = nullptr);
    // Without pages until setDocument; the toolbar of the kind.
    explicit PreviewWindow(PreviewToolbar toolbar, QWidget *parent = nullptr);
    ~PreviewWindow() override;

    PreviewToolbar toolbarKind() const { return toolbar_; }
    // Replaces the pages shown (a rebuild); the window owns them. The page shown stays where it
    // still exists, the zoom stays. Null shows no pages.
    void setDocument(std::unique_ptr<PageSource> doc);
    // A panel at the left of the pages (the template prints' settings).
    void setSidePanel(QWidget *panel);
    // Template toolbar: shows "메일" (hidden until then).
    void setMailVisible(bool visible);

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
    // A zoom, within the window's limits (a quarter to four times), in normal mode.
    void setZoomFactor(double zoom) { setZoom(zoom, false); }
    // The whole page in the window, kept so as the window is resized, until the user zooms.
    void fitWholePage();
    // The page width in the window, kept so as the window is resized, until the user zooms.
    void fitPageWidth() { setZoom(fitWidthZoom(), true); }
    static constexpr double kMinZoom = 0.25, kMaxZoom = 4.0;

    // The print through the dialog or at once; the export of the pages shown to a file of the
    // suffix ("pdf", "jpg", "gif", "bmp", "png"), through the file dialog unless a next save path
    // is set.
    void printPages(bool withDialog);
    void exportTo(const QString &suffix);

signals:
    // After an export wrote its file: the caller may offer to open it.
    void fileSaved(const QString &path);

protected:
    void resizeEvent(QResizeEvent *event) override;
    // Template toolbar: the mouse wheel over the window scrolls the pages by its delta.
    void wheelEvent(QWheelEvent *event) override;

    // Before a print: the owner rebuilds its pages or chooses the printer (printerSettings());
    // false stops the print.
    virtual bool aboutToPrint() { return true; }
    // The document to the printer, the preview locked meanwhile.
    virtual bool printTo(QPrinter &printer, QString *error);
    // The path the save dialog proposes for a suffix; the default: the save folder and the
    // document name.
    virtual QString proposedSavePath(const QString &suffix) const;
    // "메일" of the template toolbar.
    virtual void mailRequested() {}

private:
    void buildPlainToolbar(QToolBar *bar);
    void buildTemplateToolbar(QToolBar *bar);
    void buildBody(QToolBar *bar);
    void refreshToolbar();
    void pageBoxLeft();
    void zoomChosen(int index);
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

    PreviewToolbar toolbar_ = PreviewToolbar::Plain;
    const PageSource *doc_;
    std::unique_ptr<PageSource> relaid_;
    std::unique_ptr<PageSource> owned_;
    std::unique_ptr<QPrinter> printer_;
    QString documentName_;
    QString nextSavePath_;
    XlsxExport xlsx_;
    Relayout relayout_;
    int page_ = 0;
    double zoom_ = 1;
    bool fitWidth_ = true;
    bool fitPage_ = false;

    QHBoxLayout *body_ = nullptr;
    QScrollArea *scroll_ = nullptr;
    QLabel *image_ = nullptr;
    QLabel *pageLabel_ = nullptr;
    QLabel *zoomLabel_ = nullptr;
    QAction *first_ = nullptr, *prior_ = nullptr, *next_ = nullptr, *last_ = nullptr;
    QAction *excel_ = nullptr;
    QAction *pageSetup_ = nullptr;
    // Template toolbar.
    QLineEdit *pageBox_ = nullptr;
    QLabel *pageCount_ = nullptr;
    QComboBox *zoomBox_ = nullptr;
    QAction *mail_ = nullptr;
};

} // namespace kovantu::report
