/*
 * Runs database reads on a thread of its own, one job at a time, and hands each result back on the
 * owner's thread. startJob() posts a job, run() takes it, lends it a connection opened on demand
 * and queues handBack() to the owner. Both sides meet in Shared, whose mutex guards the waiting
 * job, the running job's id and the connection handle. Job ids let a late hand-back of an
 * abandoned job be recognised and dropped.
 */
#include "platform/db/backgroundread.h"

#include "platform/db/enginestatus.h"
#include "platform/db/rowreader.h"

#include <QCoreApplication>
#include <QSqlDriver>

#include <condition_variable>
#include <mutex>
#include <thread>

namespace kovantu::db {

namespace {

// Each thread has its own pointer, so ReadProgress::current() gives null on a thread that is not
// running a job.
thread_local ReadProgress *runningHere = nullptr;
std::atomic<int> connectionCount{0};

} // namespace

ReadCancelled::ReadCancelled() : DbError(QStringLiteral("the read was cancelled")) {}

ReadProgress *ReadProgress::current()
{
    return runningHere;
}

void ReadProgress::throwIfCancelled() const
{
    if (cancelled())
        throw ReadCancelled();
}

struct BackgroundRead::Shared {
    std::mutex m;
    std::condition_variable wake; // a job came, or the thread is to end
    std::condition_variable left; // the thread left a job
    ConnectionSettings settings;
    std::function<bool(const std::function<Database &()> &, ReadProgress &)> job;
    std::shared_ptr<ReadProgress> jobProgress;
    quint64 jobId = 0;   // the job waiting to be taken; 0 none
    quint64 inJob = 0;   // the job the thread runs; 0 none
    quint64 posted = 0;  // the last job whose hand-back is on its way to the owner's thread
    isc_db_handle attachment = 0; // the thread's connection, while open
    bool stop = false;
    std::thread thread;

