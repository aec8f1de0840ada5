#include "platform/ui/video_window.h"

#include <dlfcn.h>
#include <unistd.h>
#include <QEventLoop>
#include <QMenuBar>
#include <QOpenGLContext>
#include <QPointer>
#include <QSurfaceFormat>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "platform/library/library.h"
#include "platform/ui/internal.h"
#include "platform/ui/web_view.h"

// The application's shared graphics context, which the browser engine renders with.
QT_BEGIN_NAMESPACE
Q_GUI_EXPORT void qt_gl_set_global_share_context(QOpenGLContext* context);
Q_GUI_EXPORT QOpenGLContext* qt_gl_global_share_context();
QT_END_NAMESPACE

namespace platform::ui {

using detail::gbk;
using detail::q;
using detail::sync;
using detail::WebViewModule;

namespace {

bool web_address(std::string_view url) {
  const QUrl parsed(q(url), QUrl::StrictMode);
  const QString scheme = parsed.scheme().toLower();
  return parsed.isValid() && !parsed.host().isEmpty() &&
         (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

// The module lives beside the running program; the folder of the executable is the one
// place looked in, so that no search path can put another one in its place.
std::filesystem::path web_view_module_path() {
  std::error_code ec;
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return {};
  return exe.parent_path() / detail::web_view_module_file;
}

// The browser engine shares one graphics context with the application. Made here, before
// the engine is loaded, so that starting the program never pays for it (with no graphics
// card it brings up the software renderer). The engine asks only for this context; the
// application attribute that would make it could only be set before the application, and
// would make it at every start.
void share_graphics_context() {
  if (qt_gl_global_share_context() != nullptr) return;
  auto* context = new QOpenGLContext;
  context->setFormat(QSurfaceFormat::defaultFormat());
  context->create();
  qt_gl_set_global_share_context(context);
  // Freed with the application, as the application frees the one it makes itself.
  qAddPostRoutine([] {
    QOpenGLContext* shared = qt_gl_global_share_context();
    qt_gl_set_global_share_context(nullptr);
    delete shared;
  });
}

// Loaded on the first video window, once; null when the module is missing or cut.
const WebViewModule* web_view_module() {
  static const WebViewModule* module = []() -> const WebViewModule* {
    share_graphics_context();
    const std::filesystem::path file = web_view_module_path();
    void* handle = file.empty() ? nullptr : platform::open_library(file);
    auto entry = handle ? reinterpret_cast<detail::WebViewModuleEntry>(
                              ::dlsym(handle, detail::web_view_module_entry))
                        : nullptr;
    if (!entry) {
      std::fprintf(stderr, "tessarin: the video view %s cannot be loaded\n", file.c_str());
      return nullptr;
    }
    return entry();
  }();
  return module;
}

class VideoWindow : public QWidget {
 public:
  explicit VideoWindow(const WebViewModule& web) : web_(web) {
    setObjectName("视频窗口");
    setAttribute(Qt::WA_DeleteOnClose);
    setGeometry(50, 50, 662, 468);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 16);
    auto* bar = new QMenuBar(this);
    QMenu* menu = bar->addMenu(q("播放控制(&P)"));
    QAction* full = menu->addAction(q("全屏(&F)"));
    connect(full, &QAction::triggered, this, [this] { toggle_full_screen(); });
    layout->setMenuBar(bar);
    // A page's own full-screen button takes the window with it.
    QPointer<VideoWindow> self(this);
    view = web_.create(this, [self](bool on) {
      if (self && on != self->isFullScreen()) self->toggle_full_screen();
    });
    view->setObjectName(q("超文本浏览框1"));
    view->setAccessibleName(q("超文本浏览框1"));
    layout->addWidget(view);
  }

  void toggle_full_screen() {
    activateWindow();
    view->setFocus();
    if (isFullScreen())
      showNormal();
    else
      showFullScreen();
  }

  void navigate(const QUrl& url) { web_.navigate(view, url); }
  QString title() const { return web_.title(view); }
  QUrl url() const { return web_.url(view); }
  void run_script(const QString& script, std::function<void(const QVariant&)> done) {
    web_.run_script(view, script, std::move(done));
  }

  QWidget* view = nullptr;

 private:
  const WebViewModule& web_;
};

QPointer<VideoWindow>& current() {
  static QPointer<VideoWindow> window;
  return window;
}

}  // namespace

bool show_video_window(std::string_view caption, std::string_view url,
                       std::function<void()> on_destroyed) {
  if (!web_address(url)) return false;
  return sync([&] {
    VideoWindow* w = current();
    if (w == nullptr) {
      const WebViewModule* web = web_view_module();
      if (web == nullptr) return false;
      w = new VideoWindow(*web);
      current() = w;
    }
    if (on_destroyed) {
      QObject::disconnect(w, &QObject::destroyed, nullptr, nullptr);
      QObject::connect(w, &QObject::destroyed, [done = std::move(on_destroyed)] { done(); });
    }
    w->setWindowTitle(q(caption));
    w->navigate(QUrl(q(url), QUrl::StrictMode));
    w->show();
    w->raise();
    return true;
  });
}

bool video_window_open() {
  return sync([] { return current() != nullptr; });
}

std::string video_window_caption() {
  return sync([] { return current() ? gbk(current()->windowTitle()) : std::string(); });
}

std::string video_window_page_title() {
  return sync([] {
    if (!current()) return std::string();
    // Until a page has a title of its own the view shows its address.
    const QString title = current()->title();
    return title == current()->url().toString() ? std::string() : gbk(title);
  });
}

std::string video_window_run_script(std::string_view script, int timeout_ms) {
  return sync([&] {
    if (!current()) return std::string();
    QEventLoop loop;
    QString result;
    bool answered = false;
    QPointer<QEventLoop> waiting(&loop);
    current()->run_script(q(script), [&, waiting](const QVariant& value) {
      if (!waiting) return;
      result = value.toString();
      answered = true;
      waiting->quit();
    });
    QTimer::singleShot(timeout_ms, &loop, &QEventLoop::quit);
    if (!answered) loop.exec();
    return answered ? gbk(result) : std::string();
  });
}

void video_window_full_screen_selected() {
  sync([] {
    if (current()) current()->toggle_full_screen();
  });
}

bool video_window_full_screen() {
  return sync([] { return current() && current()->isFullScreen(); });
}

void close_video_window() {
  sync([] {
    // Deleted at once: a deferred delete waits for the outer event loop.
    if (VideoWindow* w = current()) {
      w->close();
      delete w;
    }
  });
}

}  // namespace platform::ui
