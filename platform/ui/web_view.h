#pragma once
// The video window's HTML view on the browser engine, built as a module of its own
// (libtessarin_web.so beside the program) so that the engine and its graphics set-up are
// loaded when the first video window opens, not at start. Only platform/ui uses it; every
// call runs on the user-interface thread.
#include <QString>
#include <QUrl>
#include <QVariant>

#include <functional>

class QWidget;

namespace platform::ui::detail {

struct WebViewModule {
  // A view inside parent; on_full_screen(on) runs when the page asks to enter or leave
  // full screen, which the view grants.
  QWidget* (*create)(QWidget* parent, std::function<void(bool on)> on_full_screen);
  void (*navigate)(QWidget* view, const QUrl& url);
  QString (*title)(QWidget* view);
  QUrl (*url)(QWidget* view);
  void (*run_script)(QWidget* view, const QString& script,
                     std::function<void(const QVariant&)> done);
};

// The module's one export.
inline constexpr char web_view_module_file[] = "libtessarin_web.so";
inline constexpr char web_view_module_entry[] = "tessarin_web_view_module";
using WebViewModuleEntry = const WebViewModule* (*)();

}  // namespace platform::ui::detail
