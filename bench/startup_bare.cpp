// The yardstick of the start-up benchmark: a bare Qt Widgets program that shows a window of
// the main window's size and waits.
#include <QApplication>
#include <QMainWindow>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QMainWindow window;
  window.setWindowTitle(QStringLiteral("bare"));
  window.setGeometry(50, 50, 833, 523);
  window.show();
  return app.exec();
}
