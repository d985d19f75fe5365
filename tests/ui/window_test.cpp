// The real window on the offscreen platform. Every test function runs in its own temporary
// working directory, where config.ini and the files of a run live.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QFrame>
#include <QGridLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "conversion/messages.h"
#include "conversion/paths.h"
#include "conversion/text_codec.h"
#include "support/fake_dialogs.h"
#include "support/tab_order.h"
#include "support/test_support.h"
#include "support/window_driver.h"
#include "ui/overview_view.h"
#include "ui/qt/fonts.h"
#include "ui/qt/main_window.h"

using namespace sequora;

namespace {

// Answers the dialogs from a queue and records every box and dialog in order, as
// "box|title|text", "open|title|filter|dir" and "save|title|filter;;filter|dir".
struct FakeDialogs {
  // Used up from the front, one entry for each open, save, ask or three-way dialog; info boxes
  // take none. Tests fill it before the click that opens the dialogs, and an empty string stands
  // for a cancelled one.
  QStringList answers;
  // Holds info boxes and dialogs in one sequence, so a test can check their order as well as their
  // texts. Tests that look at a later step clear it first.
  QStringList calls;

  // The callbacks capture this object's address, so it must stay in place and outlive the window
  // that holds them. Each one records its call before it asks Next(), so an "unexpected dialog"
  // entry follows directly after the dialog that found the queue empty.
  Dialogs Bind() {
    const auto q = [](const std::string& text) { return QString::fromStdString(text); };
    Dialogs d;
    d.showInfo = [this, q](const std::string& title, const std::string& text) {
      calls << QStringLiteral("box|") + q(title) + QLatin1Char('|') + q(text);
    };
    d.openFile = [this, q](const std::string& title, const FileFilter& filter,
                           const std::string& dir) {
      calls << QStringLiteral("open|") + q(title) + QLatin1Char('|') + q(FilterText(filter)) +
                   QLatin1Char('|') + q(dir);
      return Next().toStdString();
    };
    d.saveFile = [this, q](const std::string& title, std::span<const FileFilter> types,
                           const std::string& dir, const std::string& name, std::size_t type) {
      QStringList offered;
      for (const FileFilter& offer : types)
        offered << q(FilterText(offer));
      // The suggested name and type index are added only when a name is given, so a dialog opened
      // without one keeps the shorter record.
      calls << QStringLiteral("save|") + q(title) + QLatin1Char('|') +
                   offered.join(QStringLiteral(";;")) + QLatin1Char('|') + q(dir) +
                   (name.empty() ? QString() : QStringLiteral("|%1|%2").arg(q(name)).arg(type));
      // "path" chooses the first file type, "path\tN" the Nth from 0.
      const QStringList answer = Next().split(QLatin1Char('\t'));
      // "E:/out/movie\t1" gives the path "E:/out/movie" and type 1. Without a tab, value(1) is an
      // empty string, toUInt() turns it into 0 and the first type is chosen; an empty answer gives
      // an empty path with type 0.
      return SaveChoice{answer.value(0).toStdString(),
                        static_cast<std::size_t>(answer.value(1).toUInt())};
    };
    d.ask = [this, q](const std::string& title, const std::string& text) {
      calls << QStringLiteral("ask|") + q(title) + QLatin1Char('|') + q(text);
      // Anything other than "yes", including the empty string of a drained queue, counts as no.
      return Next() == QStringLiteral("yes");
    };
    d.askOrCancel = [this, q](const std::string& title, const std::string& text) {
      calls << QStringLiteral("ask3|") + q(title) + QLatin1Char('|') + q(text);
      // An answer that is neither "yes" nor "no" cancels, so a drained queue cancels too.
      const QString answer = Next();
      return answer == QStringLiteral("yes")  ? Answer::Yes
             : answer == QStringLiteral("no") ? Answer::No
                                              : Answer::Cancel;
    };
    return d;
  }
  QString Next() {
    // An empty queue does not fail the test by itself. It leaves a mark in calls and returns an
    // empty string, which shows up only where a test compares calls; Boxes() filters the mark out.
    if (answers.isEmpty()) {
      calls << QStringLiteral("unexpected dialog");
      return {};
    }
    return answers.takeFirst();
  }
};

// The window with recorded dialogs and console lines, shown on the offscreen screen.
struct Harness {
  // The window works on this very object, which is why tests read their results from it after a
  // click. It is declared before the window so that it is destroyed after it.
  MyDict dict;
  FakeDialogs dialogs;
  std::vector<std::string> out;
  std::vector<std::string> err;
  // Declared last, so it is destroyed first, while the dictionary, the dialogs and the line lists
  // that its callbacks point to still exist.
  std::unique_ptr<MainWindow> w;

  Harness() {
    // The start folders have to be set before the window is created and its first dialogs open;
    // browseShowsThePath finds "C:/start/rpp" in the first recorded call.
    dict.RPPLastDir = "C:/start/rpp";
    dict.EXOLastDir = "C:/start/exo";
    dict.SrcLastDir = "C:/start/src";
    w = CreateMainWindow(dict);
    // Bind() returns a whole Dialogs value, so this assignment must come before the two below, or
    // it would replace the out and err callbacks.
    w->dialogs = dialogs.Bind();
    w->dialogs.out = [this](const std::string& line) { out.push_back(line); };
    w->dialogs.err = [this](const std::string& line) { err.push_back(line); };
    // Tests read visibility, focus and laid-out sizes, which mean something only once the window
    // is shown. The result of the wait is dropped here, while sharedBehaviours() checks it for its
    // own window.
    w->window->show();
    (void)QTest::qWaitForWindowExposed(w->window.get());
  }

  // Searches all descendants for an object that has both the name and the type T.
  template <typename T>
  T* Find(const QString& name) const {
    // A missing widget ends the whole test program through qFatal, not just the current test, so
    // callers may use the returned pointer without a check.
    T* widget = w->window->findChild<T*>(name);
    if (!widget)
      qFatal("no widget %s", qPrintable(name));
    return widget;
  }
  // A widget of value row n: "Movement", "End", "Setting", ...
  template <typename T>
  T* Value(std::size_t n, const char* part) const {
    // The number counts value rows across all effects, not within one: 16 and "End" give
    // "value16End", which with six 座標 effects is Y of the sixth.
    return Find<T>(QStringLiteral("value%1%2").arg(n).arg(QLatin1String(part)));
  }
  // Sends a real press and release to the middle of the button, so a disabled button does not
  // react, just as for a user.
  void Click(const QString& name) {
    QTest::mouseClick(Find<QAbstractButton>(name), Qt::LeftButton);
  }
  // setText() emits textChanged but not textEdited and replaces the whole text. Tests that depend
  // on typing use QTest::keyClicks instead.
  void Set(const QString& name, const QString& text) { Find<QLineEdit>(name)->setText(text); }
  // Sets the state instead of clicking, so a second call leaves the box ticked. It emits toggled
  // but not clicked.
  void Tick(const QString& name) { Find<QCheckBox>(name)->setChecked(true); }
  // The chooser is editable, so its text can be set to a name its list does not have; that is how
  // the tests reach the error box for an unknown effect.
  void Add(const QString& effect) {
    Find<QComboBox>(QStringLiteral("effectChooser"))->setCurrentText(effect);
    Click(QStringLiteral("AddEffect"));
  }
  // Keeps only the info boxes and cuts the four characters of "box|", which leaves "title|text",
  // the form that Box() builds for comparison.
  QStringList Boxes() const {
    QStringList boxes;
    for (const QString& call : dialogs.calls)
      if (call.startsWith(QLatin1String("box|")))
        boxes << call.mid(4);
    return boxes;
  }
};

// "label text", "entry name=text", "button name text", "check name text", "chooser name text",
// "text name=text"; "" for an empty cell.
QString Describe(const QWidget* widget) {
  // GridRow() passes null for an empty grid cell, and such a cell has to read as an empty string
  // in the expected tables.
  if (!widget)
    return {};
  const QString name = widget->objectName();
  if (auto* label = qobject_cast<const QLabel*>(widget))
    return "label " + label->text();
  if (auto* edit = qobject_cast<const QLineEdit*>(widget))
    return "entry " + name + "=" + edit->text();
  // QCheckBox derives from QAbstractButton, so it has to be tried first; in the other order a
  // check box would read as "button" and its tick would be lost.
  if (auto* check = qobject_cast<const QCheckBox*>(widget))
    return "check " + name + " " + check->text() + (check->isChecked() ? " ticked" : "");
  if (auto* button = qobject_cast<const QAbstractButton*>(widget))
    return "button " + name + " " + button->text();
  if (auto* combo = qobject_cast<const QComboBox*>(widget))
    return "chooser " + name + " " + combo->currentText();
  if (auto* box = qobject_cast<const QPlainTextEdit*>(widget))
    return "text " + name + "=" + box->toPlainText();
  // Anything without a case of its own shows only its name, as the picture in the overview area
  // does.
  return "widget " + name;
}

// A widget that spans several columns is returned for each cell it covers, so it appears once per
// covered column. The long SkipMuted caption therefore stands three times in its expected row.
QStringList GridRow(const QGridLayout* grid, int row, int columns) {
  QStringList cells;
  for (int c = 0; c < columns; ++c) {
    const QLayoutItem* item = grid->itemAtPosition(row, c);
    cells << Describe(item ? item->widget() : nullptr);
  }
  return cells;
}

// Gives null when the frame has no grid layout. The callers use the result at once, so they pass
// only frames known to have one.
QGridLayout* GridOf(const QWidget* frame) {
  return qobject_cast<QGridLayout*>(frame->layout());
}

// QVERIFY returns from this helper only, so the helper must return void and the calling test goes
// on after a recorded failure. A relative name lands in the temporary folder that init() made
// current.
void WriteFile(const QString& name, const QByteArray& bytes) {
  QFile file(name);
  QVERIFY(file.open(QIODevice::WriteOnly));
  file.write(bytes);
}

QByteArray ReadFile(const QString& name) {
  QFile file(name);
  // A marker instead of empty bytes keeps a missing file apart from an empty one when the result
  // is compared.
  if (!file.open(QIODevice::ReadOnly))
    return "<missing>";
  return file.readAll();
}

// Two tracks; the first holds items at 1.5 s (0.5 s long) and 3 s (1 s long).
const QByteArray kProject =
    "<REAPER_PROJECT 0.1 \"7.0\" 1700000000\n"
    "  <TRACK {A}\n"
    "    NAME \"video\"\n"
    "    <ITEM\n"
    "      POSITION 1.5\n"
    "      SNAPOFFS 0\n"
    "      LENGTH 0.5\n"
    "    >\n"
    "    <ITEM\n"
    "      POSITION 3\n"
    "      SNAPOFFS 0\n"
    "      LENGTH 1\n"
    "    >\n"
    "  >\n"
    "  <TRACK {B}\n"
    "    <ITEM\n"
    "      POSITION 0\n"
    "      SNAPOFFS 0\n"
    "      LENGTH 2\n"
    "    >\n"
    "  >\n"
    ">\n";

QByteArray ShiftJis(const std::string& utf8) {
  // AppendShiftJis() reports failure with a true result. It also turns line ends into CRLF:
  // fullRun() builds its expected text with plain \n and finds \r\n in the same bytes of the
  // written file.
  std::string bytes;
  if (AppendShiftJis(bytes, utf8))
    return "<not encodable>";
  return QByteArray::fromStdString(bytes);
}

// Builds the string in the form Boxes() returns, so title and text are checked together in one
// comparison.
QString Box(std::string_view title, std::string_view text) {
  return QString::fromStdString(std::string(title) + "|" + std::string(text));
}
// Comes before kDone in the two .exo runs that give a value a movement. Runs without a movement
// show kDone alone.
const QString kNotice = Box(texts::kNoticeTitle, texts::kSettingNotice);
const QString kDone = Box(texts::kDoneTitle, texts::kDone);

}  // namespace

