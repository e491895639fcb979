/*
 * Lets window code wait for a background read in a nested event loop, so the call looks
 * synchronous while the window keeps answering. A run registers its Waiting in begin() and stays
 * in wait() until the read reports back, a later run replaces it or stop() ends it. One timer
 * delays the gauge, another copies the read's progress into it.
 */
#include "app/windowread.h"

#include "app/smallwindows.h"

#include <QEvent>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

#include <algorithm>

namespace kovantu::app {

WindowRead::WindowRead(db::Database &windowConnection, QWidget *window)
    : QObject(window), connection_(windowConnection), window_(window), gaugeDelay_(new QTimer(this)),
      gaugePoll_(new QTimer(this))
{
    gaugeDelay_->setSingleShot(true);
    gaugeDelay_->setTimerType(Qt::PreciseTimer); // never before the delay
    gaugeDelay_->setInterval(kGaugeDelayMs);
    connect(gaugeDelay_, &QTimer::timeout, this, &WindowRead::showGauge);
    window->installEventFilter(this);
    gaugePoll_->setInterval(100);
    connect(gaugePoll_, &QTimer::timeout, this, [this] {
        const db::ReadProgress *p = reader_ ? reader_->progress() : nullptr;
        if (!gauge_ || !p)
            return;
        gauge_->Gauge1->MaxValue = p->total();
        gauge_->Gauge1->Progress = p->done();
        gauge_->Gauge1->update();
    });
}

WindowRead::~WindowRead()
{
    stop();
    delete reader_; // ends the thread
    reader_ = nullptr;
}

void WindowRead::stop()
{
    // The entries live on the stacks of runs still inside wait(); once marked, each returns
    // without rows when its loop unwinds.
    for (Waiting *w : waiting_) {
        w->superseded = true;
        w->loop.quit();
    }
    waiting_.clear();
    hideGauge();
    if (reader_)
        reader_->abandon();
}

WindowRead &WindowRead::of(QWidget *window, db::Database &windowConnection)
{
    auto *read = window->findChild<WindowRead *>(QString(), Qt::FindDirectChildrenOnly);
    return read ? *read : *new WindowRead(windowConnection, window);
}

db::BackgroundRead &WindowRead::reader()
{
    if (!reader_)
        reader_ = new db::BackgroundRead(connection_.settings(), this);
    return *reader_;
}

bool WindowRead::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Close && watched == window_)
        stop();
    return QObject::eventFilter(watched, event);
}

bool WindowRead::running() const
{
    return !waiting_.empty();
}

void WindowRead::cancel()
{
    if (reader_)
        reader_->cancel();
}

void WindowRead::begin(Waiting &me)
{
    // Earlier runs are only marked here: their loops lie beneath the new one, so each leaves the
    // list itself when it unwinds.
    for (Waiting *w : waiting_) {
        w->superseded = true;
        w->loop.quit();
    }
    waiting_.push_back(&me);
    // A gauge already showing or a delay already counting carries over, so quick restarts do not
    // put the gauge off.
    if (!gauge_ && !gaugeDelay_->isActive())
        gaugeDelay_->start();
}

bool WindowRead::wait(Waiting &me)
{
    // The window may be destroyed while the loop runs, and this object, its child, with it.
    const QPointer<WindowRead> self(this);
    // A short read ends without a trip through the event loop, where the window would paint its
    // old rows only to paint the new ones a moment later.
    if (!me.finished && !me.superseded && reader_)
        reader_->waitBriefly(std::chrono::milliseconds(kQuietWaitMs));
    // A quit() before exec() has no effect on the loop, so the flags decide whether to enter it.
    if (!me.finished && !me.superseded)
        me.loop.exec();
    if (!self)
        return false;
    waiting_.erase(std::remove(waiting_.begin(), waiting_.end(), &me), waiting_.end());
    if (waiting_.empty())
        hideGauge();
    emit ended();
    return !me.superseded;
}

void WindowRead::showGauge()
{
    if (gauge_ || waiting_.empty())
        return;
    gauge_ = new Tgauge_f(window_ ? window_->window() : nullptr, true);
    connect(gauge_->btn_cancel, &QPushButton::clicked, this, &WindowRead::cancel);
    gauge_->show();
    gaugePoll_->start();
}

void WindowRead::hideGauge()
{
    gaugeDelay_->stop();
    gaugePoll_->stop();
    if (!gauge_)
        return;
    gauge_->close();
    delete gauge_;
    gauge_ = nullptr;
}

} // namespace kovantu::app
