#pragma once

// The register and tax report tests: the report fixture's database, folder, desktop and main
// window, the tax rights granted, a writer of stored documents and their item rows, and fake
// document windows registered under the real class names that record how they were opened.

#include "app/libmain.h"
#include "app/mainmenu.h"
#include "invoices/paper/invoiceviews.h"
#include "platform/db/query.h"
#include "reports/reportfixture.h"

#include "platform/report/pages.h"
#include "platform/report/preview.h"

#include <QDialog>
#include <QPaintEngine>
#include <QPainter>
#include <QShowEvent>
#include <QTimer>

#include <climits>

#include <functional>
#include <optional>
#include <vector>

namespace kovantu::test {

// The texts a printed page paints, in painting order.
class TextEngine : public QPaintEngine {
public:
    // Claiming the full feature set keeps QPainter from emulating what an engine lacks, which
    // could turn a text into shapes that carry no string.
    TextEngine() : QPaintEngine(QPaintEngine::AllFeatures) {}
    bool begin(QPaintDevice *) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState &) override {}
    // This and the shape and image overrides below drop what they are given, because the strings
    // alone are compared.
    void drawPixmap(const QRectF &, const QPixmap &, const QRectF &) override {}
    void drawPolygon(const QPointF *, int, PolygonDrawMode) override {}
    void drawPath(const QPainterPath &) override {}
    void drawRects(const QRectF *, int) override {}
    void drawLines(const QLineF *, int) override {}
    void drawImage(const QRectF &, const QImage &, const QRectF &, Qt::ImageConversionFlags) override {}
    Type type() const override { return QPaintEngine::User; }
    // A text that Qt lays out over several lines arrives in several calls and so gives several
    // entries.
    void drawTextItem(const QPointF &, const QTextItem &item) override { texts << item.text(); }
    QStringList texts;
};
// A square sheet of 297 mm for QPainter to paint on. It owns the engine, so the collected texts
// stay readable after painting ends, as long as the device lives.
class TextDevice : public QPaintDevice {
public:
    QPaintEngine *paintEngine() const override { return &engine; }
    // Mutable because paintEngine() is const in Qt, yet has to hand out a pointer that can be
    // written through.
    mutable TextEngine engine;

protected:
    int metric(PaintDeviceMetric m) const override
    {
        // The sizes must agree with each other: 2970 units over 297 mm are 10 units per
        // millimetre, and 25.4 mm times 10 gives the 254 per inch below.
        switch (m) {
        case PdmWidth: case PdmHeight: return 2970;
        case PdmWidthMM: case PdmHeightMM: return 297;
        case PdmDpiX: case PdmDpiY: case PdmPhysicalDpiX: case PdmPhysicalDpiY: return 254;
        case PdmDepth: return 32;
        case PdmNumColors: return INT_MAX;
        case PdmDevicePixelRatio: return 1;
        // Qt reads this ratio in fixed point, so the ratio 1 is reported as the scale factor
        // itself.
        case PdmDevicePixelRatioScaled: return int(devicePixelRatioFScale());
        default: return 0;
        }
    }
};
inline QStringList pageTexts(const report::PageSource &doc, int index)
{
    TextDevice device;
    QPainter painter(&device);
    // One painter unit becomes 10 device units, which at 254 per inch is one millimetre on the
    // sheet.
    painter.scale(10, 10);
    doc.paintPage(index, painter);
    painter.end();
    return device.engine.texts;
}

// One document row of tex or bil.
struct Doc {
    // Tests fill this by position, so the field order matters: {"2025-01-05", "매출", "P", 100000,
    // 10000} sets date to vat and leaves the rest at their defaults. Date, method, saup and
    // doctype are read as Latin-1 and must stay plain ASCII.
    const char *date;
    const char *gubun;
    const char *method;
    // A bill has one amount, so addDoc ignores vat and doctype for it.
    double gum, vat = 0;
    const char *name = "가나상사";
    const char *saup = "123-45-67890";
    const char *doctype = "01";
    const char *uptae = "도소매";
};

// What a fake document window saw when it was shown.
struct Opening {
    QString window;
    QString edocCaller, edocFormMode, invoiceEntryMode;
    // Stays empty, like items, when no register is found under the class name the fake was given.
    std::optional<invoices::RegisterDocRow> selected;
    std::vector<invoices::RegisterItemRow> items;
};

class FakeDocumentWindow : public QDialog {
public:
    FakeDocumentWindow(QString className, QString registerClass, std::vector<Opening> &log,
                       std::function<void()> &work)
        : className_(std::move(className)), registerClass_(std::move(registerClass)), log_(log), work_(work)
    {
    }

protected:
    void showEvent(QShowEvent *e) override
    {
        QDialog::showEvent(e);
        Opening o{className_, app::callerTags.EdocCaller, app::callerTags.EdocFormMode,
                  app::callerTags.InvoiceEntryMode, {}, {}};
        if (invoices::InvoiceRegisterView *reg = invoices::invoiceRegisterView(registerClass_)) {
            o.selected = reg->selectedDocument();
            o.items = reg->items();
        }
        // Logged before the hook runs, so the entry shows what the register handed over and not
        // what the hook changed afterwards.
        log_.push_back(o);
        if (work_)
            work_();
        // Closing waits for the event loop, so the show event finishes first and a dialog loop
        // started on this window can end without a user.
        QTimer::singleShot(0, this, &QDialog::accept);
    }

private:
    QString className_, registerClass_;
    // References into the fixture, not copies: a hook assigned after registration still takes
    // effect, and the fixture must outlive the window.
    std::vector<Opening> &log_;
    std::function<void()> &work_;
};