// Qt Test calls the private slots in the order of their declaration, with init() before and
// cleanup() after each test function and each data row. A slot whose name ends in _data supplies
// the rows for the slot it is named after.
class WindowTest : public QObject {
  Q_OBJECT

 private slots:
  // Every test here lays out or measures Japanese text; without a font for it the sizes are
  // those of boxes, and a failure should say why rather than give a pixel count.
  void initTestCase() {
    // A failed check in initTestCase() keeps Qt Test from running the test functions at all, so
    // the message appears once and not as a list of wrong sizes.
    QVERIFY2(HasJapaneseFont(),
             "no installed font writes Japanese: install fonts-noto-cjk (scripts/test does)");
  }
  void init() {
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dir_->isValid());
    // Saved before the folder is changed, because cleanup() has to go back to it.
    previous_ = QDir::currentPath();
    QVERIFY(QDir::setCurrent(dir_->path()));
  }
  void cleanup() {
    // The process must leave the folder before the reset deletes it, since some systems refuse to
    // remove a folder that is a process's current one.
    QDir::setCurrent(previous_);
    dir_.reset();
  }

  void layout();
  void tabOrderAndSizes();
  void browseShowsThePath();
  void dropFiles();
  void effectRows();
  void effectColumnScrolls();
  void controlsReachTheHandlers();
  void fullRun();
  void fullRunForAviutl2();
  void fullRunChosenForAviutl2();
  void geometryOfTheLayer();
  void fitsALaptopScreen();
  void shrinksWhenRowsGo();
  void removeOneEffect();
  void focusGoesToWhatIsMissing();
  void textsShowTheirStart();
  void saveDialogAddsTheSuffix();
  void sharedBehaviours_data();
  void sharedBehaviours();
  void overviewArea();
  void useProjectFpsAndSkipMuted();

 private:
  // Held by pointer so that init() can make a new folder for each run and cleanup() can delete it
  // at a fixed point, after leaving it.
  std::unique_ptr<QTemporaryDir> dir_;
  // The working folder from before init(), which cleanup() makes current again.
  QString previous_;
};

