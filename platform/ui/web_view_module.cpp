// The module that holds the browser engine: the view of the video window and nothing else.
#include <QQuickWindow>
#include <QWebEngineFullScreenRequest>
#include <QWebEnginePage>
#include <QWebEngineSettings>
#include <QWebEngineView>

#include "platform/ui/web_view.h"

namespace {

using platform::ui::detail::WebViewModule;

QWebEngineView* view_of(QWidget* widget) {
  return static_cast<QWebEngineView*>(widget);
}

QWidget* create(QWidget* parent, std::function<void(bool)> on_full_screen) {
  // The engine composits through OpenGL; it must be chosen before the first Quick window,
  // which the first view makes.
  static const bool chosen = [] {
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    return true;
  }();
  (void)chosen;
  auto* view = new QWebEngineView(parent);
  view->settings()->setAttribute(QWebEngineSettings::FullScreenSupportEnabled, true);
  QObject::connect(
      view->page(), &QWebEnginePage::fullScreenRequested, view,
      [on_full_screen = std::move(on_full_screen)](QWebEngineFullScreenRequest request) {
        request.accept();
        if (on_full_screen) on_full_screen(request.toggleOn());
      });
  return view;
}

void navigate(QWidget* view, const QUrl& url) {
  view_of(view)->setUrl(url);
}

QString title(QWidget* view) {
  return view_of(view)->title();
}

QUrl url(QWidget* view) {
  return view_of(view)->url();
}

void run_script(QWidget* view, const QString& script, std::function<void(const QVariant&)> done) {
  view_of(view)->page()->runJavaScript(script, std::move(done));
}

constexpr WebViewModule module = {create, navigate, title, url, run_script};

}  // namespace

extern "C" __attribute__((visibility("default"))) const WebViewModule* tessarin_web_view_module() {
  return &module;
}