class RegisterFixture : public ReportFixture {
protected:
    RegisterFixture()
    {
        for (const char *right : {"da_tax", "da_tax_i", "da_tax_e", "da_tax_p", "da_rpttax", "da_rpttax_p"})
            setRight(right, "Y");
        // The tags are global, so values left by an earlier test would otherwise turn up in this
        // one's openings.
        app::callerTags = {};
    }
    ~RegisterFixture() override
    {
        // The fakes' factories hold a pointer to this fixture, so they have to be withdrawn before
        // it is gone.
        for (const QString &c : fakes_)
            app::unregisterWindow(c);
        app::callerTags = {};
    }

    // Registers a fake under a document window's class name; `work` runs while it is shown.
    void fakeWindow(const QString &className, const QString &registerClass)
    {
        fakes_ << className;
        app::registerWindow(className, [this, className, registerClass](app::Tmain_f &) -> QWidget * {
            return new FakeDocumentWindow(className, registerClass, openings, whileShown);
        });
    }

    // Registers a real window factory under the class name for the test's length.
    void registerReal(const QString &className, app::WindowFactory factory)
    {
        fakes_ << className;
        app::registerWindow(className, std::move(factory));
    }

    // Returns the key of the new row, which tests use to click the document and to attach items.
    // The flag chooses bil instead of tex and has to be the same in addItem.
    int addDoc(const Doc &d, bool bill = false)
    {
        if (bill)
            return db::insertReturningKey(
                db(),
                QStringLiteral("insert into bil (bi_date, bi_gubun, bi_method, bi_saup, bi_name, bi_captain, "
                               "bi_salesum, bi_yc, bi_uptae, bi_doctype) values (:d, :g, :m, :s, :n, '대표', :gum, "
                               "'y', :u, '05')"),
                QStringLiteral("bi_no"),
                {{QStringLiteral("d"), QString::fromLatin1(d.date)},
                 {QStringLiteral("g"), u(d.gubun)},
                 {QStringLiteral("m"), QString::fromLatin1(d.method)},
                 {QStringLiteral("s"), QString::fromLatin1(d.saup)},
                 {QStringLiteral("n"), u(d.name)},
                 {QStringLiteral("gum"), d.gum},
                 {QStringLiteral("u"), u(d.uptae)}});
        // The total is derived here so that a row's amounts agree: gum 100000 and vat 10000 store
        // 110000.
        return db::insertReturningKey(
            db(),
            QStringLiteral("insert into tex (te_date, te_gubun, te_method, te_doctype, te_saup, te_name, te_captain, "
                           "te_salegum, te_salevat, te_salesum, te_yc, te_uptae, te_bun1, te_bun2) values (:d, :g, "
                           ":m, :k, :s, :n, '대표', :gum, :vat, :sum, 'y', :u, '2501', '0001')"),
            QStringLiteral("te_no"),
            {{QStringLiteral("d"), QString::fromLatin1(d.date)},
             {QStringLiteral("g"), u(d.gubun)},
             {QStringLiteral("m"), QString::fromLatin1(d.method)},
             {QStringLiteral("k"), QString::fromLatin1(d.doctype)},
             {QStringLiteral("s"), QString::fromLatin1(d.saup)},
             {QStringLiteral("n"), u(d.name)},
             {QStringLiteral("gum"), d.gum},
             {QStringLiteral("vat"), d.vat},
             {QStringLiteral("sum"), d.gum + d.vat},
             {QStringLiteral("u"), u(d.uptae)}});
    }
    // Writes one item row of quantity 1 and leaves the document's own amounts as they are. For tex
    // the tax is a tenth: gum 1000 stores 100 and 1100. No unit price is set.
    void addItem(int doc, const char *product, double gum, bool bill = false)
    {
        if (bill)
            db::execWrite(db(), QStringLiteral("insert into bildetail (bd_dno, bd_product, bd_su, bd_salesum) "
                                               "values (:d, :p, 1, :g)"),
                          {{QStringLiteral("d"), doc}, {QStringLiteral("p"), u(product)}, {QStringLiteral("g"), gum}});
        else
            db::execWrite(db(), QStringLiteral("insert into texdetail (de_dno, de_product, de_su, de_salegum, "
                                               "de_salevat, de_salesum) values (:d, :p, 1, :g, :v, :s)"),
                          {{QStringLiteral("d"), doc},
                           {QStringLiteral("p"), u(product)},
                           {QStringLiteral("g"), gum},
                           {QStringLiteral("v"), gum / 10},
                           {QStringLiteral("s"), gum * 1.1}});
    }
    int count(const QString &sql, const db::Params &params = {})
    {
        return db::scalarInt(db(), sql, params);
    }

    // Oldest first and not emptied between commands, so a test either clears it or looks at the
    // last entry.
    std::vector<Opening> openings;
    // Runs at each showing of a fake while it is set; a test that wants it once assigns an empty
    // function afterwards.
    std::function<void()> whileShown;

private:
    // Names to unregister at the end, those of real windows included.
    QStringList fakes_;
};

} // namespace kovantu::test
