// Renders the window as a user sees it after adding two effects, for the documentation.
// Usage: sequora-screenshot OUTPUT.png
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPixmap>
#include <QWidget>

#include <cstdio>
#include <string>

#include "conversion/console.h"
#include "conversion/settings.h"
#include "ui/qt/main_window.h"

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  const QStringList args = QCoreApplication::arguments();
  if (args.size() != 2) {
    sequora::WriteConsoleLine(stderr, "使い方: sequora-screenshot 出力.png");
    return 2;
  }

  sequora::MyDict dict;
  auto w = sequora::CreateMainWindow(dict);
  // Nobody is there to close a box.
  w->dialogs.showInfo = [](const std::string& title, const std::string& text) {
    sequora::WriteConsoleLine(stderr, title + ": " + text);
  };
  for (const char* name : {"座標", "色調補正"}) {
    w->window->findChild<QComboBox*>(QStringLiteral("effectChooser"))
        ->setCurrentText(QString::fromUtf8(name));
    sequora::Press(*w, sequora::Handler::AddEffect);
  }
  if (auto* movement = w->window->findChild<QComboBox*>(QStringLiteral("value0Movement"))) {
    movement->setCurrentText(QStringLiteral("直線移動"));
    w->window->findChild<QLineEdit*>(QStringLiteral("value0End"))->setText(QStringLiteral("100"));
  }
  w->window->show();
  for (int i = 0; i < 10; ++i)
    QApplication::processEvents();

  if (!w->window->grab().save(args[1])) {
    sequora::WriteConsoleLine(stderr, "保存できませんでした: " + args[1].toStdString());
    return 1;
  }
  return 0;
}