// Turns each grid into lines of text with GridRow() and compares them with tables, so one row
// checks the kind, object name, caption and start value of its widgets together. Pixel rules
// follow separately, because they depend on the font.
void WindowTest::layout() {
  Harness h;
  QCOMPARE(h.w->window->windowTitle(), QStringLiteral("Sequora"));

  auto* rows = qobject_cast<QVBoxLayout*>(h.Find<QFrame>("leftColumn")->layout());
  QStringList order;
  // Each item of this column must be a widget: a spacer would give a null widget here. The frame
  // named "options" stands in third place, between row1 and row3.
  for (int i = 0; i < rows->count(); ++i)
    order << rows->itemAt(i)->widget()->objectName();
  QCOMPARE(order, QStringList({"row0", "row1", "options", "row3", "row4", "row5", "row6", "row7"}));

  struct Row {
    const char* frame;
    QStringList cells;
    // In the order left, top, right, bottom: the buttons of row7 have 5 pixels above and below and
    // none at the sides.
    QMargins padding;
  };
  const Row leftRows[] = {
      {"row0", {"label .RPP : ", "entry RPPPath=", "button RPPSelelctBtn 参照"}, {10, 10, 10, 10}},
      {"row1", {"label .EXO : ", "entry EXOPath=", "button EXOSaveBtn 参照"}, {10, 10, 10, 10}},
      {"row3", {"label 素材 : ", "entry SrcPath=", "button SelectSrc 参照"}, {10, 10, 10, 10}},
      {"row4",
       {"chooser effectChooser 座標", "button AddEffect +", "button DelEffect 効果のクリア"},
       {10, 10, 10, 10}},
      {"row5",
       {"label 効果をファイルから読み込む ", "entry EffectFilePath=", "button SelectEffConf 参照"},
       {10, 10, 10, 10}},
      {"row6", {"label スクリプト制御 ", "text ScriptText=", ""}, {10, 10, 10, 10}},
      {"row7", {"button Check 確認", "button Run 実行", ""}, {0, 5, 0, 5}},
  };
  for (const Row& row : leftRows) {
    const QGridLayout* grid = GridOf(h.Find<QFrame>(row.frame));
    QCOMPARE(GridRow(grid, 0, 3), row.cells);
    QCOMPARE(grid->contentsMargins(), row.padding);
  }

  const QGridLayout* options = GridOf(h.Find<QFrame>("options"));
  const QList<QStringList> optionRows = {
      {"check IsAddFilterAsMediaObj フィルタのみを追加する", "check IsFlipHEvenObj 左右反転", "",
       "label FPS : ", "entry fps=60"},
      {"check IsAlpha アルファチャンネルを読み込む", "check IsLoop ループ再生", "",
       "label 再生位置 : ", "entry SrcPosition=1"},
      {"check clipping 上のオブジェクトでクリッピング",
       "check AlternateLayers 偶数番目Objを別レイヤ配置", "", "label トラック : ", "entry Track="},
      {"check IsExSet 拡張描画", "check NoGap 隙間なく配置", "", "", ""},
      // The long caption reaches over the empty column and the labels'.
      {"check PlaceAsImage 画像として配置(β)", "check SkipMuted ミュートしたアイテムを除く",
       "check SkipMuted ミュートしたアイテムを除く", "check SkipMuted ミュートしたアイテムを除く",
       ""},
  };
  // The row count is compared as well, since the loop below would not notice a row added after the
  // last expected one.
  QCOMPARE(options->rowCount(), optionRows.size());
  for (int r = 0; r < optionRows.size(); ++r)
    QCOMPARE(GridRow(options, r, 5), optionRows[r]);
  // Only the long SkipMuted caption crosses column 2, and it must not widen it: the column that is
  // empty in the other rows takes no pixels.
  QCOMPARE(options->cellRect(0, 2).width(), 0);
  // 確認 beside 実行, which stays in the middle of the left column.
  auto* run = h.Find<QPushButton>("Run");
  // Compares doubled centres to avoid halves: a button 50 wide at x 100 in a column of 250 gives
  // 200 + 50 - 250 = 0. One pixel is allowed for an odd remainder.
  const int leftWidth = h.Find<QFrame>("leftColumn")->width();
  QVERIFY(qAbs(2 * run->mapTo(h.Find<QFrame>("leftColumn"), QPoint(0, 0)).x() + run->width() -
               leftWidth) <= 1);
  // QRect::right() is the last pixel inside the rectangle, so the added 1 gives the first pixel
  // after 確認. The two buttons touch without a gap.
  QCOMPARE(h.Find<QPushButton>("Check")->geometry().right() + 1, run->geometry().left());

  // Below everything, as wide as the window: the report, このFPSを使う and the picture.
  auto* overview = h.Find<QFrame>("overview");
  QCOMPARE(GridRow(GridOf(overview), 0, 3),
           QStringList({"text overviewText=" + QString::fromUtf8(texts::kOverviewHint.data(),
                                                                 texts::kOverviewHint.size()),
                        "button UseProjectFps このFPSを使う", "widget overviewPicture"}));
  QCOMPARE(GridOf(overview)->contentsMargins(), QMargins(10, 0, 10, 5));
  QCOMPARE(overview->width(), h.w->window->width());
  // It makes the window no wider: the columns above it set the width.
  QCOMPARE(h.w->window->width(),
           leftWidth + h.Find<QFrame>("centreColumn")->width() + h.w->rowsScroll->width());
  // bottom() is also the last pixel inside, so it equals the height minus one when the frame
  // reaches the lower edge of the window.
  QCOMPARE(overview->geometry().bottom(), h.w->window->height() - 1);
  auto* report = h.Find<QPlainTextEdit>("overviewText");
  QVERIFY(report->isReadOnly());
  // Without this, Tab would stay in the report and the keyboard could not get from it to the
  // button beside it.
  QVERIFY(report->tabChangesFocus());
  QVERIFY(!h.Find<QPushButton>("UseProjectFps")->isEnabled());
  QCOMPARE(options->itemAtPosition(0, 0)->alignment(), Qt::AlignLeft | Qt::AlignVCenter);

  const QGridLayout* centre = GridOf(h.Find<QFrame>("centreColumn"));
  const QList<QStringList> centreRows = {
      {"label X : ", "entry X=0.0"},
      {"label Y : ", "entry Y=0.0"},
      {"label Z : ", "entry Z=0.0"},
      {"label 拡大率 : ", "entry Size=100.0"},
      {"label 透明度 : ", "entry Alpha=0.0"},
      {"", ""},
      {"label 回転 : ", "entry Rotation=0.00"},
      {"label これ以下の項目は拡張描画用", ""},
      {"label X軸回転 : ", "entry XRotation=0.00"},
      {"label Y軸回転 : ", "entry YRotation=0.00"},
      {"label Z軸回転 : ", "entry ZRotation=0.00"},
      {"label X中心 : ", "entry XCenter=0.0"},
      {"label Y中心 : ", "entry YCenter=0.0"},
      {"label Z中心 : ", "entry ZCenter=0.0"},
      {"", ""},
      // Over both columns.
      {"check FollowItems アイテムの再生位置と速度に合わせる",
       "check FollowItems アイテムの再生位置と速度に合わせる"},
      {"check ItemVideoFiles アイテムの動画ファイルを使う",
       "check ItemVideoFiles アイテムの動画ファイルを使う"},
      {"", ""},
      // The words as text objects, after another empty row.
      {"check RegionTexts リージョン名を文字に", "check RegionTexts リージョン名を文字に"},
      {"check NoteTexts ノートを文字に", "check NoteTexts ノートを文字に"},
      {"check TakeNameTexts テイク名を文字に", "check TakeNameTexts テイク名を文字に"},
      // How they look: the path beside its label, 参照 below.
      {"label 文字の見本 ", "entry TextStyleFile="},
      {"button SelectTextStyle 参照", "button SelectTextStyle 参照"},
  };
  // Rows left empty for spacing count as grid rows too, so moving or dropping one shifts the
  // numbers in this table.
  QCOMPARE(centre->rowCount(), centreRows.size());
  for (int r = 0; r < centreRows.size(); ++r)
    QCOMPARE(GridRow(centre, r, 2), centreRows[r]);
  QCOMPARE(centre->contentsMargins(), QMargins(10, 10, 10, 10));

  QCOMPARE(h.w->rowsGrid->count(), 0);
  QCOMPARE(h.w->rowsGrid->contentsMargins(), QMargins(10, 10, 10, 10));
  QCOMPARE(h.w->rowsFrame->contentsMargins(), QMargins(3, 3, 3, 3));

  auto* chooser = h.Find<QComboBox>("effectChooser");
  QVERIFY(chooser->isEditable());
  QStringList names;
  for (int i = 0; i < chooser->count(); ++i)
    names << chooser->itemText(i);
  QCOMPARE(names, QStringList({"座標",       "拡大率",
                               "透明度",     "回転",
                               "リサイズ",   "反転",
                               "色調補正",   "クリッピング",
                               "クロマキー", "縁取り",
                               "マスク",     "放射ブラー",
                               "方向ブラー", "振動",
                               "ミラー",     "ラスター",
                               "波紋",       "ディスプレイスメントマップ",
                               "色ずれ",     "アニメーション効果"}));

  // Entry widths are counted in digits: every entry has the same frame around its digits.
  const int digit = QFontMetrics(h.Find<QLineEdit>("fps")->font()).horizontalAdvance('0');
  const struct {
    const char* name;
    int chars;
  } widths[] = {{"RPPPath", 50}, {"EXOPath", 50}, {"SrcPath", 50}, {"EffectFilePath", 30},
                {"fps", 7},      {"Track", 7},    {"X", 5},        {"ZCenter", 5}};
  // What remains of the width after 50 digits is the frame, and each other entry must leave the
  // same remainder. With digits 8 wide and an entry of 410, the frame is 10 and fps has to be 7 *
  // 8 + 10 = 66.
  const int frame = h.Find<QLineEdit>("RPPPath")->width() - 50 * digit;
  // The loop below compares RPPPath with itself, so this range is the only real check on that
  // entry's own width.
  QVERIFY(frame > 0 && frame < 3 * digit);
  for (const auto& row : widths)
    QCOMPARE(h.Find<QLineEdit>(row.name)->width() - row.chars * digit, frame);

  auto* script = h.Find<QPlainTextEdit>("ScriptText");
  QCOMPARE(script->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
  QCOMPARE(script->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
  QVERIFY(!script->tabChangesFocus());
  // Fifty digits must fit on one line and sixty must wrap, which pins the box's width between the
  // two without naming pixels.
  script->setPlainText(QString(50, '0'));
  QCOMPARE(script->document()->firstBlock().layout()->lineCount(), 1);
  script->setPlainText(QString(60, '0'));
  QCOMPARE(script->document()->firstBlock().layout()->lineCount(), 2);
  // Ten lines fit without scrolling and twelve do not, which pins the height in the same way. The
  // scroll bar is hidden, but its range still tells whether text lies outside the view.
  script->setPlainText(QStringList(10, QStringLiteral("line")).join('\n'));
  QCOMPARE(script->verticalScrollBar()->maximum(), 0);
  script->setPlainText(QStringList(12, QStringLiteral("line")).join('\n'));
  QVERIFY(script->verticalScrollBar()->maximum() > 0);
  script->clear();
  script->setFocus();
  // Tab is part of a script here, so it must be typed into the box and not move the focus.
  QTest::keyClick(script, Qt::Key_Tab);
  QCOMPARE(script->toPlainText(), QStringLiteral("\t"));
}

// Follows Qt's focus chain once round from the first entry and compares the names with the order
// the layout table gives. Then it checks the same window at its smallest size and with extra room.
void WindowTest::tabOrderAndSizes() {
  Harness h;
  h.Add(QStringLiteral("座標"));

  // Tab follows the focus chain; combo boxes pass focus to their own line edit.
  QStringList order;
  QWidget* start = h.Find<QLineEdit>("RPPPath");
  QWidget* widget = start;
  do {
    // The chain also holds labels, frames and disabled buttons, which Tab passes over; only what a
    // user could reach is collected.
    if ((widget->focusPolicy() & Qt::TabFocus) && widget->isVisibleTo(h.w->window.get()) &&
        widget->isEnabled()) {
      QString name = widget->objectName();
      if (qobject_cast<QComboBox*>(widget->parentWidget()))
        name = widget->parentWidget()->objectName();
      // A chooser and its line edit both give the chooser's name, one after the other, so a
      // repeated name is taken once.
      if (order.isEmpty() || order.back() != name)
        order << name;
    }
    // The chain is a ring. The loop therefore ends when it comes back to the start, and the test
    // stands at the bottom because the first widget is the end mark as well.
    widget = widget->nextInFocusChain();
  } while (widget != start);
  // The layout's own order; このFPSを使う joins it once a project has a frame rate.
  QStringList expected;
  for (const std::string& name : test::LayoutTabOrder(h.dict, false))
    expected << QString::fromStdString(name);
  QCOMPARE(order, expected);

  // At its minimum size every control is inside the window and at its natural size.
  QWidget* window = h.w->window.get();
  // The layout's minimum size stops this resize, so the window ends up at exactly that minimum;
  // the check on its width makes sure that it did.
  window->resize(1, 1);
  QApplication::processEvents();
  QVERIFY(window->width() > 1);
  for (QWidget* child : window->findChildren<QWidget*>()) {
    const bool control = qobject_cast<QLabel*>(child) || qobject_cast<QLineEdit*>(child) ||
                         qobject_cast<QAbstractButton*>(child) || qobject_cast<QComboBox*>(child) ||
                         qobject_cast<QPlainTextEdit*>(child);
    // A chooser's own line edit is sized by the chooser.
    if (!control || !child->isVisible() || qobject_cast<QComboBox*>(child->parentWidget()))
      continue;
    const QRect area(child->mapTo(window, QPoint(0, 0)), child->size());
    QVERIFY2(window->rect().contains(area), qPrintable(Describe(child)));
    // The size hint is raised to the minimum and then cut to the maximum, as a layout does. An
    // entry fixed at 60 with a hint of 120 counts as 60, so fixed sizes are not reported as too
    // small.
    const QSize natural =
        child->sizeHint().expandedTo(child->minimumSize()).boundedTo(child->maximumSize());
    QVERIFY2(child->width() >= natural.width() && child->height() >= natural.height(),
             qPrintable(Describe(child)));
  }

  // Extra width goes to the centre column, whose frame stays centred in it.
  const int leftWidth = h.Find<QFrame>("leftColumn")->width();
  // Both side widths are taken at the minimum size, before the window grows, and must be the same
  // afterwards; only then is it the centre column that got the extra 200 pixels.
  const int rightWidth = h.w->rowsScroll->width();
  window->resize(window->width() + 200, window->height() + 100);
  QApplication::processEvents();
  QCOMPARE(h.Find<QFrame>("leftColumn")->width(), leftWidth);
  QCOMPARE(h.w->rowsScroll->width(), rightWidth);
  auto* mainGrid = qobject_cast<QGridLayout*>(window->layout());
  // The cell is the space the main grid gives the centre column, the frame is what stands in it.
  // Their middles may differ by a pixel where the space left over is odd.
  const QRect cell = mainGrid->cellRect(0, 1);
  const QRect centre = h.Find<QFrame>("centreColumn")->geometry();
  QVERIFY(qAbs(cell.center().x() - centre.center().x()) <= 1);
  QVERIFY(qAbs(cell.center().y() - centre.center().y()) <= 1);
}

// The rules of the browse buttons are tested on the window layer; here, that the chosen path
// reaches the entry and that what was typed elsewhere stays as typed.
void WindowTest::browseShowsThePath() {
  Harness h;
  h.Set("SrcPath", "typed/clip.mp4");
  auto* track = h.Find<QLineEdit>("Track");
  track->setFocus();
  QTest::keyClicks(track, "1,3");
  // Moves the cursor from 3 to 2, away from the end. Setting the same text again would put it back
  // to the end and drop the undo history, so the two checks below would notice it.
  QTest::keyClick(track, Qt::Key_Left);
  h.dialogs.answers = {"C:/music/song.rpp"};
  h.Click("RPPSelelctBtn");
  QCOMPARE(h.dialogs.calls, QStringList{"open||REAPERプロジェクトファイル (*.rpp)|C:/start/rpp"});
  QCOMPARE(h.Find<QLineEdit>("RPPPath")->text(), QStringLiteral("C:/music/song.rpp"));
  QCOMPARE(h.Find<QLineEdit>("SrcPath")->text(), QStringLiteral("typed/clip.mp4"));
  QCOMPARE(track->text(), QStringLiteral("1,3"));
  // An entry whose text did not change keeps its cursor and its undo history.
  QCOMPARE(track->cursorPosition(), 2);
  QVERIFY(track->isUndoAvailable());

  // The second answer is empty, a cancelled dialog: the second click must leave the path of the
  // first one in the entry. The suffix in capitals is kept as it was chosen.
  h.dialogs.answers = {"E:/out/movie.EXO", ""};
  h.Click("EXOSaveBtn");
  QCOMPARE(h.Find<QLineEdit>("EXOPath")->text(), QStringLiteral("E:/out/movie.EXO"));
  h.Click("EXOSaveBtn");
  QCOMPARE(h.Find<QLineEdit>("EXOPath")->text(), QStringLiteral("E:/out/movie.EXO"));
  // The second file type is AviUtl2's.
  h.dialogs.answers = {"E:/out/movie\t1"};
  // The answer has no suffix and picks type 1, so the entry gets "movie" with ".object" added.
  h.Click("EXOSaveBtn");
  QCOMPARE(h.Find<QLineEdit>("EXOPath")->text(), QStringLiteral("E:/out/movie.object"));
  QVERIFY(h.dialogs.calls.last().contains(
      QStringLiteral("|AviUtl オブジェクト (*.exo);;AviUtl2 オブジェクト (*.object)|")));
  // Answers are taken in order, so the first belongs to the source button and the second to the
  // effect file button.
  h.dialogs.answers = {"F:/素材/clip.mp4", "G:/fx/effects.txt"};
  h.Click("SelectSrc");
  h.Click("SelectEffConf");
  QCOMPARE(h.Find<QLineEdit>("SrcPath")->text(), QStringLiteral("F:/素材/clip.mp4"));
  QCOMPARE(h.Find<QLineEdit>("EffectFilePath")->text(), QStringLiteral("G:/fx/effects.txt"));
  // The effect file's dialog opened where the object file was chosen, at once.
  QCOMPARE(h.dialogs.calls.back(), QStringLiteral("open||ファイル (*)|E:/out"));
  // The whole file is compared, line ends included. The folder of the effect file, G:/fx, is not
  // in it: only the folders of the project, the object file and the source are stored.
  QCOMPARE(ReadFile("config.ini"),
           QByteArray("[Directory]\r\nrppdir = C:/music\r\nexodir = E:/out\r\n"
                      "srcdir = F:/素材\r\n\r\n"));
  QVERIFY(h.err.empty());
}

// The rules of drops are tested on the window layer; here, that the entry under the pointer
// is the one they get, and that no control takes the drop as "file:///" text, as entries do
// with dropped text of their own accord.
void WindowTest::dropFiles() {
  // The rows below run one after another on the same window, so each expected state includes what
  // the earlier drops left behind.
  Harness h;
  const QStringList entries{"RPPPath", "EXOPath", "SrcPath", "EffectFilePath", "X"};
  // Reads all five entries at once, so a drop that lands in the wrong entry is noticed along with
  // one that does not arrive.
  const auto texts = [&] {
    QStringList shown;
    for (const QString& name : entries)
      shown << h.Find<QLineEdit>(name)->text();
    return shown;
  };
  const QStringList start = texts();
  struct Row {
    const char* name;
    QWidget* target;
    QString file;
    // What the drag-enter event must answer. Refused rows repeat the texts of the row before them,
    // since nothing may change.
    bool accepted;
    QStringList after;  // the entries' texts afterwards
  };
  const Row rows[] = {
      {"a project on the window",
       h.w->window.get(),
       "/music/Song.RPP",
       true,
       {"/music/Song.RPP", "", "", "", "0.0"}},
      {"a project on another entry",
       h.Find<QLineEdit>("SrcPath"),
       "/music/曲.rpp",
       true,
       {"/music/曲.rpp", "", "", "", "0.0"}},
      {"a clip on the source entry",
       h.Find<QLineEdit>("SrcPath"),
       "/clips/clip 1.mp4",
       true,
       {"/music/曲.rpp", "", "/clips/clip 1.mp4", "", "0.0"}},
      {"an object file on the output entry",
       h.Find<QLineEdit>("EXOPath"),
       "/out/old.EXO",
       true,
       {"/music/曲.rpp", "/out/old.EXO", "/clips/clip 1.mp4", "", "0.0"}},
      {"an effect file on its entry",
       h.Find<QLineEdit>("EffectFilePath"),
       "/fx/効果.txt",
       true,
       {"/music/曲.rpp", "/out/old.EXO", "/clips/clip 1.mp4", "/fx/効果.txt", "0.0"}},
      {"a clip on the output entry",
       h.Find<QLineEdit>("EXOPath"),
       "/clips/b.mp4",
       false,
       {"/music/曲.rpp", "/out/old.EXO", "/clips/clip 1.mp4", "/fx/効果.txt", "0.0"}},
      {"a clip on a drawing entry",
       h.Find<QLineEdit>("X"),
       "/clips/b.mp4",
       false,
       {"/music/曲.rpp", "/out/old.EXO", "/clips/clip 1.mp4", "/fx/効果.txt", "0.0"}},
      {"a clip on the window",
       h.w->window.get(),
       "/clips/b.mp4",
       false,
       {"/music/曲.rpp", "/out/old.EXO", "/clips/clip 1.mp4", "/fx/効果.txt", "0.0"}},
  };
  // X is in the list because it starts with text of its own: a drawing entry that took a dropped
  // file would no longer read 0.0.
  QCOMPARE(start, (QStringList{"", "", "", "", "0.0"}));
  for (const Row& row : rows) {
    // The rows share the same compare lines, so this printed name tells which one failed.
    qInfo("%s", row.name);
    // As a file manager offers it: the URL, and the same as text.
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(row.file)});
    data.setText(QUrl::fromLocalFile(row.file).toString());
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(row.target, &enter);
    // The answer to the enter event decides whether a file manager offers the drop at all, so it
    // is checked apart from the drop's effect.
    QCOMPARE(enter.isAccepted(), row.accepted);
    // Sent even where refused: no control may take it.
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(row.target, &drop);
    QCOMPARE(texts(), row.after);
  }
  // The script box and the effect chooser take no file either.
  for (QWidget* target : {static_cast<QWidget*>(h.Find<QPlainTextEdit>("ScriptText")->viewport()),
                          static_cast<QWidget*>(h.Find<QComboBox>("effectChooser")->lineEdit())}) {
    // The script box is reached through its viewport, the widget of a scroll area that gets the
    // pointer's events, and the chooser through its inner line edit.
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile("/clips/c.mp4")});
    data.setText(QStringLiteral("file:///clips/c.mp4"));
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
  }
  QCOMPARE(h.Find<QPlainTextEdit>("ScriptText")->toPlainText(), QString());
  QCOMPARE(h.Find<QComboBox>("effectChooser")->currentText(), QStringLiteral("座標"));
  // The dropped project's folder is remembered like a browsed one.
  QCOMPARE(h.dict.RPPLastDir, std::string("/music"));
  // The folder is written at once, not when the window closes: the harness and its window still
  // exist here.
  QVERIFY(ReadFile("config.ini").contains("rppdir = /music\r\n"));
}

