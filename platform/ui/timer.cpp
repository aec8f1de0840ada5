/*
 * Runs a handler from a QTimer living on the user-interface thread; after construction the
 * handler, period and timer are reached through sync, so they need no lock.
 */
#include "platform/ui/timer.h"

#include <QTimer>

#include "platform/ui/internal.h"

namespace platform::ui {

using detail::sync;

struct Timer::Impl {
  QTimer* timer = nullptr;
  std::function<void()> handler;
  int period = 0;
};

Timer::Timer(std::function<void()> on_timeout, bool single_shot) : d_(std::make_unique<Impl>()) {
  d_->handler = std::move(on_timeout);
  sync([&] {
    d_->timer = new QTimer;
    d_->timer->setSingleShot(single_shot);
    Impl* impl = d_.get();
    QObject::connect(d_->timer, &QTimer::timeout, d_->timer, [impl] {
      if (impl->handler) {
        // The copy lets a handler replace itself through on_timeout while it runs.
        auto handler = impl->handler;
        handler();
      }
    });
  });
}

Timer::~Timer() {
  sync([&] { delete d_->timer; });
}

void Timer::on_timeout(std::function<void()> handler) {
  sync([&] { d_->handler = std::move(handler); });
}

void Timer::set_period(int ms) {
  sync([&] {
    d_->period = ms > 0 ? ms : 0;
    if (ms > 0)
      d_->timer->start(ms);
    else
      d_->timer->stop();
  });
}

int Timer::period() const {
  // The period stays set after a one-shot timer has fired; active() tells whether it is still
  // running.
  return sync([&] { return d_->period; });
}

bool Timer::active() const {
  return sync([&] { return d_->timer->isActive(); });
}

void Timer::set_single_shot(bool single_shot) {
  sync([&] { d_->timer->setSingleShot(single_shot); });
}

}  // namespace platform::ui
