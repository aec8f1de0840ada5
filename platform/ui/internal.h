#pragma once
// Qt-side helpers shared by the files of this layer; never included outside platform/ui.
#include <QCoreApplication>
#include <QMetaObject>
#include <QString>
#include <QThread>

#include <atomic>
#include <functional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "platform/codepage/codepage.h"

namespace platform::ui::detail {

// Written straight into the string through the code-page layer's table; a text the table
// lacks a sequence of goes through the layer's whole rule.
inline QString q(std::string_view gbk) {
  QString out(static_cast<qsizetype>(gbk.size()), Qt::Uninitialized);
  const std::ptrdiff_t n =
      platform::gbk_to_utf16_units(gbk, reinterpret_cast<char16_t*>(out.data()));
  if (n < 0) return QString::fromStdU16String(platform::to_utf16(gbk, platform::cp_gbk));
  out.truncate(n);
  return out;
}
inline std::string gbk(const QString& text) {
  return platform::from_utf16(text.toStdU16String(), platform::cp_gbk);
}

// Set when the user-interface loop is gone: a blocking call could then never return.
std::atomic<bool>& ui_closed();

inline bool on_ui_thread_now() {
  QCoreApplication* app = QCoreApplication::instance();
  return app == nullptr || QThread::currentThread() == app->thread();
}

// Queues work for the user-interface thread and waits until it has run there. The wait is
// on a std::mutex and condition variable rather than Qt's blocking connection, whose
// semaphore the thread sanitizer cannot see.
void run_blocking(const std::function<void()>& work);
void start_call_queue();
void stop_call_queue();

// Runs f on the user-interface thread and returns its result: directly when already
// there, otherwise as a blocking queued call. After the loop has ended a call from another
// thread does nothing and yields a default value.
template <class F>
auto sync(F&& f) -> std::invoke_result_t<F&> {
  using R = std::invoke_result_t<F&>;
  if (on_ui_thread_now()) return f();
  if (ui_closed().load()) return R();
  if constexpr (std::is_void_v<R>) {
    run_blocking([&f] { f(); });
  } else {
    R result{};
    run_blocking([&f, &result] { result = f(); });
    return result;
  }
}

}  // namespace platform::ui::detail
