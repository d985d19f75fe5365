// Renders the window as a user sees it after adding effects, for the documentation.
// Usage: sequora-screenshot [--screen] [--project FILE.rpp] OUTPUT.png [EFFECT ...]
// Without effects it adds 座標 (its X moving 直線移動 to 100) and 色調補正. With --screen the
// picture is the whole screen, the window at its top left, so that it shows whether the
// window fits. With --project the project is entered, an object file in the temporary folder
// beside it, and 確認 pressed: the overview shows.
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QPixmap>
#include <QScreen>
#include <QWidget>

#include <cstdio>
#include <string>
#include <utility>

#include "conversion/console.h"
#include "conversion/settings.h"
#include "ui/qt/fonts.h"
#include "ui/qt/main_window.h"

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  // A picture without a Japanese font shows boxes: say so where the picture is made.
  sequora::NoticeMissingJapaneseFont(
      [](const std::string& line) { sequora::WriteConsoleLine(stderr, line); });
  QStringList args = QCoreApplication::arguments();
  args.removeFirst();
  const bool wholeScreen = !args.isEmpty() && args.front() == QStringLiteral("--screen");
  if (wholeScreen)
    args.removeFirst();
  QString project;
  if (args.size() >= 2 && args.front() == QStringLiteral("--project")) {
    args.removeFirst();
    project = args.takeFirst();
  }
  if (args.isEmpty()) {
    sequora::WriteConsoleLine(
        stderr, "使い方: sequora-screenshot [--screen] [--project 曲.rpp] 出力.png [効果 ...]");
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
  if (!project.isEmpty()) {
    const QString exo = QDir(QDir::tempPath()).filePath(QFileInfo(project).baseName() + ".exo");
    for (const auto& [name, path] : {std::pair{"RPPPath", project}, std::pair{"EXOPath", exo}}) {
      auto* entry = w->window->findChild<QLineEdit*>(QString::fromLatin1(name));
      entry->setText(path);
      entry->setCursorPosition(0);
    }
    sequora::Press(*w, sequora::Handler::Check);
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
