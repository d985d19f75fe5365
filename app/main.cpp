#include <QApplication>
#include <QWidget>

#include <cstdio>
#include <exception>
#include <string>

#include "conversion/console.h"
#include "conversion/failure.h"
#include "conversion/messages.h"
#include "conversion/settings.h"
#include "ui/config_ini.h"
#include "ui/qt/fonts.h"
#include "ui/qt/main_window.h"

namespace {

int Main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  sequora::NoticeMissingJapaneseFont(
      [](const std::string& line) { sequora::WriteConsoleLine(stderr, line); });

  sequora::MyDict dict = sequora::StartingSettings(
      QCoreApplication::applicationDirPath().toStdString(),
      [](const std::string& line) { sequora::WriteConsoleLine(stderr, line); });

  auto window = sequora::CreateMainWindow(dict);
  window->window->show();
  return QApplication::exec();
}

}  // namespace

int main(int argc, char* argv[]) {
  // The handlers report their own failures; one that escapes them would end the program with
  // the C++ runtime's English report instead of a line the user can read.
  try {
    return Main(argc, argv);
  } catch (const std::exception& e) {
    sequora::WriteConsoleLine(stderr, sequora::texts::Quitting(sequora::FailureText(e)));
  } catch (...) {
    sequora::WriteConsoleLine(stderr, sequora::texts::Quitting(sequora::texts::kUnknownFailure));
  }
  return 1;
}
