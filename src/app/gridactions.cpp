/*
 * Gives grids their common actions: saving to a workbook, print preview and choosing by Enter.
 * Both ways to a workbook end alike, by noting the saved path and then offering to open it. The
 * save dialog belongs to the main window and is shared, so it is only lent to the window that
 * opens it.
 */
#include "app/gridactions.h"

#include <QKeyEvent>
#include <QTreeView>

#include "app/dbmdl.h"
#include "app/libmain.h"
#include "app/main.h"
#include "platform/grid/gridexport.h"
#include "platform/report/preview.h"

#include <QFileDialog>
#include <QScopeGuard>
#include <QMessageBox>

#include <memory>

namespace kovantu::app {

QString runSaveDialog(QFileDialog &dialog, const SaveTarget &target, QWidget *opener)
{
    // Lent to the opener while it is open; the main window keeps it afterwards.
    QWidget *const owner = dialog.parentWidget();
    QWidget *const lentTo = dialogOwner(opener, owner);
    const bool lend = lentTo && lentTo != owner;
    // setParent without the flags would clear them and make the dialog an embedded child instead
    // of a window.
    if (lend)
        dialog.setParent(lentTo, dialog.windowFlags());
    // The guard also runs when the dialog throws. Left with the opener, the shared dialog would be
    // destroyed together with that window.
    const auto giveBack = qScopeGuard([&] {
        if (lend)
            dialog.setParent(owner, dialog.windowFlags());
    });
    return report::runSaveDialog(dialog, target);
}

QString runSaveDialog(const SaveTarget &target, QWidget *opener)
{
    if (Tmain_f *main = programMainWindow())
        return runSaveDialog(*main->SaveDialog1, target, opener);
    QFileDialog dialog(opener);
    return runSaveDialog(dialog, target, opener);
}

bool exportGrid(Tmain_f &main, const grid::Grid &grid, const SaveTarget &target, QWidget *parent)
{
    // An empty path means no file was chosen: nothing is written and no message appears.
    const QString path = runSaveDialog(*main.SaveDialog1, target, parent);
    if (path.isEmpty())
        return false;
    QString error;
    if (!grid::exportXlsx(grid, path, &error)) {
        QMessageBox::warning(dialogOwner(parent, &main), applicationTitle(), error);
        return false;
    }
    NoteSavedFile(path);
    OfferOpenSavedFile(dialogOwner(parent, &main));
    return true;
}

void previewGrid(Tmain_f &main, const grid::Grid &grid, const QString &title, QWidget *parent,
                 const QString &reportTitle)
{
    // A copy, so that the footer text does not stay in the main window's own style.
    report::PageFrame frame = main.dxPrintSM1StyleLand;
    frame.footerCentre = main.dataModule().setting(QStringLiteral("my_name"));
    report::TableReport doc = grid::gridReport(grid, title, frame);
    if (!reportTitle.isEmpty())
        doc.setReportTitle(reportTitle);
    report::PreviewWindow preview(doc, dialogOwner(parent, &main));
    preview.setDocumentName(title);
    // The callbacks below hold the grid by reference. That holds because exec does not return
    // before the preview is closed, and the preview ends with this function.
    preview.setPrinterName(SelectedReportPrinter());
    // Page setup in the preview lays the grid out again on the chosen paper.
    preview.setRelayout([&grid, title, reportTitle, frame](const QPageLayout &layout) {
        report::PageFrame chosen = frame;
        chosen.layout = layout;
        auto relaid = std::make_unique<report::TableReport>(grid::gridReport(grid, title, chosen));
        if (!reportTitle.isEmpty())
            relaid->setReportTitle(reportTitle);
        return relaid;
    });
    preview.setXlsxExport([&grid](const QString &path, QString *error) {
        return grid::exportXlsx(grid, path, error);
    });
    QObject::connect(&preview, &report::PreviewWindow::fileSaved, &preview, [&preview](const QString &path) {
        NoteSavedFile(path);
        OfferOpenSavedFile(&preview);
    });
    preview.exec();
}

namespace {

class EnterFilter : public QObject {
public:
    EnterFilter(QObject *parent, std::function<void()> choose) : QObject(parent), choose_(std::move(choose)) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent *>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                choose_();
                // Swallowing the key keeps it from also reaching the view or the dialog's default
                // button.
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> choose_;
};

} // namespace

void chooseOnEnter(grid::Grid &list, std::function<void()> choose)
{
    // The view owns the filter, so the callback must stay valid as long as the view lives.
    list.view()->installEventFilter(new EnterFilter(list.view(), std::move(choose)));
}

} // namespace kovantu::app
