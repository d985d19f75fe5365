#include <QApplication>
#include <QWidget>

#include <cstdio>

#include "conversion/console.h"
#include "conversion/settings.h"
#include "ui/config_ini.h"
#include "ui/qt/main_window.h"

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);

  sequora::MyDict dict;
  // The dialogs start in the folder that holds the program until config.ini says otherwise.
  const std::string programDir = QCoreApplication::applicationDirPath().toStdString();
  dict.RPPLastDir = programDir;
  dict.EXOLastDir = programDir;
  dict.SrcLastDir = programDir;
  sequora::ReadConf(dict, "config.ini",
                    [](const std::string& line) { sequora::WriteConsoleLine(stderr, line); });

  auto window = sequora::CreateMainWindow(dict);
  window->window->show();
  return QApplication::exec();
}
