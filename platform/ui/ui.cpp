#include "platform/ui/ui.h"

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLibraryInfo>
#include <QTimer>
#include <QTranslator>

#include <QSocketNotifier>

#include <sys/eventfd.h>
#include <unistd.h>

#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>

#include "platform/ui/internal.h"

namespace platform::ui {

namespace detail {
std::atomic<bool>& ui_closed() {
  static std::atomic<bool> closed{false};
  return closed;
}
namespace {

// Calls from other threads wait in one queue; an eventfd watched on the user-interface
// thread wakes it. Everything the two threads share is guarded by std::mutex, which the
// thread sanitizer sees (Qt's own cross-thread hand-over it cannot).
struct Call {
  const std::function<void()>* work = nullptr;
  bool done = false;
};

struct CallQueue {
  std::mutex lock;
  std::condition_variable finished;
  std::deque<Call*> calls;
  int wake_fd = -1;
  QSocketNotifier* notifier = nullptr;

  void drain() {
    std::uint64_t count = 0;
    [[maybe_unused]] ssize_t n = ::read(wake_fd, &count, sizeof count);
    for (;;) {
      Call* call = nullptr;
      {
        std::lock_guard guard(lock);
        if (calls.empty()) return;
        call = calls.front();
        calls.pop_front();
      }
      (*call->work)();
      std::lock_guard guard(lock);
      call->done = true;
      finished.notify_all();
    }
  }
};

CallQueue& call_queue() {
  static CallQueue queue;
  return queue;
}

}  // namespace

// Sets up the queue on the user-interface thread.
void start_call_queue() {
  CallQueue& queue = call_queue();
  if (queue.notifier != nullptr) return;
  queue.wake_fd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  if (queue.wake_fd < 0) return;
  queue.notifier = new QSocketNotifier(queue.wake_fd, QSocketNotifier::Read);
  QObject::connect(queue.notifier, &QSocketNotifier::activated, [] { call_queue().drain(); });
}

void stop_call_queue() {
  CallQueue& queue = call_queue();
  delete queue.notifier;
  queue.notifier = nullptr;
  if (queue.wake_fd >= 0) ::close(queue.wake_fd);
  queue.wake_fd = -1;
}

void run_blocking(const std::function<void()>& work) {
  CallQueue& queue = call_queue();
  if (queue.notifier == nullptr) {
    // An application object that this layer did not make: Qt's blocking call.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [&work] { work(); }, Qt::BlockingQueuedConnection);
    return;
  }
  Call call;
  call.work = &work;
  std::unique_lock guard(queue.lock);
  queue.calls.push_back(&call);
  const std::uint64_t one = 1;
  [[maybe_unused]] ssize_t n = ::write(queue.wake_fd, &one, sizeof one);
  queue.finished.wait(guard, [&] { return call.done; });
}

}  // namespace detail

using detail::gbk;
using detail::q;
using detail::sync;

namespace {

// The texts of Qt's own dialogs that its Chinese catalogue lacks: the file dialogs' type
// column says "Folder" otherwise.
class MissingQtTexts : public QTranslator {
 public:
  using QTranslator::QTranslator;
  bool isEmpty() const override { return false; }
  QString translate(const char* context, const char* source, const char* disambiguation,
                    int n) const override {
    static const struct {
      const char *context, *source, *chinese;
    } texts[] = {
        {"QAbstractFileIconProvider", "Folder", "文件夹"},
        {"QAbstractFileIconProvider", "Drive", "驱动器"},
        {"QAbstractFileIconProvider", "Unknown", "未知"},
    };
    (void)disambiguation;
    (void)n;
    for (const auto& t : texts)
      if (std::strcmp(context, t.context) == 0 && std::strcmp(source, t.source) == 0)
        return q(t.chinese);
    return {};
  }
};

void watch_quit(QCoreApplication* app) {
  // The program lives in the tray: only its exit command ends it, never the last window.
  if (auto* gui = qobject_cast<QGuiApplication*>(app)) gui->setQuitOnLastWindowClosed(false);
  detail::start_call_queue();
  detail::ui_closed() = false;
  QObject::connect(app, &QCoreApplication::aboutToQuit, [] { detail::ui_closed() = true; });
}

}  // namespace

struct Application::Impl {
  QApplication app;
  Impl(int& argc, char** argv) : app(argc, argv) {}
};

Application::Application(int& argc, char** argv) : d_(std::make_unique<Impl>(argc, argv)) {
  watch_quit(&d_->app);
  load_qt_translations();
}

bool load_qt_translations() {
  return sync([] {
    QCoreApplication* app = QCoreApplication::instance();
    if (app == nullptr) return false;
    const QString name = QStringLiteral("tessarin_qt_translations");
    if (app->findChild<QTranslator*>(name, Qt::FindDirectChildrenOnly) != nullptr) return true;
    // The program speaks Chinese whatever the desktop's locale, and so do Qt's own dialogs.
    auto* translator = new QTranslator(app);
    translator->setObjectName(name);
    if (!translator->load(QStringLiteral("qtbase_zh_CN"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
      delete translator;
      return false;
    }
    QCoreApplication::installTranslator(new MissingQtTexts(translator));
    return QCoreApplication::installTranslator(translator);
  });
}

Application::~Application() {
  detail::ui_closed() = true;
  detail::stop_call_queue();
}

int Application::run() {
  return d_->app.exec();
}

void Application::quit(int exit_code) {
  post_to_ui([exit_code] { QCoreApplication::exit(exit_code); });
}

void ensure_application() {
  if (QCoreApplication::instance() != nullptr) return;
  static int argc = 1;
  static char name[] = "tessarin";
  static char* argv[] = {name, nullptr};
  static QApplication* app = new QApplication(argc, argv);
  watch_quit(app);
  load_qt_translations();
}

bool on_ui_thread() {
  return detail::on_ui_thread_now();
}

void call_on_ui(const std::function<void()>& work) {
  sync([&] { work(); });
}

void post_to_ui(std::function<void()> work) {
  QCoreApplication* app = QCoreApplication::instance();
  if (app == nullptr) {
    work();
    return;
  }
  QMetaObject::invokeMethod(app, std::move(work), Qt::QueuedConnection);
}

void wait_ms(int ms) {
  if (ms < 0) ms = 0;
  if (!on_ui_thread() || QCoreApplication::instance() == nullptr) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    return;
  }
  QEventLoop loop;
  QTimer::singleShot(ms, &loop, &QEventLoop::quit);
  loop.exec();
}

void process_events() {
  if (on_ui_thread() && QCoreApplication::instance() != nullptr)
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

bool wait_until(const std::function<bool()>& done, int timeout_ms) {
  QElapsedTimer clock;
  clock.start();
  while (!done()) {
    if (clock.elapsed() >= timeout_ms) return done();
    wait_ms(5);
  }
  return true;
}

void run_without_input(const std::function<void()>& work) {
  if (!on_ui_thread() || QCoreApplication::instance() == nullptr) {
    work();
    return;
  }
  QEventLoop loop;
  // The quit goes through the call queue, whose hand-over the thread sanitizer sees; it can
  // only run inside the loop, so it never comes before exec.
  std::thread helper([&] {
    work();
    detail::run_blocking([&loop] { loop.quit(); });
  });
  loop.exec(QEventLoop::ExcludeUserInputEvents);
  helper.join();
}

std::string clipboard_text() {
  return sync([] { return gbk(QGuiApplication::clipboard()->text()); });
}

void set_clipboard_text(std::string_view text) {
  sync([&] { QGuiApplication::clipboard()->setText(q(text)); });
}

void beep() {
  sync([] { QApplication::beep(); });
}

}  // namespace platform::ui
