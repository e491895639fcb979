#pragma once

// Reads that run off the screen thread, each on a connection of its own.

#include "platform/db/database.h"

#include <QObject>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace kovantu::db {

// The read was stopped at its caller's request: the engine broke off its statement, or the work
// saw the request between two statements.
class ReadCancelled : public DbError {
public:
    ReadCancelled();
};

// What one read shares with whoever watches it from another thread: how far it is, and whether
// it is to stop.
class ReadProgress {
public:
    // The read running on the calling thread; null where none runs (the screen thread).
    static ReadProgress *current();

    void setTotal(int total) { total_.store(total, std::memory_order_relaxed); }
    void setDone(int done) { done_.store(done, std::memory_order_relaxed); }
    int total() const { return total_.load(std::memory_order_relaxed); }
    int done() const { return done_.load(std::memory_order_relaxed); }
    bool cancelled() const { return cancelled_.load(std::memory_order_acquire); }
    // For walks between statements: throws ReadCancelled once the read is to stop.
    void throwIfCancelled() const;

private:
    friend class BackgroundRead;
    std::atomic<int> total_{0};
    std::atomic<int> done_{0};
    std::atomic<bool> cancelled_{false};
};

// A thread of its own running one read at a time on its own connection, opened there with the
// settings given (Qt's connections belong to the thread that opened them) and kept for the next
// read. What a read returns is handed back on the thread that made this object, through its
// event loop. cancel() stops the running statement through the engine; the connection stays
// usable. The destructor cancels what runs and waits for the thread to end.
class BackgroundRead : public QObject {
    Q_OBJECT
public:
    explicit BackgroundRead(ConnectionSettings settings, QObject *parent = nullptr);
    ~BackgroundRead() override;

    // Runs `work` on the thread; `done` gets its result, `failed` its error (ReadCancelled when
    // it was cancelled). A read still running is cancelled and given up first: its callbacks
    // are never called.
    template <class T>
    void start(std::function<T(Database &, ReadProgress &)> work, std::function<void(T &&)> done,
               std::function<void(const DbError &)> failed)
    {
        auto result = std::make_shared<std::optional<T>>();
        auto error = std::make_shared<std::optional<DbError>>();
        startJob(
            [work = std::move(work), result, error](const std::function<Database &()> &connection,
                                                    ReadProgress &progress) {
                try {
                    result->emplace(work(connection(), progress));
                } catch (const DbError &e) {
                    error->emplace(e);
                } catch (const std::exception &e) {
                    error->emplace(DbError(QString::fromUtf8(e.what())));
                }
                return error->has_value();
            },
            [done = std::move(done), failed = std::move(failed), result, error](bool cancelled) {
                if (cancelled)
                    failed(ReadCancelled());
                else if (*error)
                    failed(**error);
                else
                    done(std::move(**result));
            });
    }

    // A read started and not yet handed back.
    bool busy() const { return running_ != nullptr; }
    // The running read's progress; null when none runs.
    const ReadProgress *progress() const { return running_.get(); }
    // The running read ends as cancelled (its `failed` gets ReadCancelled).
    void cancel();
    // Cancels the running read and waits until the thread has left it; its callbacks are never
    // called.
    void abandon();
    // Waits up to `limit` for the running read and, when it ended, hands it back at once, without
    // the event loop; true when it was handed back.
    bool waitBriefly(std::chrono::milliseconds limit);

signals:
    // After a read's callback ran.
    void finished();

private:
    struct Shared;
    void startJob(std::function<bool(const std::function<Database &()> &, ReadProgress &)> run,
                   std::function<void(bool cancelled)> handBack);
    void handBack(quint64 id, bool cancelled);

    std::shared_ptr<Shared> shared_;
    std::shared_ptr<ReadProgress> running_;
    std::function<void(bool)> handBack_;
    quint64 runningId_ = 0;
};

} // namespace kovantu::db
