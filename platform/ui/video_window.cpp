#include "platform/ui/video_window.h"

#include <QEventLoop>
#include <QMenuBar>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>
#include <QWebEngineFullScreenRequest>
#include <QWebEnginePage>
#include <QWebEngineSettings>
#include <QWebEngineView>
#include <QWidget>

#include "platform/ui/internal.h"

namespace platform::ui {

using detail::gbk;
using detail::q;
using detail::sync;

namespace {

bool web_address(std::string_view url) {
  const QUrl parsed(q(url), QUrl::StrictMode);
  const QString scheme = parsed.scheme().toLower();
  return parsed.isValid() && !parsed.host().isEmpty() &&
         (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

class VideoWindow : public QWidget {
 public:
  VideoWindow() {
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
    view = new QWebEngineView(this);
    view->setObjectName(q("超文本浏览框1"));
    view->setAccessibleName(q("超文本浏览框1"));
    view->settings()->setAttribute(QWebEngineSettings::FullScreenSupportEnabled, true);
    // A page's own full-screen button takes the window with it.
    connect(view->page(), &QWebEnginePage::fullScreenRequested, this,
            [this](QWebEngineFullScreenRequest request) {
              request.accept();
              if (request.toggleOn() != isFullScreen()) toggle_full_screen();
            });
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

  QWebEngineView* view = nullptr;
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
      w = new VideoWindow;
      current() = w;
    }
    if (on_destroyed) {
      QObject::disconnect(w, &QObject::destroyed, nullptr, nullptr);
      QObject::connect(w, &QObject::destroyed, [done = std::move(on_destroyed)] { done(); });
    }
    w->setWindowTitle(q(caption));
    w->view->setUrl(QUrl(q(url), QUrl::StrictMode));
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
    const QString title = current()->view->title();
    return title == current()->view->url().toString() ? std::string() : gbk(title);
  });
}

std::string video_window_run_script(std::string_view script, int timeout_ms) {
  return sync([&] {
    if (!current()) return std::string();
    QEventLoop loop;
    QString result;
    bool answered = false;
    QPointer<QEventLoop> waiting(&loop);
    current()->view->page()->runJavaScript(q(script), [&, waiting](const QVariant& value) {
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
