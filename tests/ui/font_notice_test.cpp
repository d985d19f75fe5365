// The Qt program on a machine without a Japanese font: fontconfig is pointed at an empty
// folder before Qt starts, so that no font at all is found, whatever this machine has.
#include <QApplication>
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <string>
#include <vector>

#include "conversion/messages.h"
#include "ui/qt/fonts.h"

namespace {

class FontNoticeTest : public QObject {
  Q_OBJECT

 private slots:
  void saysWhichPackageToInstall() {
    QVERIFY(!sequora::HasJapaneseFont());
    std::vector<std::string> lines;
    sequora::NoticeMissingJapaneseFont([&](const std::string& line) { lines.push_back(line); });
    QCOMPARE(lines.size(), std::size_t{1});
    QCOMPARE(QString::fromStdString(lines[0]),
             QString::fromUtf8(sequora::texts::kNoJapaneseFont.data(),
                               static_cast<qsizetype>(sequora::texts::kNoJapaneseFont.size())));
    QVERIFY(lines[0].find("fonts-noto-cjk") != std::string::npos);
  }
};

}  // namespace

int main(int argc, char* argv[]) {
  QTemporaryDir dir;
  if (!dir.isValid())
    return 1;
  QDir(dir.path()).mkdir("fonts");
  QFile config(dir.filePath("fonts.conf"));
  if (!config.open(QIODevice::WriteOnly))
    return 1;
  config.write(
      "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"fonts.dtd\">\n<fontconfig>\n"
      "<dir>" +
      dir.filePath("fonts").toUtf8() + "</dir>\n<cachedir>" + dir.filePath("cache").toUtf8() +
      "</cachedir>\n</fontconfig>\n");
  config.close();
  qputenv("FONTCONFIG_FILE", config.fileName().toUtf8());
  QApplication app(argc, argv);
  FontNoticeTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "font_notice_test.moc"