void WindowTest::effectRows() {
  Harness h;
  h.Add("座標");
  h.Add("反転");
  h.Add("透明度");

  // k counts the effects from 0. The button for removing one stands in the column where value rows
  // have their movement chooser.
  const auto caption = [&](const QString& name, int k) {
    return QStringList{"label " + name, "label 始点",
                       QStringLiteral("button effect%1Remove 削除").arg(k), "label 終点",
                       "label 設定"};
  };
  // n runs on through all effects, so the value names do not start again at a new caption.
  const auto value = [](int n, const QString& name, const QString& start) {
    const QString p = QStringLiteral("value%1").arg(n);
    return QStringList{"label " + name, "entry " + p + "Start=" + start,
                       "chooser " + p + "Movement 移動なし",
                       "entry " + p + "End=", "entry " + p + "Setting="};
  };
  // A check box reaches over columns 1 to 4.
  const auto check = [](int n, const QString& name) {
    const QString box = QStringLiteral("check check%1 ").arg(n) + name;
    return QStringList{"", box, box, box, box};
  };
  // Three counters run side by side. 座標 takes values 0 to 2, 反転 takes check boxes 0 to 4, and 透明度
  // goes on with value 3, while the captions count 0, 1, 2. That makes 12 rows.
  const QList<QStringList> expected = {
      caption("座標", 0),   value(0, "X", "0.0"),   value(1, "Y", "0.0"), value(2, "Z", "0.0"),
      caption("反転", 1),   check(0, "上下反転"),   check(1, "左右反転"), check(2, "輝度反転"),
      check(3, "色相反転"), check(4, "透明度反転"), caption("透明度", 2), value(3, "透明度", "0.0"),
  };
  QCOMPARE(h.w->rowsGrid->rowCount(), expected.size());
  for (int r = 0; r < expected.size(); ++r)
    QCOMPARE(GridRow(h.w->rowsGrid, r, 5), expected[r]);
  // Three effects, four value rows, five check boxes, and nine as the sum of the last two. Names
  // of new rows depend on these numbers, so they must agree with the rows shown.
  QCOMPARE((std::vector<int>{h.dict.EffCount, h.dict.EffNum, h.dict.EffCbNum, h.dict.EffCount2}),
           (std::vector<int>{3, 4, 5, 9}));
  QCOMPARE(h.dict.Effect.size(), std::size_t{3});
  QCOMPARE(h.dict.Effect[1].name, std::string("反転"));
  // Adding an effect stores only its name; the pairs are filled when a run reads the rows, as
  // controlsReachTheHandlers() shows.
  QVERIFY(h.dict.Effect[1].pairs.empty());

  // Check buttons hug the left edge; value widgets sit centred with 5 pixels on either side.
  QCOMPARE(h.w->rowsGrid->itemAtPosition(5, 1)->alignment(), Qt::AlignLeft | Qt::AlignVCenter);
  QCOMPARE(h.w->rowsGrid->itemAtPosition(1, 1)->alignment(), Qt::AlignCenter);
  auto* start = h.Find<QLineEdit>("value0Start");
  QCOMPARE(start->width(), h.Find<QLineEdit>("X")->width());
  for (int c = 0; c < 5; ++c) {
    const QWidget* cellWidget = h.w->rowsGrid->itemAtPosition(1, c)->widget();
    // The 10 are the 5 pixels on the left and the 5 on the right of the widget.
    QVERIFY(h.w->rowsGrid->cellRect(1, c).width() >= cellWidget->width() + 10);
  }
  auto* movement = h.Find<QComboBox>("value0Movement");
  QVERIFY(movement->isEditable());
  QStringList movements;
  for (int i = 0; i < movement->count(); ++i)
    movements << movement->itemText(i);
  QCOMPARE(movements, QStringList({"移動なし", "直線移動", "加減速移動", "曲線移動", "瞬間移動",
                                   "中間点無視", "移動量指定", "ランダム", "反復移動", "補完移動",
                                   "回転", "スクリプト(終了値,15@スクリプト名,)",
                                   "イージング（通常）", "加速@加減速TRA", "減速@加減速TRA"}));

  // A typed name outside the catalogue adds nothing.
  h.Add("ぼかし");
  // An unknown name gives a box and leaves both the grid and the effect list as they were, which
  // the next two lines check.
  QCOMPARE(h.Boxes(), QStringList{"エラー|「ぼかし」は追加できる効果の一覧にありません"});
  QCOMPARE(h.w->rowsGrid->rowCount(), expected.size());
  QCOMPARE(h.dict.Effect.size(), std::size_t{3});

  // A QPointer turns null when its widget is destroyed, so it can be looked at after the rows have
  // been cleared.
  QPointer<QWidget> oldRow = start;
  h.Click("DelEffect");
  // The row may still exist right after the click, but it must not be seen any more. The line
  // below then waits for the event loop to delete it.
  QVERIFY(!oldRow || !oldRow->isVisible());
  QTRY_VERIFY(oldRow.isNull());
  QCOMPARE(h.w->rowsGrid->count(), 0);
  QVERIFY(h.dict.Effect.empty());
  // With all counters at zero the numbering starts again, so the next effect gets effect0 and
  // value0.
  QCOMPARE((std::vector<int>{h.dict.EffCount, h.dict.EffNum, h.dict.EffCbNum, h.dict.EffCount2}),
           (std::vector<int>{0, 0, 0, 0}));

  h.Add("透明度");
  QCOMPARE(GridRow(h.w->rowsGrid, 0, 5), caption("透明度", 0));
  QCOMPARE(GridRow(h.w->rowsGrid, 1, 5), value(0, "透明度", "0.0"));
  QCOMPARE(h.dict.Effect.size(), std::size_t{1});
}

