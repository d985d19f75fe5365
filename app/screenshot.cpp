// Renders the window as a user sees it after adding effects, for the documentation.
// Usage: sequora-screenshot [--screen] OUTPUT.png [EFFECT ...]
// Without effects it adds 座標 (its X moving 直線移動 to 100) and 色調補正. With --screen the
// picture is the whole screen, the window at its top left, so that it shows whether the
// window fits.
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPixmap>
#include <QScreen>
#include <QWidget>

#include <cstdio>
#include <string>

#include "conversion/console.h"
#include "conversion/settings.h"
#include "ui/qt/main_window.h"

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  QStringList args = QCoreApplication::arguments();
  args.removeFirst();
  const bool wholeScreen = !args.isEmpty() && args.front() == QStringLiteral("--screen");
  if (wholeScreen)
    args.removeFirst();
  if (args.isEmpty()) {
    sequora::WriteConsoleLine(stderr, "使い方: sequora-screenshot [--screen] 出力.png [効果 ...]");
    return 2;
  }
  const QString output = args.takeFirst();
  const bool usual = args.isEmpty();
  if (usual)
    args = QStringList{QStringLiteral("座標"), QStringLiteral("色調補正")};

  sequora::MyDict dict;
  auto w = sequora::CreateMainWindow(dict);
  // Nobody is there to close a box.
  w->dialogs.showInfo = [](const std::string& title, const std::string& text) {
    sequora::WriteConsoleLine(stderr, title + ": " + text);
  };
  for (const QString& name : args) {
    w->window->findChild<QComboBox*>(QStringLiteral("effectChooser"))->setCurrentText(name);
    sequora::Press(*w, sequora::Handler::AddEffect);
  }
  if (auto* movement = w->window->findChild<QComboBox*>(QStringLiteral("value0Movement"));
      movement && usual) {
    movement->setCurrentText(QStringLiteral("直線移動"));
    w->window->findChild<QLineEdit*>(QStringLiteral("value0End"))->setText(QStringLiteral("100"));
  }
  w->window->move(0, 0);
  w->window->show();
  for (int i = 0; i < 10; ++i)
    QApplication::processEvents();

  const QPixmap picture = wholeScreen ? w->window->screen()->grabWindow(0) : w->window->grab();
  if (!picture.save(output)) {
    sequora::WriteConsoleLine(stderr, "保存できませんでした: " + output.toStdString());
    return 1;
  }
  const QRect frame = w->window->frameGeometry();
  std::printf("window %dx%d on a screen of %dx%d\n", frame.width(), frame.height(),
              w->window->screen()->geometry().width(), w->window->screen()->geometry().height());
  return 0;
}
