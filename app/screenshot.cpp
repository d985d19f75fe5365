// Renders the window as a user sees it after adding effects, for the documentation.
// Usage: sequora-screenshot [--screen] [--texts] [--project FILE.rpp] OUTPUT.png [EFFECT ...]
// What it shows is StagePicture's (ui/program.h).
#include <QApplication>
#include <QDir>
#include <QPixmap>
#include <QScreen>
#include <QWidget>

#include <cstdio>
#include <string>
#include <vector>

#include "conversion/console.h"
#include "conversion/settings.h"
#include "ui/program.h"
#include "ui/qt/fonts.h"
#include "ui/qt/main_window.h"

int main(int argc, char* argv[]) {
  return sequora::RunProgram([&] {
    QApplication app(argc, argv);
    // A picture without a Japanese font shows boxes: say so where the picture is made.
    sequora::NoticeMissingJapaneseFont(
        [](const std::string& line) { sequora::WriteConsoleLine(stderr, line); });
    std::vector<std::string> args;
    for (const QString& arg : QCoreApplication::arguments().mid(1))
      args.push_back(arg.toStdString());
    const auto request = sequora::ReadPictureRequest(args, 1);
    if (!request) {
      sequora::WriteConsoleLine(stderr, "使い方: sequora-screenshot " +
                                            std::string(sequora::kPictureOptions) +
                                            " 出力.png [効果 ...]");
      return 2;
    }
    const QString output = QString::fromStdString(request->leading.front());

    sequora::MyDict dict;
    auto w = sequora::CreateMainWindow(dict);
    // Nobody is there to close a box.
    w->dialogs.showInfo = [](const std::string& title, const std::string& text) {
      sequora::WriteConsoleLine(stderr, title + ": " + text);
    };
    sequora::StagePicture(w->state, w->dialogs, *request, QDir::tempPath().toStdString());
    sequora::ShowState(*w);
    w->window->move(0, 0);
    w->window->show();
    for (int i = 0; i < 10; ++i)
      QApplication::processEvents();

    const QPixmap picture =
        request->wholeScreen ? w->window->screen()->grabWindow(0) : w->window->grab();
    if (!picture.save(output)) {
      sequora::WriteConsoleLine(stderr, "保存できませんでした: " + output.toStdString());
      return 1;
    }
    const QRect frame = w->window->frameGeometry();
    std::printf("window %dx%d on a screen of %dx%d\n", frame.width(), frame.height(),
                w->window->screen()->geometry().width(), w->window->screen()->geometry().height());
    return 0;
  });
}