    void run(BackgroundRead *owner)
    {
        std::unique_ptr<Database> db;
        quint64 tablesSeen = Database::tableChanges();
        const auto connection = [&]() -> Database & {
            // A change of tables gives up the old connection. The handle is cleared under the lock
            // before the connection closes, so cancel() cannot use a handle that is already
            // closed.
            if (tablesSeen != Database::tableChanges()) {
                // Tables changed elsewhere: an attachment of its own may still see them as they were.
                tablesSeen = Database::tableChanges();
                std::lock_guard lock(m);
                attachment = 0;
                db.reset();
            }
            if (!db || !db->isOpen()) {
                db = std::make_unique<Database>(QStringLiteral("background-read-%1").arg(++connectionCount));
                db->open(settings);
                const QVariant handle = db->sql().driver()->handle();
                std::lock_guard lock(m);
                attachment = handle.canConvert<isc_db_handle>() ? handle.value<isc_db_handle>() : 0;
            }
            // A cancel that came while the connection was still opening found no handle and could
            // only set the flag; it takes effect here, before the first statement.
            if (runningHere)
                runningHere->throwIfCancelled();
            return *db;
        };
        for (;;) {
            std::function<bool(const std::function<Database &()> &, ReadProgress &)> work;
            std::shared_ptr<ReadProgress> progress;
            quint64 id = 0;
            {
                std::unique_lock lock(m);
                wake.wait(lock, [&] { return stop || jobId != 0; });
                if (stop)
                    break;
                work = std::move(job);
                progress = std::move(jobProgress);
                // Taking the job and marking it as running happen under one lock, so abandon()
                // sees it either waiting or running, not in between.
                id = std::exchange(jobId, 0);
                inJob = id;
            }
            runningHere = progress.get();
            // The work returns true when it failed. A job cancelled before it began is not run at
            // all, but is still handed back.
            const bool failed = !progress->cancelled() && work(connection, *progress);
            runningHere = nullptr;
            work = nullptr; // what the work holds goes with it, here
            bool cancelled = false;
            {
                std::lock_guard lock(m);
                inJob = 0;
                // Read under the same lock that clears inJob: any cancel that reached the engine
                // during this job is seen here, and a later one no longer finds the job running
                // and leaves the engine alone.
                cancelled = progress->cancelled();
            }
            left.notify_all();
            if (failed && !cancelled) {
                // The connection may be what failed: the next read opens a fresh one.
                {
                    std::lock_guard lock(m);
                    attachment = 0;
                }
                db.reset();
            } else if (cancelled && db && db->isOpen()) {
                // A cancel the engine received after the work's last call would stop the next
                // read's first statement: this one takes it instead.
                try {
                    readRows(*db, QStringLiteral("select 1 from rdb$database"));
                } catch (const DbError &) {
                }
            }
            QMetaObject::invokeMethod(owner, [owner, id, cancelled] { owner->handBack(id, cancelled); },
                                      Qt::QueuedConnection);
            {
                // Set only after the hand-back is queued, so that waitBriefly(), once woken, finds
                // the event there to deliver.
                std::lock_guard lock(m);
                posted = id;
            }
            left.notify_all();
        }
        {
            std::lock_guard lock(m);
            attachment = 0;
        }
        db.reset(); // closed on the thread that opened it
    }
};

BackgroundRead::BackgroundRead(ConnectionSettings settings, QObject *parent)
    : QObject(parent), shared_(std::make_shared<Shared>())
{
    shared_->settings = std::move(settings);
}

BackgroundRead::~BackgroundRead()
{
    // The running job must be left before the thread is told to stop, and the join keeps the owner
    // alive for as long as the thread may still post to it.
    abandon();
    {
        std::lock_guard lock(shared_->m);
        shared_->stop = true;
    }
    shared_->wake.notify_all();
    if (shared_->thread.joinable())
        shared_->thread.join();
}

void BackgroundRead::startJob(std::function<bool(const std::function<Database &()> &, ReadProgress &)> run,
                              std::function<void(bool cancelled)> handBack)
{
    // A new job replaces the one before it, whose callback is then not called.
    abandon();
    static std::atomic<quint64> lastId{0};
    runningId_ = ++lastId;
    running_ = std::make_shared<ReadProgress>();
    handBack_ = std::move(handBack);
    {
        std::lock_guard lock(shared_->m);
        shared_->job = std::move(run);
        shared_->jobProgress = running_;
        shared_->jobId = runningId_;
        // The thread starts with the first job and is reused by the later ones.
        if (!shared_->thread.joinable())
            shared_->thread = std::thread([shared = shared_.get(), this] { shared->run(this); });
    }
    shared_->wake.notify_all();
}

void BackgroundRead::cancel()
{
    if (!running_)
        return;
    // Held during the engine call too, so the thread can neither leave the job nor close its
    // connection meanwhile.
    std::lock_guard lock(shared_->m);
    // A second cancel ends here; the engine is asked once per job.
    if (running_->cancelled_.exchange(true, std::memory_order_acq_rel))
        return;
    if (shared_->inJob == runningId_ && shared_->attachment) {
        ISC_STATUS_ARRAY status{};
        isc_db_handle attachment = shared_->attachment;
        fb_cancel_operation(status, &attachment, fb_cancel_raise);
    }
}

void BackgroundRead::abandon()
{
    if (!running_)
        return;
    cancel();
    {
        std::unique_lock lock(shared_->m);
        if (shared_->jobId == runningId_) { // not taken yet
            shared_->jobId = 0;
            shared_->job = nullptr;
            shared_->jobProgress.reset();
        }
        // Returns once the thread has left the job, so what the work refers to may then be
        // released. The wait lasts as long as the engine takes to stop the statement.
        shared_->left.wait(lock, [&] { return shared_->inJob != runningId_; });
    }
    running_.reset();
    handBack_ = nullptr;
    runningId_ = 0;
}

bool BackgroundRead::waitBriefly(std::chrono::milliseconds limit)
{
    if (!running_)
        return false;
    {
        std::unique_lock lock(shared_->m);
        if (!shared_->left.wait_for(lock, limit, [&] { return shared_->posted == runningId_; }))
            return false;
    }
    // Delivers the queued hand-back now, inside this call, instead of at the next turn of the
    // event loop.
    QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
    return !running_;
}

void BackgroundRead::handBack(quint64 id, bool cancelled)
{
    // abandon() sets runningId_ to 0 and ids start at 1, so if job 4 was replaced by job 5, the
    // late hand-back of 4 stops here.
    if (id != runningId_ || !running_)
        return; // given up
    // The state is cleared before the callback runs, so the callback may itself start the next
    // job.
    std::function<void(bool)> callback = std::move(handBack_);
    handBack_ = nullptr;
    running_.reset();
    runningId_ = 0;
    callback(cancelled);
    emit finished();
}

} // namespace kovantu::db