void WindowTest::effectColumnScrolls() {
  Harness h;
  // Thirty effects of three values each make the rows value0 to value89.
  for (int i = 0; i < 30; ++i)
    h.Add("座標");
  const int available = h.w->window->screen()->availableGeometry().height();
  QScrollArea* scroll = h.w->rowsScroll;
  // The content has to be taller than the screen while the area around it is not; otherwise the
  // test would say nothing about scrolling.
  QVERIFY(h.w->rowsFrame->sizeHint().height() > available);
  QVERIFY(scroll->height() < available);
  QVERIFY(scroll->verticalScrollBar()->maximum() > 0);
  // The minimum height must not follow the ninety rows. It may go as far as the left column needs,
  // or as far as the screen allows.
  QVERIFY(h.w->window->minimumHeight() <=
          std::max(h.Find<QFrame>("leftColumn")->height(), available));
  // The wheel over a chooser that does not have the focus scrolls the column and leaves the
  // chooser's movement alone; a chooser with the focus takes it.
  auto* movement = h.Value<QComboBox>(1, "Movement");
  const auto turn = [&](QWidget* target) {
    // An angle delta of -120 is one notch towards the user, which scrolls down and in a chooser
    // selects the next item.
    QWheelEvent wheel(QPointF(5, 5), target->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, -120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(target, &wheel);
  };
  QCOMPARE(scroll->verticalScrollBar()->value(), 0);
  // The turn goes to the chooser and to its line edit, because over an editable chooser the
  // pointer is mostly on the line edit.
  turn(movement);
  turn(movement->lineEdit());
  QCOMPARE(movement->currentText(), QStringLiteral("移動なし"));
  QVERIFY(scroll->verticalScrollBar()->value() > 0);
  auto* chooser = h.Find<QComboBox>("effectChooser");
  turn(chooser);
  QCOMPARE(chooser->currentText(), QStringLiteral("座標"));
  // StrongFocus takes focus by Tab and click but not by wheel. A QComboBox has WheelFocus by
  // default, and turning the wheel over it would first focus it and then change its movement.
  QCOMPARE(movement->focusPolicy(), Qt::StrongFocus);
  movement->setFocus();
  turn(movement);
  QCOMPARE(movement->currentText(), QStringLiteral("直線移動"));

  // Every row can be scrolled to.
  QWidget* last = h.Value<QLineEdit>(89, "Setting");
  scroll->ensureWidgetVisible(last);
  // The position is taken relative to the viewport, so the rectangle lies inside it only if the
  // row is really in view.
  const QRect shown(last->mapTo(scroll->viewport(), QPoint(0, 0)), last->size());
  QVERIFY(scroll->viewport()->rect().contains(shown));
}

// Every kind of control, set as a user would, reaches the handlers: typed entries, ticked
// boxes, the rows' choosers, entries and check boxes, the effect chooser.
void WindowTest::controlsReachTheHandlers() {
  WriteFile("song.rpp", kProject);
  Harness h;
  h.Set("RPPPath", "song.rpp");
  h.Set("EXOPath", "out.exo");
  auto* fps = h.Find<QLineEdit>("fps");
  // The entry starts with 60, so it has to be emptied first, or the typed digits would be added to
  // the old ones.
  fps->clear();
  QTest::keyClicks(fps, "30");
  QTest::keyClicks(h.Find<QLineEdit>("Track"), "1");
  h.Set("Size", "80.0");
  h.Tick("IsExSet");
  h.Tick("IsAlpha");
  // 反転 comes first on purpose: check1 is its 左右反転, and the values of 座標 still start at 0 because
  // check boxes have a counter of their own.
  h.Add("反転");
  h.Add("座標");
  h.Find<QCheckBox>("check1")->setChecked(true);
  h.Value<QComboBox>(0, "Movement")->setCurrentText("反復移動");
  h.Value<QLineEdit>(0, "End")->setText("100");
  h.Value<QLineEdit>(0, "Setting")->setText("5");
  h.Value<QLineEdit>(1, "Start")->setText("7");
  h.Click("Run");

  QCOMPARE(h.Boxes(), (QStringList{kNotice, kDone}));
  QCOMPARE(h.dict.fps, std::string("30"));
  QCOMPARE(h.dict.Size, std::string("80.0"));
  QCOMPARE(h.dict.IsExSet, std::string("1"));
  QCOMPARE(h.dict.IsAlpha, std::string("1"));
  QCOMPARE(h.dict.IsLoop, std::string("0"));
  // The typed "1" arrives as a list of track numbers with one element, not as text.
  QVERIFY(h.dict.Track == (std::optional<std::vector<std::uint64_t>>{{1}}));
  using Pairs = std::vector<std::pair<std::string, std::string>>;
  QVERIFY(h.dict.Effect.size() == 2);
  QVERIFY((h.dict.Effect[0].pairs == Pairs{{"上下反転", "0"},
                                           {"左右反転", "1"},
                                           {"輝度反転", "0"},
                                           {"色相反転", "0"},
                                           {"透明度反転", "0"}}));
  // Start, end, movement and setting are joined by commas. 反復移動 is item 8 of the chooser counted
  // from 0, which gives "0.0,100,8,5"; a value without a movement is its start alone.
  QVERIFY((h.dict.Effect[1].pairs == Pairs{{"X", "0.0,100,8,5"}, {"Y", "7"}, {"Z", "0.0"}}));
  QVERIFY(QFile::exists("out.exo"));

  // The state holds what every control shows.
  const std::vector<ControlSpec>& specs = Controls();
  // The table of controls and the widgets shown share one index. The name check in the loop guards
  // this, because the two checks after it would otherwise compare the wrong pairs.
  for (std::size_t i = 0; i < specs.size(); ++i) {
    const QWidget* widget = h.w->shown.controls[i];
    QCOMPARE(widget->objectName(), QString::fromStdString(specs[i].objectName));
    if (auto* check = qobject_cast<const QCheckBox*>(widget))
      QCOMPARE(BoundCheck(h.w->state, specs[i]), std::optional<bool>(check->isChecked()));
    if (auto* edit = qobject_cast<const QLineEdit*>(widget))
      QCOMPARE(*BoundText(h.w->state, specs[i]), edit->text().toStdString());
  }
  // A name typed into the effect chooser reaches "+".
  h.dialogs.calls.clear();
  h.Add("ぼかし");
  // The same unknown name as in effectRows(), here after a run, with the earlier boxes cleared so
  // that only this one is left.
  QCOMPARE(h.Boxes(), QStringList{"エラー|「ぼかし」は追加できる効果の一覧にありません"});
}

// Builds the complete expected file from parts and compares it byte for byte. Options that change
// the parts of an object, such as the flip, the layers and the script, are set together to show
// their order in the file.
void WindowTest::fullRun() {
  WriteFile("song.rpp", kProject);
  Harness h;
  h.Set("RPPPath", "song.rpp");
  h.Set("EXOPath", "out.exo");
  h.Set("SrcPath", "C:\\clips\\clip.mp4");
  h.Set("Track", "1");
  h.Tick("IsLoop");
  h.Tick("IsFlipHEvenObj");
  h.Tick("AlternateLayers");
  h.Add("座標");
  h.Value<QComboBox>(0, "Movement")->setCurrentText("直線移動");
  h.Value<QLineEdit>(0, "End")->setText("100");
  // Two lines: the box's line break reaches the conversion as LF.
  h.Find<QPlainTextEdit>("ScriptText")->setPlainText("a\nb");
  h.Click("Run");

  QCOMPARE(h.Boxes(), (QStringList{kNotice, kDone}));
  // The script is printed once for each of the two items converted.
  QCOMPARE(h.out, (std::vector<std::string>{"a\nb", "a\nb"}));
  QVERIFY(h.err.empty());

  // The text is UTF-16LE in hex: a is 6100, the line feed 0a00 and b 6200. These 12 digits and
  // 4084 zeros fill the field to 4096 digits, or 1024 code units.
  const std::string script = "61000a006200" + std::string(4084, '0');
  const std::string source =
      "_name=動画ファイル\n再生位置=1\n再生速度=100\nループ再生=1\nアルファチャンネルを読み込む=0\n"
      "file=C:\\clips\\clip.mp4\n";
  const std::string effect = "_name=座標\nX=0.0,100,1\nY=0.0\nZ=0.0\n";
  // Has no line end of its own: the next object's text begins with one, and the file ends right
  // after blend=0.
  const std::string drawing =
      "_name=標準描画\nX=0.0\nY=0.0\nZ=0.0\n拡大率=100.0\n透明度=0.0\n回転=0.00\nblend=0";
  // Frames count from 1 at 60 per second. The item at 1.5 s lasting 0.5 s runs from 1.5 * 60 + 1 =
  // 91 to 120, the one at 3 s from 181 to 240. Only [0] gets the flip section, so its drawing
  // section is [0.4] while that of [1] is [1.3].
  const std::string expected =
      std::string(test::kExoHeader) +
      "\n[0]\nstart=91\nend=120\nlayer=1\ngroup=1\noverlay=1\nclipping=0\ncamera=0\n"
      "[0.0]\n" +
      source + "[0.1]\n" + effect +
      "[0.2]\n_name=反転\n上下反転=0\n左右反転=1\n輝度反転=0\n色相反転=0\n透明度反転=0\n"
      "[0.3]\n_name=スクリプト制御\ntext=" +
      script + "\n[0.4]\n" + drawing +
      "\n[1]\nstart=181\nend=240\nlayer=2\ngroup=1\noverlay=1\nclipping=0\ncamera=0\n"
      "[1.0]\n" +
      source + "[1.1]\n" + effect + "[1.2]\n_name=スクリプト制御\ntext=" + script + "\n[1.3]\n" +
      drawing;
  const QByteArray written = ReadFile("out.exo");
  // Compares the whole file, so a missing or additional section, key or line end fails here.
  QCOMPARE(written, ShiftJis(expected));
  // Shift_JIS bytes pinned independently of the encoder.
  QVERIFY(written.contains("\r\n_name=\x93\xae\x89\xe6\x83\x74\x83\x40\x83\x43\x83\x8b\r\n"));
  QVERIFY(written.contains("\r\n\x83\x8b\x81\x5b\x83\x76\x8d\xc4\x90\xb6=1\r\n"));
}

// The same window writes AviUtl2's .object when the output's name ends so: UTF-8, frames and
// layers from 0, seconds, one "注意" for what it cannot hold.
void WindowTest::fullRunForAviutl2() {
  WriteFile("song.rpp", kProject);
  Harness h;
  h.Set("RPPPath", "song.rpp");
  // The emoji in this name and in the clip's path cannot be written in Shift_JIS, so the test
  // passes only if the text stays Unicode all the way to the file.
  h.Set("EXOPath", "出力🎬.object");
  h.Set("SrcPath", "C:\\clips\\clip 🎬.mp4");
  h.Set("Track", "1");
  h.Tick("IsFlipHEvenObj");
  h.Tick("AlternateLayers");
  // The option that .object cannot hold; the first box has to name it by its caption.
  h.Tick("clipping");
  h.Add("座標");
  h.Value<QComboBox>(0, "Movement")->setCurrentText("直線移動");
  h.Value<QLineEdit>(0, "End")->setText("100");
  h.Find<QPlainTextEdit>("ScriptText")->setPlainText("a\nb");
  h.Click("Run");

  QCOMPARE(h.Boxes(),
           (QStringList{Box(texts::kNoticeTitle, std::string(texts::kAviutl2LeftOut) +
                                                     "「上のオブジェクトでクリッピング」"),
                        kDone}));
  QVERIFY(h.err.empty());
  // Builds one object's text. head carries the object's own section with its layer and frames,
  // range is the part of the source in seconds, and n numbers all sections below it.
  const auto object = [](const std::string& head, const std::string& range, bool flip, int n) {
    const std::string k = std::to_string(n);
    std::string text =
        head + "[" + k + ".0]\neffect.name=動画ファイル\n再生位置=" + range +
        "\n再生速度=100.00\nファイル=C:\\clips\\clip 🎬.mp4\nループ再生=0\n"
        "音声付き=0\n[" +
        k +
        ".1]\neffect.name=映像再生\nX=0.0\nY=0.0\nZ=0.0\nZ軸回転=0.00\n拡大率=100.0\n"
        "透明度=0.0\n合成モード=通常\n[" +
        k + ".2]\neffect.name=座標\nX=0.0,100,直線移動,0\nY=0.0\nZ=0.0\n";
    // Sections 0 to 2 are the same for both objects. The script section takes the next free
    // number, 4 where the flip stands before it and 3 where it does not.
    int next = 3;
    if (flip)
      text += "[" + k + "." + std::to_string(next++) +
              "]\neffect.name=反転\n上下反転=0\n左右反転=1\n輝度反転=0\n色相反転=0\n透明度反転=0\n";
    // The line break of the script is written as a backslash and the letter n, so the script stays
    // on one line of the file.
    text +=
        "[" + k + "." + std::to_string(next) + "]\neffect.name=スクリプト制御\nスクリプト=a\\nb\n";
    return text;
  };
  // Frames count from 0 here: 1.5 s * 60 = 90 up to 119, and 180 up to 239. In the .exo of
  // fullRun() the same items start at 91 and 181.
  std::string expected =
      object("[0]\nlayer=0\nframe=90,119\ngroup=1\n", "0.000,0.500,再生範囲,0", true, 0) +
      object("[1]\nlayer=1\nframe=180,239\ngroup=1\n", "0.000,1.000,再生範囲,0", false, 1);
  QByteArray crlf;
  // The expected text is written with plain line feeds for reading, and the file has CRLF. Going
  // byte by byte leaves the UTF-8 characters whole.
  for (char c : expected) {
    if (c == '\n')
      crlf += '\r';
    crlf += c;
  }
  QCOMPARE(ReadFile(QStringLiteral("出力🎬.object")), crlf);
}

// AviUtl2's file type chosen in the save dialog with a bare name: the output entry gets the
// .object name, and the run writes the same file as the headless converter's golden one.
void WindowTest::fullRunChosenForAviutl2() {
  Harness h;
  // The path goes through UTF-8 and not through the platform's narrow encoding, so a source folder
  // with other characters in its name works too.
  h.Set("RPPPath", QString::fromStdString(PathToUtf8(test::DataPath("golden/two-tracks.rpp"))));
  h.dialogs.answers = {"out\t1"};
  h.Click("EXOSaveBtn");
  QCOMPARE(h.Find<QLineEdit>("EXOPath")->text(), QStringLiteral("out.object"));
  h.Set("fps", "29.97");
  h.Set("SrcPosition", "31");
  h.Set("Track", "1");
  h.Tick("NoGap");
  h.Tick("AlternateLayers");
  h.Click("Run");

  QCOMPARE(h.Boxes(), QStringList{kDone});
  QVERIFY(h.err.empty());
  const std::string expected =
      test::ReadAll(test::DataPath("golden/aviutl2-video-29.97fps.object"));
  // Without this, an empty golden file and an empty output would count as equal.
  QVERIFY(!expected.empty());
  QCOMPARE(ReadFile("out.object"), QByteArray::fromStdString(expected));
}

// The geometry the layer computes for renderers without layouts, fed with Qt's natural sizes,
// puts every frame and control where Qt's layouts put them: a second renderer that follows
// it draws the same window.
void WindowTest::geometryOfTheLayer() {
  // Sets up effects with value rows and with check boxes, so that both kinds of row go through the
  // computed layout.
  Harness h;
  h.Add("座標");
  h.Add("反転");
  QWidget* window = h.w->window.get();
  window->resize(1, 1);
  QApplication::processEvents();
  // The computed layout gets the same natural sizes that Qt's layouts work from; a difference in
  // the result then comes from the layout rules and not from the measuring.
  const auto natural = [](const QWidget* widget) {
    const QSize s =
        widget->sizeHint().expandedTo(widget->minimumSize()).boundedTo(widget->maximumSize());
    return Size{s.width(), s.height()};
  };
  const std::vector<ControlSpec>& specs = Controls();
  std::vector<EffectGroupLayout> groups = LayOutEffectRows(h.dict);
  // A control is recognised by the address of its spec, not by its contents. The groups must
  // therefore be the same vector that is handed to LayOutWindow(), neither copied nor changed in
  // between.
  const auto measure = [&](const ControlSpec& spec) {
    for (std::size_t i = 0; i < specs.size(); ++i)
      if (&specs[i] == &spec)
        return natural(h.w->shown.controls[i]);
    for (std::size_t g = 0; g < groups.size(); ++g)
      for (std::size_t i = 0; i < groups[g].controls.size(); ++i)
        if (&groups[g].controls[i] == &spec)
          return natural(h.w->shown.rowGroups[g].controls[i]);
    return Size{};
  };
  const int bar = h.w->rowsScroll->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
  const QSize screen = window->screen()->availableGeometry().size();
  const WindowGeometry g = LayOutWindow(groups, measure, Size{screen.width(), screen.height()}, bar,
                                        {window->width(), window->height()});
  // The window was resized to its smallest size, so its present size is Qt's minimum and the
  // computed one must equal it.
  QCOMPARE(g.minimum.width, window->width());
  QCOMPARE(g.minimum.height, window->height());
  QStringList differences;
  // Collects differences instead of stopping at the first, because one wrong row shifts everything
  // below it and the full list shows where the shift begins.
  const auto compare = [&](const std::string& name, const QRect& r, const Rect& e) {
    if (r != QRect(e.x, e.y, e.width, e.height))
      differences << QStringLiteral("%1: Qt %2,%3 %4x%5, layer %6,%7 %8x%9")
                         .arg(QString::fromStdString(name))
                         .arg(r.x())
                         .arg(r.y())
                         .arg(r.width())
                         .arg(r.height())
                         .arg(e.x)
                         .arg(e.y)
                         .arg(e.width)
                         .arg(e.height);
  };
  for (std::size_t i = 0; i < specs.size(); ++i) {
    const QWidget* widget = h.w->shown.controls[i];
    const QRect r(widget->mapTo(window, QPoint(0, 0)), widget->size());
    compare(specs[i].objectName + " " + specs[i].text, r, g.controls[i]);
  }
  for (std::size_t gi = 0; gi < groups.size(); ++gi)
    for (std::size_t i = 0; i < groups[gi].controls.size(); ++i) {
      const QWidget* widget = h.w->shown.rowGroups[gi].controls[i];
      // Effect rows are measured from the frame that scrolls, not from the window, so their
      // positions do not depend on how far the column is scrolled.
      const QRect r(widget->mapTo(h.w->rowsFrame, QPoint(0, 0)), widget->size());
      compare(groups[gi].controls[i].objectName, r, g.effectRows[gi][i]);
    }
  const QRect column(h.w->rowsScroll->mapTo(window, QPoint(0, 0)), h.w->rowsScroll->size());
  compare("effectScroll", column, g.effectColumn);
  for (std::size_t f = 0; f < Frames().size(); ++f) {
    const auto* frame = h.Find<QFrame>(QString::fromUtf8(Frames()[f].objectName.data()));
    compare(std::string(Frames()[f].objectName),
            QRect(frame->mapTo(window, QPoint(0, 0)), frame->size()), g.frames[f]);
  }
  QVERIFY2(differences.isEmpty(), qPrintable(differences.join('\n')));
}

// The five larger effects on a screen of 1366 by 768 (the tests' screen, see CMakeLists.txt):
// the window fits, every control of the left and centre columns shows whole, and the right
// column scrolls to every row.
void WindowTest::fitsALaptopScreen() {
  Harness h;
  const QRect screen = h.w->window->screen()->availableGeometry();
  // The limits below are meant for exactly this size, so a different test screen fails here and
  // not at a puzzling later line.
  QCOMPARE(screen.size(), QSize(1366, 768));
  for (const char* name :
       {"ディスプレイスメントマップ", "マスク", "アニメーション効果", "クロマキー", "色調補正"})
    h.Add(QString::fromUtf8(name));
  QApplication::processEvents();
  QWidget* window = h.w->window.get();
  // A widget's size leaves out the frame and title bar the system draws, so room for them is taken
  // off the screen first.
  QVERIFY2(window->width() <= screen.width() - kWindowDecorationWidth,
           qPrintable(QString::number(window->width())));
  QVERIFY2(window->height() <= screen.height() - kWindowDecoration,
           qPrintable(QString::number(window->height())));
  for (QWidget* control : h.w->shown.controls) {
    const QRect area(control->mapTo(window, QPoint(0, 0)), control->size());
    QVERIFY2(window->rect().contains(area), qPrintable(Describe(control)));
  }
  QScrollArea* scroll = h.w->rowsScroll;
  QVERIFY(scroll->verticalScrollBar()->maximum() > 0);
  for (const char* name : {"effect0", "value12Setting", "effect4Remove", "check3"}) {
    QWidget* widget = h.Find<QWidget>(name);
    // Zero margins ask for the widget alone; the defaults would scroll further to show some space
    // around it.
    scroll->ensureWidgetVisible(widget, 0, 0);
    const QRect shown(widget->mapTo(scroll->viewport(), QPoint(0, 0)), widget->size());
    QVERIFY2(scroll->viewport()->rect().contains(shown), name);
  }

  // A movement chooser is 14 digits wide, narrower than its longest item; its open list shows
  // every item whole.
  auto* movement = h.Value<QComboBox>(0, "Movement");
  const QFontMetrics metrics(movement->font());
  int widest = 0;
  for (int i = 0; i < movement->count(); ++i)
    widest = std::max(widest, metrics.horizontalAdvance(movement->itemText(i)));
  // The closed chooser has to be too narrow for its longest item, or the check on the open list
  // would prove nothing.
  QVERIFY(movement->width() < widest);
  QVERIFY(movement->width() > metrics.horizontalAdvance(QString(14, QLatin1Char('0'))));
  // The list is measured while it is open, because its width is settled when it is shown.
  movement->showPopup();
  QVERIFY(movement->view()->isVisible());
  QVERIFY2(
      movement->view()->viewport()->width() >= widest,
      qPrintable(QStringLiteral("%1 < %2").arg(movement->view()->viewport()->width()).arg(widest)));
  movement->hidePopup();
  // The effect chooser keeps the width of its longest name.
  auto* chooser = h.Find<QComboBox>("effectChooser");
  QVERIFY(chooser->width() >= QFontMetrics(chooser->font())
                                  .horizontalAdvance(QStringLiteral("ディスプレイスメントマップ")));
}

// After 効果のクリア, or the last effect removed, the window is as small as at the start.
void WindowTest::shrinksWhenRowsGo() {
  Harness h;
  QWidget* window = h.w->window.get();
  // Lets pending layout work finish; the size read next is the reference for the rest of the test.
  QApplication::processEvents();
  const QSize empty = window->size();
  for (const char* name : {"色調補正", "マスク", "ディスプレイスメントマップ"})
    h.Add(QString::fromUtf8(name));
  QApplication::processEvents();
  const QSize full = window->size();
  QVERIFY(full.width() > empty.width() && full.height() > empty.height());
  h.Click("DelEffect");
  QApplication::processEvents();
  QCOMPARE(window->size(), empty);

  // Removed one by one, the widest and longest first.
  for (const char* name : {"ディスプレイスメントマップ", "マスク", "座標"})
    h.Add(QString::fromUtf8(name));
  QApplication::processEvents();
  const QSize three = window->size();
  // The remaining effects are numbered again from 0 after each removal, so the same name removes
  // the next one each time.
  h.Click("effect0Remove");
  QApplication::processEvents();
  QVERIFY(window->width() < three.width());
  QVERIFY(window->height() < three.height());
  h.Click("effect0Remove");
  h.Click("effect0Remove");
  QApplication::processEvents();
  QCOMPARE(window->size(), empty);

  // A maximised window stays as the user made it.
  window->showMaximized();
  QApplication::processEvents();
  // Read after the events have been handled, so that it is the size the maximised window really
  // has.
  const QSize maximised = window->size();
  h.Add(QStringLiteral("マスク"));
  h.Click("DelEffect");
  QApplication::processEvents();
  QCOMPARE(window->size(), maximised);
}

// The small button of a caption row removes that effect alone: the rows below move up with
// what was typed into them, the list and the counters follow, the focus goes to the button
// now in its place.
void WindowTest::removeOneEffect() {
  Harness h;
  h.Add("座標");
  h.Add("反転");
  h.Add("透明度");
  // value3 is 透明度's only value, after the three of 座標. Once 座標 is gone, it must come back as
  // value0 with the 9 still in it.
  h.Value<QLineEdit>(3, "Start")->setText("9");
  h.Find<QCheckBox>("check1")->setChecked(true);
  auto* button = h.Find<QToolButton>("effect0Remove");
  QCOMPARE(button->text(), QStringLiteral("削除"));
  QVERIFY(button->width() < h.Find<QPushButton>("AddEffect")->width());
  QVERIFY(button->focusPolicy() & Qt::TabFocus);
  h.Click("effect0Remove");

  const auto check = [](int n, const QString& name, bool ticked) {
    const QString box = QStringLiteral("check check%1 ").arg(n) + name + (ticked ? " ticked" : "");
    return QStringList{"", box, box, box, box};
  };
  // The values move from 3 to 0 and the captions down by one, but the check boxes keep their
  // numbers, since the removed effect had none.
  const QList<QStringList> expected = {
      {"label 反転", "label 始点", "button effect0Remove 削除", "label 終点", "label 設定"},
      check(0, "上下反転", false),
      check(1, "左右反転", true),
      check(2, "輝度反転", false),
      check(3, "色相反転", false),
      check(4, "透明度反転", false),
      {"label 透明度", "label 始点", "button effect1Remove 削除", "label 終点", "label 設定"},
      {"label 透明度", "entry value0Start=9", "chooser value0Movement 移動なし",
       "entry value0End=", "entry value0Setting="},
  };
  // QGridLayout does not lower its row count when rows become empty, so only a lower limit can be
  // checked here; the item count below tells whether old widgets are left.
  QCOMPARE(h.w->rowsGrid->rowCount() >= expected.size(), true);
  for (int r = 0; r < expected.size(); ++r)
    QCOMPARE(GridRow(h.w->rowsGrid, r, 5), expected[r]);
  // Five items for each of the two captions, five check boxes that each count once although they
  // span columns, and five for the value row. The check waits because removed widgets may go only
  // once events are handled.
  QTRY_COMPARE(h.w->rowsGrid->count(), 5 + 5 + 5 + 5);
  QCOMPARE(h.dict.Effect.size(), std::size_t{2});
  // Two effects, one value row, five check boxes and their sum, six.
  QCOMPARE((std::vector<int>{h.dict.EffCount, h.dict.EffNum, h.dict.EffCbNum, h.dict.EffCount2}),
           (std::vector<int>{2, 1, 5, 6}));
  QCOMPARE(QApplication::focusWidget(), h.Find<QWidget>("effect0Remove"));

  // Pressed from the keyboard, the last one goes and the focus moves to the one before.
  QWidget* last = h.Find<QWidget>("effect1Remove");
  last->setFocus();
  QTest::keyClick(last, Qt::Key_Space);
  QCOMPARE(h.dict.Effect.size(), std::size_t{1});
  QCOMPARE(QApplication::focusWidget(), h.Find<QWidget>("effect0Remove"));
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
  QVERIFY(h.dict.Effect.empty());
  // With no effect left there is no button to take the focus, so it goes to the chooser from which
  // the next effect is added.
  QCOMPARE(QApplication::focusWidget(), h.Find<QWidget>("effectChooser"));

  // A run afterwards writes what the rows show.
  WriteFile("song.rpp", kProject);
  h.Set("RPPPath", "song.rpp");
  h.Set("EXOPath", "out.exo");
  h.Add("座標");
  h.Add("透明度");
  // After 座標 is removed, value0 belongs to 透明度, so the 50.0 typed next has to appear under that
  // effect in the file.
  h.Click("effect0Remove");
  h.Value<QLineEdit>(0, "Start")->setText("50.0");
  h.Click("Run");
  QCOMPARE(h.Boxes().back(), kDone);
  QVERIFY(ReadFile("out.exo").contains(ShiftJis("_name=透明度\n透明度=50.0\n")));
}

// "値を入力して実行" keeps its box; the keyboard focus goes to the first empty field a run
// needs, also in the effect rows, scrolled into view.
void WindowTest::focusGoesToWhatIsMissing() {
  Harness h;
  const QString missing = Box(texts::kErrorTitle, texts::kFillIn);
  // With everything empty, the project entry is the first field missing. Each round fills what was
  // asked for, which moves the focus on to the next gap.
  h.Click("Run");
  QCOMPARE(h.Boxes(), QStringList{missing});
  QCOMPARE(QApplication::focusWidget(), h.Find<QWidget>("RPPPath"));
  // Neither file exists. That does not matter here, because the missing fields are reported before
  // any file is needed.
  h.Set("RPPPath", "a.rpp");
  h.Set("EXOPath", "a.exo");
  h.Find<QLineEdit>("fps")->clear();
  h.Click("Run");
  QCOMPARE(QApplication::focusWidget(), h.Find<QWidget>("fps"));
  h.Set("fps", "29.97");
  // Six effects make the values 0 to 17, enough that value16 has to be scrolled into view.
  for (int i = 0; i < 6; ++i)
    h.Add("座標");
  // An end value is needed only once a movement is chosen, so this turns the empty end entry into
  // a missing one.
  h.Value<QComboBox>(16, "Movement")->setCurrentText("直線移動");
  h.dialogs.calls.clear();
  h.Click("Run");
  QCOMPARE(h.Boxes(), QStringList{missing});
  QWidget* end = h.Value<QLineEdit>(16, "End");
  QCOMPARE(QApplication::focusWidget(), end);
  const QRect shown(end->mapTo(h.w->rowsScroll->viewport(), QPoint(0, 0)), end->size());
  QVERIFY(h.w->rowsScroll->viewport()->rect().contains(shown));
}

// FPS and トラック take what users type whole; a text the window puts into an entry shows
// its start, as クロマキー's colour does.
void WindowTest::textsShowTheirStart() {
  Harness h;
  for (const char* name : {"fps", "Track"}) {
    auto* entry = h.Find<QLineEdit>(name);
    entry->clear();
    // The name is a plain character pointer, so it is compared through std::string; == on two
    // pointers would compare addresses.
    QTest::keyClicks(entry, name == std::string("fps") ? "23.976" : "1,3,5,7");
    const QFontMetrics metrics(entry->font());
    // The text must fit between the frames on both sides, so twice the frame width is taken off
    // the entry.
    QVERIFY2(metrics.horizontalAdvance(entry->text()) <
                 entry->width() - 2 * entry->style()->pixelMetric(QStyle::PM_DefaultFrameWidth),
             name);
  }
  h.Add("クロマキー");
  auto* colour = h.Value<QLineEdit>(3, "Start");
  QCOMPARE(colour->text(), QStringLiteral("cf010008b3fe"));
  QVERIFY(QFontMetrics(colour->font()).horizontalAdvance(colour->text()) > colour->width());
  QCOMPARE(colour->cursorPosition(), 0);
  // A cursor drawn within the first 8 pixels shows that the entry is scrolled to its start and
  // does not only have its position at 0.
  QVERIFY(colour->inputMethodQuery(Qt::ImCursorRectangle).toRect().left() < 8);
  // So does a long movement shown in its chooser.
  h.w->state.rows.values[0].movement = "スクリプト(終了値,15@スクリプト名,)";
  // The movement was put into the state directly, without touching a widget, so this call has to
  // bring it into the chooser.
  ShowState(*h.w);
  auto* movement = h.Value<QComboBox>(0, "Movement");
  QCOMPARE(movement->lineEdit()->cursorPosition(), 0);
  QVERIFY(movement->lineEdit()->inputMethodQuery(Qt::ImCursorRectangle).toRect().left() < 8);
}

// Plays the user at modal dialogs: each step runs on the next modal widget that opens.
struct ModalSteps {
  // One step for each modal widget expected, in the order they open. Once it is empty, a further
  // modal is left alone.
  std::deque<std::function<void(QWidget*)>> steps;
  QTimer timer;
  // Keeps a step from being spent on a dialog that was already handled and is still open at the
  // next tick. As a QPointer it turns null when the dialog is deleted, so a new one at the same
  // address is not mistaken for it.
  QPointer<QWidget> last;
  // Compared with the number of steps afterwards, so a dialog that did not open is noticed.
  int seen = 0;

  ModalSteps() {
    // The call under test blocks until its dialog closes. The dialog runs an event loop of its
    // own, and timer ticks in that loop are where the steps get their turn.
    timer.setInterval(10);
    QObject::connect(&timer, &QTimer::timeout, [this] {
      QWidget* modal = QApplication::activeModalWidget();
      if (!modal || !modal->isVisible() || modal == last || steps.empty())
        return;
      last = modal;
      ++seen;
      // The step is taken out of the queue before it runs, so the queue already begins with the
      // step for the next dialog while this one closes.
      auto step = std::move(steps.front());
      steps.pop_front();
      step(modal);
    });
    timer.start();
  }
};

// The platform's save dialog with the window's rule around it: the name gets the extension of
// the file type selected before the question about replacing a file, so that it is about the
// file that will be written; a name ending in ".exo" or ".object" in any case keeps its own,
// whichever type was selected; "no" opens the dialog again.
void WindowTest::saveDialogAddsTheSuffix() {
  QWidget parent;
  const Dialogs dialogs = NativeDialogs(&parent);
  const QString dir = QDir::currentPath();
  // These three are the names that a finished suffix can run into; the other names in the rows are
  // free, so no question may come for them.
  WriteFile("taken.exo", "old");
  WriteFile("my.take.exo", "old");
  WriteFile("taken.object", "old");
  // A span owns nothing: it refers to the filters of the browse button's table, so the test uses
  // the same file types as the window.
  std::span<const FileFilter> types;
  for (const BrowseSpec& spec : BrowseButtons())
    if (spec.handler == Handler::EXOSaveBtn)
      types = spec.types;
  QCOMPARE(types.size(), std::size_t{2});
  // Moves the file type chooser down by steps, as the arrow key does, then types the name.
  const auto type = [](const QString& name, int down = 0) {
    return [name, down](QWidget* modal) {
      auto* dialog = qobject_cast<QFileDialog*>(modal);
      QVERIFY(dialog);
      // "fileTypeCombo" and "fileNameEdit" are widgets inside Qt's own file dialog. A dialog drawn
      // by the system would have neither.
      auto* chooser = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
      QVERIFY(chooser);
      for (int i = 0; i < down; ++i)
        QTest::keyClick(chooser, Qt::Key_Down);
      QCOMPARE(dialog->selectedNameFilter(), dialog->nameFilters().value(down));
      dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(name);
      // accept() is protected in QFileDialog, so it is called by name through the meta-object.
      QMetaObject::invokeMethod(dialog, "accept");
    };
  };
  QString asked;
  const auto answer = [&asked](QMessageBox::StandardButton button) {
    return [&asked, button](QWidget* modal) {
      auto* box = qobject_cast<QMessageBox*>(modal);
      QVERIFY(box);
      // Copied before the click, because the click closes the box.
      asked = box->text();
      box->button(button)->click();
    };
  };
  const auto cancel = [](QWidget* modal) { qobject_cast<QDialog*>(modal)->reject(); };
  struct Row {
    const char* name;
    std::vector<std::function<void(QWidget*)>> steps;
    QString path;      // returned, in the folder
    QString asked;     // the file the question named, if one was asked
    // Compared only when a path came back, since a cancelled choice has no meaningful type.
    std::size_t type;  // the file type returned
  };
  // "taken" becomes "taken.exo", which exists; "no" opens the dialog again and the third step
  // cancels it, so the path is empty. "my.song" shows that a dot alone does not count as a suffix,
  // and "out.Exo" keeps its ending although type 1 is selected and returned.
  const Row rows[] = {
      {"a bare name", {type("movie")}, "movie.exo", "", 0},
      {"the suffix in capitals", {type("out.EXO")}, "out.EXO", "", 0},
      {"another dot", {type("my.song")}, "my.song.exo", "", 0},
      {"an existing file, replaced",
       {type("my.take"), answer(QMessageBox::Yes)},
       "my.take.exo",
       "my.take.exo",
       0},
      {"an existing file, kept",
       {type("taken"), answer(QMessageBox::No), cancel},
       "",
       "taken.exo",
       0},
      {"a bare name as AviUtl2's", {type("movie", 1)}, "movie.object", "", 1},
      {"another dot as AviUtl2's", {type("my.song", 1)}, "my.song.object", "", 1},
      {"an .exo as AviUtl2's keeps its own", {type("out.Exo", 1)}, "out.Exo", "", 1},
      {"an .object as AviUtl's keeps its own", {type("out.OBJECT")}, "out.OBJECT", "", 0},
      {"an existing file as AviUtl2's, replaced",
       {type("taken", 1), answer(QMessageBox::Yes)},
       "taken.object",
       "taken.object",
       1},
  };
  for (const Row& row : rows) {
    qInfo("%s", row.name);
    asked.clear();
    // Made anew for each row, so steps, timer and count do not carry over from the row before.
    ModalSteps steps;
    for (const auto& step : row.steps)
      steps.steps.push_back(step);
    const SaveChoice choice =
        ChooseFileToWrite(dialogs, "EXOファイル保存場所の選択", types, dir.toStdString());
    // Equal only if each expected dialog opened; a question that did not come would leave its step
    // unused.
    QCOMPARE(steps.seen, static_cast<int>(row.steps.size()));
    QCOMPARE(QString::fromStdString(choice.path),
             row.path.isEmpty() ? QString() : dir + "/" + row.path);
    if (!row.path.isEmpty()) {
      QCOMPARE(choice.type, row.type);
    }
    if (row.asked.isEmpty()) {
      QCOMPARE(asked, QString());
    } else {
      QCOMPARE(asked, QString::fromStdString(texts::ReplaceExisting(
                          QDir::toNativeSeparators(dir + "/" + row.asked).toStdString())));
    }
  }
  QCOMPARE(ReadFile("taken.exo"), QByteArray("old"));
}

// The overview area after a project is browsed, dropped, checked and converted: the report
// shows the window layer's text, the picture paints its bars, and no box comes but the run's.
void WindowTest::overviewArea() {
  // One window goes through the whole sequence, so each report must replace the one before it.
  WriteFile("song.rpp", kProject);
  Harness h;
  auto* report = h.Find<QPlainTextEdit>("overviewText");
  auto* picture = h.Find<QWidget>("overviewPicture");
  const auto shown = [&] { return report->toPlainText(); };
  // Paints the widget into an image and counts the pixels of exactly the object colour. Zero means
  // no bar; the tests ask only whether there are some, as the number depends on the size of the
  // picture.
  const auto barPixels = [&] {
    const QImage image = picture->grab().toImage();
    const QRgb bar = qRgb(kObjectBar.red, kObjectBar.green, kObjectBar.blue);
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x)
        count += image.pixel(x, y) == bar ? 1 : 0;
    return count;
  };
  // All three items of both tracks count, as no track is chosen. The last one ends at 3 + 1 = 4
  // seconds, which at 60 frames per second is frame 240.
  const QString figures = QStringLiteral(
      "オブジェクト 3個、レイヤ 2まで、フレーム 1〜240 (4.000秒)\n"
      "ミュートしたアイテム 0個、プロジェクトのFPS 不明");
  const QString path = QDir::current().absoluteFilePath("song.rpp");
  QCOMPARE(barPixels(), 0);

  h.dialogs.answers = {path};
  h.Click("RPPSelelctBtn");
  QCOMPARE(shown(), "実行すると: " + figures);
  QVERIFY(barPixels() > 0);

  // A project that cannot be read: its reason, and no bars.
  h.dialogs.answers = {QDir::current().absoluteFilePath("gone.rpp")};
  h.Click("RPPSelelctBtn");
  // Only the beginning is fixed; what follows is the reason the file could not be read.
  QVERIFY2(shown().startsWith("実行できません: "), qPrintable(shown()));
  QCOMPARE(barPixels(), 0);

  QMimeData data;
  data.setUrls({QUrl::fromLocalFile(path)});
  QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(h.w->window.get(), &enter);
  QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(h.w->window.get(), &drop);
  QCOMPARE(shown(), "実行すると: " + figures);
  QVERIFY(barPixels() > 0);

  // 確認 names what a run lacks and puts the cursor there.
  h.Click("Check");
  // The project is there but the output name is missing, so the lack comes first and the figures
  // still follow.
  QCOMPARE(shown(), "実行できません: 値を入力して実行\n実行すると: " + figures);
  QCOMPARE(QApplication::focusWidget(), h.Find<QWidget>("EXOPath"));
  h.Set("EXOPath", "out.exo");
  h.Click("Check");
  QCOMPARE(shown(), "実行すると: " + figures);
  // A check writes no file and opens no box; both happen only with the run below.
  QVERIFY(!QFile::exists("out.exo"));
  QCOMPARE(h.Boxes(), QStringList());

  h.Click("Run");
  // The figures are the same as in the preview, only the opening words change once the file is
  // written.
  QCOMPARE(shown(), "書き出しました: " + figures);
  QVERIFY(QFile::exists("out.exo"));
  QCOMPARE(h.Boxes(), QStringList{kDone});
  QVERIFY(barPixels() > 0);
}

