#include "platform/ui/ui.h"

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <thread>

#include "platform/ui/internal.h"

namespace platform::ui {

namespace detail {
std::atomic<bool>& ui_closed() {
  static std::atomic<bool> closed{false};
  return closed;
}
}  // namespace detail

using detail::gbk;
using detail::q;
using detail::sync;

namespace {

void watch_quit(QCoreApplication* app) {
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
}

Application::~Application() { detail::ui_closed() = true; }

int Application::run() { return d_->app.exec(); }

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
}

bool on_ui_thread() { return detail::on_ui_thread_now(); }

void call_on_ui(const std::function<void()>& work) { sync([&] { work(); }); }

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
  std::atomic<bool> finished{false};
  std::thread helper([&] {
    work();
    finished = true;
    QMetaObject::invokeMethod(&loop, [&loop] { loop.quit(); }, Qt::QueuedConnection);
  });
  // The quit may have been posted before exec: then the loop sees it at once.
  while (!finished.load()) loop.exec(QEventLoop::ExcludeUserInputEvents);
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
