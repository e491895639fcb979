#pragma once

#include <functional>

// Stand-ins for the deal actions' surroundings: a ledger (FakeLedgerView) and the boxes and
// windows (RecordingHost). The host's "windows" read the ledger the way the real ones do: the
// deal entry, the batch and discount windows find the ledger their DealOpenMode names through
// the window registry (dealOpener) and copy its fields at the moment they open.

#include "app/libmain.h"
#include "deals/entry/dealopener.h"
#include "deals/entry/dealopening.h"
#include "deals/ledgers/dealactions.h"
#include "deals/ledgers/ledgerview.h"

#include <QSet>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <optional>
#include <vector>

namespace kovantu::test {

// A ledger of either kind, registered under its class name while it lives.
class FakeLedgerView : public QWidget, public ledgers::LedgerView {
public:
    explicit FakeLedgerView(ledgers::LedgerKind kind) : kind_(kind)
    {
        app::setPickWindow(ledgers::ledgerClassName(kind_), this);
    }
    ~FakeLedgerView() override { app::setPickWindow(ledgers::ledgerClassName(kind_), nullptr); }

    // What the ledger holds.
    std::optional<ledgers::ClickedDeal> clicked;
    bool details = false;
    std::optional<QString> customerKind; // by customer: the selected customer's cu_gubun

    // What was asked of it.
    int refreshed = 0, refocused = 0, resets = 0, forgotten = 0, searchesCleared = 0, balancesRefreshed = 0;

    // Clicks a deal: SelectNO and the clicked row (with details unless told otherwise).
    void click(int header, const QString &kind, int customer = 5, bool withDetails = true)
    {
        SelectNO = header;
        clicked = ledgers::ClickedDeal{header, customer, kind, QStringLiteral("거래처"), QStringLiteral("2024-03-01"), 0};
        details = withDetails;
    }

    ledgers::LedgerKind ledgerKind() const override { return kind_; }
    std::optional<ledgers::ClickedDeal> clickedDeal() const override { return clicked; }
    bool clickedDealHasDetails() const override { return details; }
    std::optional<QString> selectedCustomerKind() const override
    {
        return kind_ == ledgers::LedgerKind::Customer ? customerKind : std::nullopt;
    }
    void forgetClickForEdit() override { ++forgotten; }
    void clearSearch() override { ++searchesCleared; }
    void refocus() override { ++refocused; }
    void resetAndRefill() override
    {
        ++resets;
        SelectNO = 0;
        clicked.reset();
    }
    QWidget *ledgerWidget() override { return this; }
    void WriteContentsToGrid() override { ++refreshed; }
    void refreshBalances() override { ++balancesRefreshed; }

private:
    ledgers::LedgerKind kind_;
};

// One window the actions opened, with what it found when it opened.
struct OpenedWindow {
    QString className;
    app::CallerTags tags;
    // The ledger the DealOpenMode names, as the deal entry reads it (found: it was there).
    bool ledgerFound = false;
    QString WorkKind, gkind, mae_gerae, su_gerae, hal_gerae;
    int cu_no = -1, SelectNO = -1;
};

class RecordingHost : public ledgers::ActionHost {
public:
    // Answer to every question.
    bool answer = true;
    // Classes that are not registered (every other one is).
    QSet<QString> unregistered;
    // What GetElecTaxState answers.
    QString taxState = QStringLiteral("Setting");

    QStringList informed, errors, questions, lists, menuItems;
    std::vector<OpenedWindow> opened;
    int taxStateAsked = 0;
    // What the opened window does before it closes (saves, refreshes its opener).
    std::function<void(const QString &)> whileOpen;
    // Every step in order: "inform:…", "confirm:…", "list:…", "open:…", "tax", "menu:…".
    QStringList steps;

    void inform(const QString &text) override
    {
        informed << text;
        steps << QStringLiteral("inform:") + text;
    }
    void error(const QString &text) override
    {
        errors << text;
        steps << QStringLiteral("error:") + text;
    }
    bool confirm(const QString &text) override
    {
        questions << text;
        steps << QStringLiteral("confirm:") + text;
        return answer;
    }
    bool isRegistered(const QString &className) const override { return !unregistered.contains(className); }
    bool openModal(const QString &className) override
    {
        OpenedWindow w;
        w.className = className;
        w.tags = app::callerTags;
        if (app::DealOpener *ledger = app::dealOpener(app::dealOpenerClass(app::callerTags.DealOpenMode))) {
            w.ledgerFound = true;
            w.WorkKind = ledger->WorkKind;
            w.gkind = ledger->gkind;
            w.mae_gerae = ledger->mae_gerae;
            w.su_gerae = ledger->su_gerae;
            w.hal_gerae = ledger->hal_gerae;
            w.cu_no = ledger->cu_no;
            w.SelectNO = ledger->SelectNO;
        }
        opened.push_back(w);
        steps << QStringLiteral("open:") + className;
        if (whileOpen)
            whileOpen(className);
        return true;
    }
    void showList(const QString &className, QWidget *owner) override
    {
        lists << className;
        listOwner = owner;
        steps << QStringLiteral("list:") + className;
    }
    QString elecTaxState() override
    {
        ++taxStateAsked;
        steps << QStringLiteral("tax");
        return taxState;
    }
    void runMenuItem(const QString &name) override
    {
        menuItems << name;
        steps << QStringLiteral("menu:") + name;
    }
    QWidget *listOwner = nullptr;

    QStringList openedClasses() const
    {
        QStringList out;
        for (const OpenedWindow &w : opened)
            out << w.className;
        return out;
    }
};

} // namespace kovantu::test