// このFPSを使う can be pressed once the project's rate is known, joins the Tab order after the
// report and takes the rate into the FPS entry; ミュートしたアイテムを除く reaches the check and
// the run.
void WindowTest::useProjectFpsAndSkipMuted() {
  QByteArray project = kProject;
  // Goes directly after the project's first line, one position past its line end, where it belongs
  // to the project and not to a track.
  project.insert(project.indexOf('\n') + 1, "  TIMEMODE 1 5 -1 30 0 0 -1\n");
  // With its line end this text fits only the item at 3 seconds, the others having lengths 0.5 and
  // 2. The MUTE line therefore mutes exactly that item.
  const QByteArray length = "      LENGTH 1\n";
  project.insert(project.indexOf(length) + length.size(), "      MUTE 1 0\n");
  WriteFile("song.rpp", project);
  Harness h;
  auto* report = h.Find<QPlainTextEdit>("overviewText");
  auto* use = h.Find<QPushButton>("UseProjectFps");
  h.Set("RPPPath", "song.rpp");
  h.Set("EXOPath", "out.exo");
  // Entering a path is not enough; the rate becomes known when 確認 reads the project.
  QVERIFY(!use->isEnabled());
  h.Click("Check");
  QVERIFY(use->isEnabled());
  // The entry still says 60 and the project 30, hence the remark at the end. It must be gone once
  // the rate has been taken over, which the endsWith check below shows.
  QVERIFY2(report->toPlainText().contains(
               "ミュートしたアイテム 1個、プロジェクトのFPS 30 (FPS欄と違います)"),
           qPrintable(report->toPlainText()));
  report->setFocus();
  // Works only while the report lets Tab through and the button is enabled, so it checks both
  // together.
  QTest::keyClick(report, Qt::Key_Tab);
  QCOMPARE(QApplication::focusWidget(), use);

  QTest::keyClick(use, Qt::Key_Space);
  QCOMPARE(h.Find<QLineEdit>("fps")->text(), QStringLiteral("30"));
  QVERIFY2(report->toPlainText().endsWith("ミュートしたアイテム 1個、プロジェクトのFPS 30"),
           qPrintable(report->toPlainText()));
  // The muted item is reported but still converted, so the count stays at three until SkipMuted is
  // ticked.
  QVERIFY(report->toPlainText().startsWith("実行すると: オブジェクト 3個、"));

  h.Tick("SkipMuted");
  h.Click("Check");
  QVERIFY2(report->toPlainText().startsWith("実行すると: オブジェクト 2個、"),
           qPrintable(report->toPlainText()));
  QVERIFY(report->toPlainText().contains("ミュートしたアイテム 1個 (除きます)、"));
  h.Click("Run");
  // The check announces that the item will be left out, the run says that it has been.
  QVERIFY2(report->toPlainText().contains("ミュートしたアイテム 1個 (除きました)、"),
           qPrintable(report->toPlainText()));
  const QByteArray written = ReadFile("out.exo");
  // Two objects are left, numbered 0 and 1, so there must be a section [1] and no [2].
  QVERIFY(written.contains("\r\n[1]\r\n"));
  QVERIFY(!written.contains("\r\n[2]\r\n"));
  QVERIFY(!QFile::exists("config.ini") || h.err.empty());
}

