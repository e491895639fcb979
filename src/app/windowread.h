#pragma once

// The long reads of a window, off the screen thread.

#include "platform/db/backgroundread.h"
#include "platform/db/database.h"

#include <QObject>
#include <QPointer>
#include <QEventLoop>

#include <functional>
#include <optional>
#include <vector>

class QTimer;
class QWidget;

namespace kovantu::app {

class Tgauge_f;

// A window's reads, one at a time, on a thread and a connection of their own (the window
// connection's settings) while the window keeps painting and answering. A read that takes
// longer than kGaugeDelayMs shows the gauge with "취소" over the window; 취소 stops the statement
// through the engine. A run started while another runs takes its place: the first gives no rows.
class WindowRead : public QObject {
    Q_OBJECT
public:
    static constexpr int kGaugeDelayMs = 300;
    // How long a read is waited for before the window's events go on meanwhile.
    static constexpr int kQuietWaitMs = 50;

    WindowRead(db::Database &windowConnection, QWidget *window);
    ~WindowRead() override;
    // The window's reads, made on first use.
    static WindowRead &of(QWidget *window, db::Database &windowConnection);

    // Runs `work` off the screen thread and waits for it, the window's events going on
    // meanwhile. Its result; none when it was cancelled (취소, the window closed) or a later run
    // took its place: the caller then leaves everything as it was. Throws the read's db::DbError.
    // `work` touches no widget: what it needs of them is taken before, on the screen thread.
    template <class T>
    std::optional<T> run(std::function<T(db::Database &)> work)
    {
        // What the window's open transaction wrote is seen on its own connection only.
        if (connection_.inTransaction())
            return work(connection_);
        std::optional<T> result;
        std::optional<db::DbError> error;
        Waiting me;
        begin(me);
        reader().template start<T>(
            [work = std::move(work)](db::Database &db, db::ReadProgress &) { return work(db); },
            [&me, &result](T &&rows) {
                result.emplace(std::move(rows));
                me.finish();
            },
            [&me, &error](const db::DbError &e) {
                if (!dynamic_cast<const db::ReadCancelled *>(&e))
                    error.emplace(e);
                me.finish();
            });
        if (!wait(me))
            return std::nullopt;
        if (error)
            throw *error;
        return result;
    }

    bool running() const;
    // The running read ends without rows.
    void cancel();
    // Every run ends without rows, and the thread has left the read when this returns: for a
    // window about to go, whose parts the read may use.
    void stop();
    // The gauge while it shows; null otherwise.
    Tgauge_f *gauge() const { return gauge_; }

signals:
    // A run gave its result, its error or nothing; the window may be gone when it was closed.
    void ended();

protected:
    // The window closing stops its reads, before anything of it goes.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Waiting {
        QEventLoop loop;
        bool finished = false;
        bool superseded = false;
        void finish()
        {
            finished = true;
            loop.quit();
        }
    };
    db::BackgroundRead &reader();
    void begin(Waiting &me);
    // False when the run gave way or the window went; then nothing of this object is touched.
    bool wait(Waiting &me);
    void showGauge();
    void hideGauge();

    db::Database &connection_;
    QPointer<QWidget> window_;
    db::BackgroundRead *reader_ = nullptr;
    std::vector<Waiting *> waiting_;
    QTimer *gaugeDelay_;
    QTimer *gaugePoll_;
    Tgauge_f *gauge_ = nullptr;
};

} // namespace kovantu::app
