/*
 * Runs the Qt window on starting settings obtained for the program's folder, until its event loop
 * ends. QApplication is made first because applicationDirPath and the widgets need it; the loop's
 * exit code becomes the callback's result.
 */
#include <QApplication>
#include <QWidget>

#include <cstdio>
#include <string>

#include "conversion/console.h"
#include "conversion/settings.h"
#include "service/config_ini.h"
#include "ui/program.h"
#include "ui/qt/fonts.h"
#include "ui/qt/main_window.h"

int main(int argc, char* argv[]) {
  return sequora::RunProgram([&] {
    QApplication app(argc, argv);
    sequora::NoticeMissingJapaneseFont(
        [](const std::string& line) { sequora::WriteConsoleLine(stderr, line); });

    sequora::MyDict dict = sequora::StartingSettings(
        QCoreApplication::applicationDirPath().toStdString(),
        [](const std::string& line) { sequora::WriteConsoleLine(stderr, line); });

    auto window = sequora::CreateMainWindow(dict);
    window->window->show();
    return QApplication::exec();
  });
}