void WindowTest::sharedBehaviours_data() {
  QTest::addColumn<int>("index");
  const auto behaviours = test::SharedBehaviours();
  // Each row carries only the index, because the behaviour itself cannot be a column of a simple
  // type. The test function fetches the list again, so both calls must give the same order.
  for (std::size_t i = 0; i < behaviours.size(); ++i)
    QTest::newRow(behaviours[i].name) << static_cast<int>(i);
}

// The behaviours written once for every renderer, on this one.
void WindowTest::sharedBehaviours() {
  QFETCH(int, index);
  MyDict dict;
  // This is the shared type from the support code; the local FakeDialogs of the same name records
  // in another form.
  test::FakeDialogs fake;
  // Created after the dictionary and the dialogs, and so destroyed before them, while its
  // callbacks still have something to point to.
  auto w = CreateMainWindow(dict);
  w->dialogs = fake.Bind();
  w->window->show();
  QVERIFY(QTest::qWaitForWindowExposed(w->window.get()));
  const auto q = [](std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
  };
  // Gives null for a name that does not exist, which the driver functions below have to allow for.
  const auto find = [&w, q](std::string_view name) {
    return w->window->findChild<QWidget*>(q(name));
  };
  test::WindowDriver driver(fake);
  driver.exists = [&](std::string_view name) { return find(name) != nullptr; };
  // click, set, tick and choose do nothing when the name is unknown or of another kind. A
  // behaviour notices a wrong name through exists() or through the text it reads back.
  driver.click = [&](std::string_view name) {
    if (auto* button = qobject_cast<QAbstractButton*>(find(name)))
      QTest::mouseClick(button, Qt::LeftButton);
  };
  driver.set = [&](std::string_view name, std::string_view text) {
    if (auto* edit = qobject_cast<QLineEdit*>(find(name)))
      edit->setText(q(text));
  };
  driver.tick = [&](std::string_view name, bool ticked) {
    // Clicks only when the state differs, since a click on a box that is already right would turn
    // it over.
    if (auto* box = qobject_cast<QCheckBox*>(find(name)); box && box->isChecked() != ticked)
      QTest::mouseClick(box, Qt::LeftButton);
  };
  driver.choose = [&](std::string_view name, std::string_view text) {
    if (auto* chooser = qobject_cast<QComboBox*>(find(name)))
      chooser->setCurrentText(q(text));
  };
  driver.text = [&](std::string_view name) {
    QWidget* widget = find(name);
    if (auto* edit = qobject_cast<QLineEdit*>(widget))
      return edit->text().toStdString();
    if (auto* chooser = qobject_cast<QComboBox*>(widget))
      return chooser->currentText().toStdString();
    if (auto* box = qobject_cast<QPlainTextEdit*>(widget))
      return box->toPlainText().toStdString();
    // A readable sentence in place of an empty string, so a wrong name does not pass as an empty
    // entry.
    return std::string("no text control ") + std::string(name);
  };
  driver.ticked = [&](std::string_view name) {
    auto* box = qobject_cast<QCheckBox*>(find(name));
    return box != nullptr && box->isChecked();
  };
  // The behaviour reports through a callback and runs on, so one run lists all its failures
  // together.
  QStringList failures;
  test::SharedBehaviours()[static_cast<std::size_t>(index)].run(
      driver, [&](const std::string& what) { failures << QString::fromStdString(what); });
  QVERIFY2(failures.isEmpty(), qPrintable(failures.join(QLatin1Char('\n'))));
}

// Supplies main() with a QApplication and runs the slots. The class is declared in a .cpp file, so
// the code moc generates for it has to be included below.
QTEST_MAIN(WindowTest)
#include "window_test.moc"
