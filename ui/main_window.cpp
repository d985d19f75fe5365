/*
 * Builds the Qt window, runs its button handlers and carries what the user entered into a
 * conversion. CreateMainWindow makes the three columns and connects the buttons to handlers that
 * work on one shared MainWindow, whose widget pointers and dict hold the state. AddEffect and
 * DelEffect change the effect widgets, the counters in dict and the size of the right column
 * together, because grid rows and object names are computed from those counters. Run copies the
 * widgets into dict and WindowInputs, reads the effect rows and hands everything to RunConversion.
 * Those three do their work inside Guarded, which turns an exception into a message.
 */
#include "ui/main_window.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDropEvent>
#include <QFileDialog>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTextDocument>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <array>
#include <exception>
#include <utility>

#include "conversion/failure.h"
#include "conversion/run.h"
#include "effects/catalogue.h"
#include "ui/config_ini.h"

namespace sequora {

namespace {

// The length is passed along because a string_view need not end in a zero byte. The bytes must be
// UTF-8, so the narrow Japanese literals below rely on the compiler encoding them that way.
QString Q(std::string_view utf8) {
  return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

// Returns UTF-8, the reverse of Q, so that text passes between the widgets and the std::string
// fields of MyDict without loss.
std::string Text(const QLineEdit* edit) {
  return edit->text().toStdString();
}

// Width of an entry that shows `chars` digits, the unit in which entry widths are given.
int EntryWidth(const QLineEdit* edit, int chars) {
  const QFontMetrics metrics(edit->font());
  QStyleOptionFrame option;
  // The option describes the entry as a line edit describes itself to the style: its state and
  // font, the frame width (0 without a frame) and the sunken look. The style can then add the same
  // frame here that it will draw later.
  option.initFrom(edit);
  option.lineWidth = edit->hasFrame()
                         ? edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, edit)
                         : 0;
  option.midLineWidth = 0;
  option.state |= QStyle::State_Sunken;
  option.features = QStyleOptionFrame::None;
  const QMargins margins = edit->textMargins();
  // 2 pixels on either side are QLineEdit's own margin around the text.
  const QSize contents(
      metrics.horizontalAdvance(QLatin1Char('0')) * chars + 4 + margins.left() + margins.right(),
      metrics.height());
  // With digits 7 pixels wide, 5 characters and no text margins, contents is 5 * 7 + 4 = 39 wide;
  // the style adds its own frame to that.
  return edit->style()->sizeFromContents(QStyle::CT_LineEdit, &option, contents, edit).width();
}

QLineEdit* Entry(QWidget* parent, const char* name, int chars, const QString& text = {}) {
  auto* edit = new QLineEdit(text, parent);
  edit->setObjectName(QLatin1String(name));
  // Minimum and maximum width become equal here, which is how PadValueColumns later gets this
  // width out of its clamp. The width follows the font the entry has now; a font set afterwards
  // would not resize it.
  edit->setFixedWidth(EntryWidth(edit, chars));
  return edit;
}

QLabel* Label(QWidget* parent, std::string_view text) {
  return new QLabel(Q(text), parent);
}

QPushButton* Button(QWidget* parent, const char* name, std::string_view text) {
  auto* button = new QPushButton(Q(text), parent);
  button->setObjectName(QLatin1String(name));
  return button;
}

QCheckBox* Check(QWidget* parent, const char* name, std::string_view text) {
  auto* check = new QCheckBox(Q(text), parent);
  check->setObjectName(QLatin1String(name));
  // Inner padding of 5 around indicator and caption.
  check->setStyleSheet(QStringLiteral("QCheckBox { padding: 5px; }"));
  return check;
}

QComboBox* Chooser(QWidget* parent, const char* name, const QStringList& items,
                   const QString& shown) {
  auto* combo = new QComboBox(parent);
  combo->setObjectName(QLatin1String(name));
  combo->setEditable(true);
  // Typed names are checked by the handlers; they must not become list items.
  combo->setInsertPolicy(QComboBox::NoInsert);
  combo->addItems(items);
  // On an editable box this sets the text alone and adds no item, so the shown text may be one
  // that is not in items.
  combo->setCurrentText(shown);
  return combo;
}

// A frame that keeps its natural size: the window's minimum size then shows every control.
QFrame* Frame(QWidget* parent, const char* name) {
  auto* frame = new QFrame(parent);
  frame->setObjectName(QLatin1String(name));
  frame->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  return frame;
}

QGridLayout* Grid(QFrame* frame, int left, int top, int right, int bottom) {
  // Constructing the grid with the frame installs it as that frame's layout, which the frame then
  // owns; the frame must not have a layout already. The zero spacing replaces the gaps the style
  // would put between cells.
  auto* grid = new QGridLayout(frame);
  grid->setContentsMargins(left, top, right, bottom);
  grid->setSpacing(0);
  return grid;
}

QStringList EffectNames() {
  QStringList names;
  for (const auto& effect : EffDict())
    names << Q(effect.name);
  return names;
}

QStringList MovementNames() {
  QStringList names;
  for (const auto& movement : XDict())
    names << Q(movement.name);
  return names;
}

// The box goes through w.dialogs at the time of the call, so dialogs replaced in the meantime are
// the ones used, while out and err are copied now. The console refers to w and must not outlive
// it.
Console WindowConsole(MainWindow& w) {
  Console console;
  console.showInfo = [&w](const std::string& title, const std::string& text) {
    w.dialogs.showInfo(Q(title), Q(text));
  };
  console.out = w.out;
  console.err = w.err;
  return console;
}

// A failure outside the user's reach ends a handler: the console gets the report and the user
// a box, so that pressing a button never seems to do nothing. failure says in Japanese what
// could not be done; showBox is off where the console report is all the user expects.
struct Failure {
  std::string_view handler;
  std::string_view failure;
  bool showBox;
};

void ReportFailure(MainWindow& w, const Failure& f, const std::string& what) {
  // The console line is written first, so the report is already out while a message box waits for
  // the user.
  w.err(std::string(f.handler) + ": " + std::string(f.failure) + ": " + what);
  if (f.showBox)
    w.dialogs.showInfo(QStringLiteral("エラー"), Q(f.failure) + QStringLiteral("。\n") + Q(what));
}

// Runs the body of a handler and stops every exception here, because Qt does not support
// exceptions passing through its signal delivery. Whatever work changed before it threw stays
// changed, so a body should do its checks before its first change.
template <typename Work>
void Guarded(MainWindow& w, const Failure& f, Work&& work) {
  try {
    std::forward<Work>(work)();
  } catch (const std::exception& e) {
    ReportFailure(w, f, FailureText(e));
  } catch (...) {
    ReportFailure(w, f, "原因の分からない失敗です");
  }
}

// Puts a browsed path into its entry, then remembers its directory. A cancelled dialog
// leaves both alone; a failure to store is reported and the entry keeps the path.
void FillAndRemember(MainWindow& w, std::string_view handler, QLineEdit* entry, const QString& path,
                     std::string_view key) {
  if (path.isEmpty())
    return;
  entry->setText(path);
  // An empty key means that there is no directory to store; SelectEffConf passes one because its
  // dialog starts in the directory of the object files.
  if (key.empty())
    return;
  // No box is shown on failure: the entry already holds the path, so the user can go on and only
  // the console hears of it.
  Guarded(w, {handler, "フォルダを記憶できませんでした", false},
          [&] { WriteConf(w.configFile, key, path.toStdString()); });
}

// The right column grows with its rows until it would leave the screen; then it scrolls.
void FitEffectColumn(MainWindow& w) {
  // Drops the grid's cached sizes, so that the size hint below counts the widgets just added or
  // deleted.
  w.rowsGrid->invalidate();
  const QSize content = w.rowsFrame->sizeHint();
  // Without a known screen the limit is the content's own height, so the test below passes and the
  // column does not scroll.
  int limit = content.height();
  if (const QScreen* screen = w.window->screen()) {
    // Room for the title bar and the window frame.
    constexpr int kWindowDecoration = 80;
    limit = screen->availableGeometry().height() - kWindowDecoration;
  }
  if (content.height() <= limit) {
    w.rowsScroll->setFixedSize(content);
  } else {
    // The bar needs width of its own, or it would cover part of the rows. With 1080 pixels
    // available the limit is 1000; content 400 wide and 1200 high with a bar of 17 gives a column
    // of 417 by 1000. The limit is kept from going below 0 for very low screens.
    const int bar = w.rowsScroll->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr,
                                                       w.rowsScroll->verticalScrollBar());
    w.rowsScroll->setFixedSize(content.width() + bar, std::max(limit, 0));
  }
}

// Each value-row widget has 5 pixels of room on either side: its column is at least that wide
// and the widget sits centred in it. Effect names and captions have no such room.
void PadValueColumns(MainWindow& w) {
  // One width per grid column, 0 where no value row exists. All rows are measured again on each
  // call, so the result does not depend on which effect was added last.
  std::array<int, 5> widths{};
  const auto widen = [&widths](std::size_t column, const QWidget* widget) {
    // A widget of fixed width has equal bounds, so the clamp returns that width whatever its size
    // hint says; the others keep their hint. A natural width of 40 asks for a column of 50, 5 on
    // either side.
    const int natural =
        std::clamp(widget->sizeHint().width(), widget->minimumWidth(), widget->maximumWidth());
    widths[column] = std::max(widths[column], natural + 10);
  };
  // effectLabels holds both effect names and parameter labels. The property valueRow, set in
  // AddEffect, tells them apart, so a long effect name gets no padding.
  for (const QLabel* label : w.effectLabels)
    if (label->property("valueRow").toBool())
      widen(0, label);
  // The four lists run in parallel: index i is the same value row in each of them, which holds
  // because AddEffect appends to all four and DelEffect clears all four.
  for (std::size_t i = 0; i < w.startEntries.size(); ++i) {
    widen(1, w.startEntries[i]);
    widen(2, w.movementChoosers[i]);
    widen(3, w.endEntries[i]);
    widen(4, w.settingEntries[i]);
  }
  for (std::size_t c = 0; c < widths.size(); ++c)
    w.rowsGrid->setColumnMinimumWidth(static_cast<int>(c), widths[c]);
}

// Qt leaves a child hidden when it is created under a parent that is already visible, so widgets
// added at run time have to be shown explicitly.
void ShowAll(std::initializer_list<QWidget*> widgets) {
  for (QWidget* widget : widgets)
    widget->show();
}

// Drops of a project file anywhere on the window fill the project entry, also over entries
// that would otherwise take the dropped text.
class ProjectDropFilter : public QObject {
 public:
  // The window is the parent, so the filter is deleted with it, and a deleted filter receives no
  // more events.
  explicit ProjectDropFilter(MainWindow& w) : QObject(w.window.get()), w_(w) {}

  bool eventFilter(QObject* watched, QEvent* event) override {
    // The filter sits on the application and sees the events of all its objects, so the cheap test
    // of the type comes first and everything else passes through untouched.
    const auto type = event->type();
    if (type != QEvent::DragEnter && type != QEvent::DragMove && type != QEvent::Drop)
      return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    // Drops on other top-level windows, such as a dialog, are left to them.
    if (!widget || widget->window() != w_.window.get())
      return false;
    // Valid for all three types let through above: the drag enter and drag move events both derive
    // from QDropEvent.
    auto* drop = static_cast<QDropEvent*>(event);
    const auto path = DroppedProjectFile(drop->mimeData());
    if (!path)
      return false;
    if (type == QEvent::Drop)
      w_.rppPath->setText(*path);
    // Entering and moving must be accepted too, since Qt delivers a drop only where the drag was
    // accepted. Returning true keeps the event from the widget below, which would otherwise insert
    // the path as text.
    drop->acceptProposedAction();
    return true;
  }

 private:
  MainWindow& w_;
};

// Stacks the frames from top to bottom and stores the widgets that handlers read later in w.
// Creation order matters beyond the layout, because Tab follows it by default.
void BuildLeftColumn(MainWindow& w, QWidget* column) {
  auto* rows = new QVBoxLayout(column);
  rows->setContentsMargins(0, 0, 0, 0);
  rows->setSpacing(0);
  auto addRow = [&](const char* name, int padding) {
    QFrame* frame = Frame(column, name);
    rows->addWidget(frame, 0, Qt::AlignHCenter);
    return std::pair{frame, Grid(frame, padding, padding, padding, padding)};
  };
  // One row of caption, path entry and browse button. The entry comes in as a reference to the
  // pointer in w, which is filled here. The handler is captured by value, since this parameter is
  // gone by the time the button is pressed, and the window as context ends the connection with the
  // window.
  auto fileRow = [&](const char* rowName, std::string_view caption, QLineEdit*& entry,
                     const char* entryName, int chars, const char* buttonName,
                     void (*handler)(MainWindow&)) {
    auto [frame, grid] = addRow(rowName, 10);
    grid->addWidget(Label(frame, caption), 0, 0, Qt::AlignVCenter);
    entry = Entry(frame, entryName, chars);
    grid->addWidget(entry, 0, 1, Qt::AlignVCenter);
    QPushButton* button = Button(frame, buttonName, "参照");
    grid->addWidget(button, 0, 2, Qt::AlignVCenter);
    QObject::connect(button, &QPushButton::clicked, w.window.get(), [&w, handler] { handler(w); });
  };

  fileRow("row0", ".RPP : ", w.rppPath, "RPPPath", 50, "RPPSelelctBtn", RPPSelelctBtn);
  fileRow("row1", ".EXO : ", w.exoPath, "EXOPath", 50, "EXOSaveBtn", EXOSaveBtn);

  {
    auto [frame, grid] = addRow("options", 10);
    const auto checkAt = [&](QCheckBox*& check, const char* name, std::string_view text, int row,
                             int col) {
      check = Check(frame, name, text);
      grid->addWidget(check, row, col, Qt::AlignLeft | Qt::AlignVCenter);
    };
    // Created row by row so that Tab runs in reading order.
    checkAt(w.filterOnly, "IsAddFilterAsMediaObj", "フィルタのみを追加する", 0, 0);
    checkAt(w.flipEven, "IsFlipHEvenObj", "左右反転", 0, 1);
    // Grid column 2 stays empty in this frame; without spacing it takes no room.
    grid->addWidget(Label(frame, "FPS : "), 0, 3);
    w.fps = Entry(frame, "fps", 3, QStringLiteral("60"));
    grid->addWidget(w.fps, 0, 4);
    checkAt(w.alpha, "IsAlpha", "アルファチャンネルを読み込む", 1, 0);
    checkAt(w.loop, "IsLoop", "ループ再生", 1, 1);
    grid->addWidget(Label(frame, "再生位置 : "), 1, 3);
    w.srcPosition = Entry(frame, "SrcPosition", 3, QStringLiteral("1"));
    grid->addWidget(w.srcPosition, 1, 4);
    checkAt(w.clipping, "clipping", "上のオブジェクトでクリッピング", 2, 0);
    checkAt(w.alternateLayers, "AlternateLayers", "偶数番目Objを別レイヤ配置", 2, 1);
    grid->addWidget(Label(frame, "トラック : "), 2, 3);
    w.track = Entry(frame, "Track", 3);
    grid->addWidget(w.track, 2, 4);
    checkAt(w.extendedDrawing, "IsExSet", "拡張描画", 3, 0);
    checkAt(w.noGap, "NoGap", "隙間なく配置", 3, 1);
    checkAt(w.placeAsImage, "PlaceAsImage", "画像として配置(β)", 4, 0);
  }

  fileRow("row3", "素材 : ", w.srcPath, "SrcPath", 50, "SelectSrc", SelectSrc);

  {
    auto [frame, grid] = addRow("row4", 10);
    w.effectChooser = Chooser(frame, "effectChooser", EffectNames(), QStringLiteral("座標"));
    grid->addWidget(w.effectChooser, 0, 0, Qt::AlignVCenter);
    QPushButton* add = Button(frame, "AddEffect", "+");
    grid->addWidget(add, 0, 1, Qt::AlignVCenter);
    QPushButton* clear = Button(frame, "DelEffect", "効果のクリア");
    grid->addWidget(clear, 0, 2, Qt::AlignVCenter);
    QObject::connect(add, &QPushButton::clicked, w.window.get(), [&w] { AddEffect(w); });
    QObject::connect(clear, &QPushButton::clicked, w.window.get(), [&w] { DelEffect(w); });
  }

  fileRow("row5", "効果をファイルから読み込む ", w.effectFilePath, "EffectFilePath", 30,
          "SelectEffConf", SelectEffConf);

  {
    auto [frame, grid] = addRow("row6", 10);
    grid->addWidget(Label(frame, "スクリプト制御 "), 0, 0, Qt::AlignVCenter);
    auto* box = new QPlainTextEdit(frame);
    box->setObjectName(QStringLiteral("ScriptText"));
    box->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    box->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    box->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    box->setTabChangesFocus(false);
    // 50 digits wide and 10 lines high, plus the document margin and the frame. The extra
    // pixel keeps a full line from wrapping and the tenth line from counting as cut off.
    const QFontMetrics metrics(box->font());
    const int margin = static_cast<int>(box->document()->documentMargin());
    const int frameWidth = box->frameWidth();
    box->setFixedSize(
        metrics.horizontalAdvance(QString(50, QLatin1Char('0'))) + 2 * margin + 2 * frameWidth + 1,
        metrics.lineSpacing() * 10 + 2 * margin + 2 * frameWidth + 1);
    grid->addWidget(box, 0, 1, Qt::AlignVCenter);
    w.scriptText = box;
  }

  {
    auto [frame, grid] = addRow("row7", 0);
    // Replaces the padding of 0 from addRow, leaving room above and below the button but none at
    // its sides.
    grid->setContentsMargins(0, 5, 0, 5);
    QPushButton* run = Button(frame, "Run", "実行");
    grid->addWidget(run, 0, 0, Qt::AlignCenter);
    QObject::connect(run, &QPushButton::clicked, w.window.get(), [&w] { Run(w); });
  }
}

// The drawing entries of the centre column: grid row, label, object name and the MyDict
// field that holds both the entry's initial text and what the run button copies into.
struct DrawingField {
  // Rows need not be consecutive: 5 is unused and takes no height, and 7 is kept for the heading
  // that BuildCentreColumn puts above row 8.
  int row;
  std::string_view label;
  const char* name;
  std::string MyDict::*field;
};
// The position in this table is also the index into w.drawing, in BuildCentreColumn as well as in
// Run. A new entry therefore needs a slot in w.drawing, while reordering changes the Tab order but
// not which field an entry fills.
constexpr std::array<DrawingField, 12> kDrawingFields{{
    {0, "X : ", "X", &MyDict::X},
    {1, "Y : ", "Y", &MyDict::Y},
    {2, "Z : ", "Z", &MyDict::Z},
    {3, "拡大率 : ", "Size", &MyDict::Size},
    {4, "透明度 : ", "Alpha", &MyDict::Alpha},
    {6, "回転 : ", "Rotation", &MyDict::Rotation},
    {8, "X軸回転 : ", "XRotation", &MyDict::XRotation},
    {9, "Y軸回転 : ", "YRotation", &MyDict::YRotation},
    {10, "Z軸回転 : ", "ZRotation", &MyDict::ZRotation},
    {11, "X中心 : ", "XCenter", &MyDict::XCenter},
    {12, "Y中心 : ", "YCenter", &MyDict::YCenter},
    {13, "Z中心 : ", "ZCenter", &MyDict::ZCenter},
}};

void BuildCentreColumn(MainWindow& w, QFrame* column) {
  QGridLayout* grid = Grid(column, 10, 10, 10, 10);
  // The starting texts come from a freshly constructed MyDict, not from w.dict, whose drawing
  // fields Run overwrites with the entries.
  const MyDict initial;
  for (std::size_t i = 0; i < kDrawingFields.size(); ++i) {
    const DrawingField& field = kDrawingFields[i];
    if (field.row == 8)
      grid->addWidget(Label(column, "これ以下の項目は拡張描画用"), 7, 0);
    grid->addWidget(Label(column, field.label), field.row, 0);
    w.drawing[i] = Entry(column, field.name, 5, QString::fromStdString(initial.*field.field));
    grid->addWidget(w.drawing[i], field.row, 1);
  }
}

// Only vertical scrolling is offered: the horizontal bar is off, so FitEffectColumn has to keep
// the area as wide as its content.
void BuildRightColumn(MainWindow& w, QScrollArea* scroll) {
  scroll->setObjectName(QStringLiteral("effectScroll"));
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setFocusPolicy(Qt::NoFocus);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->setWidgetResizable(true);
  // Created without a parent because setWidget below hands it to the scroll area, which then owns
  // it. The grid is installed before that call, as Qt asks for a widget whose layout determines
  // its size.
  w.rowsFrame = new QFrame;
  w.rowsFrame->setObjectName(QStringLiteral("effectRows"));
  // A flat border of 3 that is not drawn, then the padding of 10.
  w.rowsFrame->setContentsMargins(3, 3, 3, 3);
  w.rowsGrid = Grid(w.rowsFrame, 10, 10, 10, 10);
  scroll->setWidget(w.rowsFrame);
  w.rowsScroll = scroll;
}

}  // namespace

// The callbacks keep the bare parent pointer, so they must not be called once that widget is gone.
Dialogs NativeDialogs(QWidget* parent) {
  Dialogs dialogs;
  dialogs.showInfo = [parent](const QString& title, const QString& text) {
    QMessageBox::information(parent, title, text);
  };
  // Callers pass title, filter, directory, while Qt expects the directory before the filter; the
  // two are swapped here. A cancelled dialog returns an empty string, which FillAndRemember relies
  // on.
  dialogs.openFile = [parent](const QString& title, const QString& filter, const QString& dir) {
    return QFileDialog::getOpenFileName(parent, title, dir, filter);
  };
  dialogs.saveFile = [parent](const QString& title, const QString& filter, const QString& dir) {
    return QFileDialog::getSaveFileName(parent, title, dir, filter);
  };
  return dialogs;
}

// Needs an existing QApplication. The button connections and the drop filter keep a reference to
// the MainWindow, so it lives on the heap, where its address stays the same when the returned
// pointer is moved.
std::unique_ptr<MainWindow> CreateMainWindow(MyDict& dict) {
  auto w = std::make_unique<MainWindow>(dict);
  w->window = std::make_unique<QWidget>();
  QWidget* window = w->window.get();
  window->setObjectName(QStringLiteral("mainWindow"));
  window->setWindowTitle(QStringLiteral("Sequora"));
  // Set after the window exists, because the native dialogs take it as their parent. The caller
  // may replace dialogs, out and err afterwards: the handlers look them up when they run.
  w->dialogs = NativeDialogs(window);
  w->out = [](const std::string& text) { WriteConsoleLine(stdout, text); };
  w->err = [](const std::string& text) { WriteConsoleLine(stderr, text); };

  auto* grid = new QGridLayout(window);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->setSpacing(0);

  QFrame* left = Frame(window, "leftColumn");
  BuildLeftColumn(*w, left);
  QFrame* centre = Frame(window, "centreColumn");
  BuildCentreColumn(*w, centre);
  auto* right = new QScrollArea(window);
  BuildRightColumn(*w, right);

  grid->addWidget(left, 0, 0, Qt::AlignVCenter);
  grid->addWidget(centre, 0, 1, Qt::AlignCenter);
  grid->addWidget(right, 0, 2, Qt::AlignVCenter);
  // Extra width goes to the centre column, extra height below everything.
  grid->setColumnStretch(1, 1);
  grid->setRowStretch(1, 1);
  // Gives the still empty column its first size; from then on AddEffect and DelEffect refit it
  // after each change.
  FitEffectColumn(*w);

  window->setAcceptDrops(true);
  // Installed on the application rather than the window, because an entry under the pointer
  // receives the drag events itself and a filter on the window alone would not see them. The
  // window owns the filter.
  qApp->installEventFilter(new ProjectDropFilter(*w));
  return w;
}

void RPPSelelctBtn(MainWindow& w) {
  const QString path = w.dialogs.openFile(
      QString(), QStringLiteral("REAPERプロジェクトファイル (*.rpp)"), Q(w.dict.RPPLastDir));
  FillAndRemember(w, "RPPSelelctBtn", w.rppPath, path, "RPPDir");
}

void EXOSaveBtn(MainWindow& w) {
  QString path = w.dialogs.saveFile(QStringLiteral("EXOファイル保存場所の選択"),
                                    QStringLiteral("Aviutlオブジェクトファイル (*.exo)"),
                                    Q(w.dict.EXOLastDir));
  // A path without the suffix gets it, so "clip" becomes "clip.exo"; the comparison is
  // case-sensitive, so "clip.EXO" gets it as well. A cancelled dialog's empty path must stay
  // empty, or FillAndRemember would take ".exo" for a choice.
  if (!path.isEmpty() && !path.endsWith(QLatin1String(".exo"), Qt::CaseSensitive))
    path += QLatin1String(".exo");
  FillAndRemember(w, "EXOSaveBtn", w.exoPath, path, "EXODir");
}

void SelectSrc(MainWindow& w) {
  const QString path =
      w.dialogs.openFile(QString(), QStringLiteral("動画ファイル (*)"), Q(w.dict.SrcLastDir));
  FillAndRemember(w, "SelectSrc", w.srcPath, path, "SrcDir");
}

void SelectEffConf(MainWindow& w) {
  // The effect file is looked for next to the object files.
  const QString path =
      w.dialogs.openFile(QString(), QStringLiteral("ファイル (*)"), Q(w.dict.EXOLastDir));
  FillAndRemember(w, "SelectEffConf", w.effectFilePath, path, {});
}

void AddEffect(MainWindow& w) {
  Guarded(w, {"AddEffect", "効果を追加できませんでした", true}, [&] {
    const std::string name = w.effectChooser->currentText().toStdString();
    // The chooser is editable, so its text may be anything. The lookup comes before any change, so
    // an unknown name leaves rows and counters as they were.
    const EffectEntry* effect = FindEffect(name);
    if (!effect) {
      w.dialogs.showInfo(QStringLiteral("エラー"),
                         QStringLiteral("「%1」は追加できる効果の一覧にありません").arg(Q(name)));
      return;
    }
    MyDict& d = w.dict;
    QFrame* parent = w.rowsFrame;
    QGridLayout* grid = w.rowsGrid;
    // Each effect has one caption row and each parameter one row, so the sum of the three counters
    // is the next free grid row. An effect with two values and a check takes caption row 0 and
    // rows 1 to 3; the next caption then lands in 1 + 2 + 1 = 4.
    const int captionRow = d.EffCount + d.EffNum + d.EffCbNum;
    QLabel* nameLabel = Label(parent, name);
    nameLabel->setObjectName(QStringLiteral("effect%1").arg(d.EffCount));
    std::array<QLabel*, 3> caps{Label(parent, "始点"), Label(parent, "終点"),
                                Label(parent, "設定")};
    const std::array<const char*, 3> capNames{"Start", "End", "Setting"};
    for (std::size_t i = 0; i < caps.size(); ++i)
      caps[i]->setObjectName(
          QStringLiteral("effect%1%2").arg(d.EffCount).arg(QLatin1String(capNames[i])));
    grid->addWidget(nameLabel, captionRow, 0, Qt::AlignCenter);
    grid->addWidget(caps[0], captionRow, 1, Qt::AlignCenter);
    grid->addWidget(caps[1], captionRow, 3, Qt::AlignCenter);
    grid->addWidget(caps[2], captionRow, 4, Qt::AlignCenter);
    ShowAll({nameLabel, caps[0], caps[1], caps[2]});
    w.effectLabels.push_back(nameLabel);
    w.captions.insert(w.captions.end(), caps.begin(), caps.end());
    // Keeps step with w.captions, which has just grown by the same three labels.
    d.EffCount2 += 3;

    d.Effect.push_back({name, {}});
    // Must follow the naming and placing of the captions, which use the old count, and precede the
    // loop, whose row sum has to include this caption row already.
    d.EffCount += 1;

    const QStringList movements = MovementNames();
    for (const EffectParam& param : effect->params) {
      const int row = d.EffCount + d.EffNum + d.EffCbNum;
      if (param.isCheck) {
        auto* check = new QCheckBox(Q(param.name), parent);
        check->setObjectName(QStringLiteral("check%1").arg(d.EffCbNum));
        grid->addWidget(check, row, 1, Qt::AlignLeft | Qt::AlignVCenter);
        check->show();
        w.checkButtons.push_back(check);
        // Value rows and check rows are counted separately, so both "value" and "check" names run
        // without gaps across all effects, however the two kinds are mixed.
        d.EffCbNum += 1;
        continue;
      }
      const QString prefix = QStringLiteral("value%1").arg(d.EffNum);
      QLabel* label = Label(parent, param.name);
      label->setObjectName(prefix + QLatin1String("Label"));
      // Marks the label for PadValueColumns, which skips the effect names kept in the same list.
      label->setProperty("valueRow", true);
      QLineEdit* start = Entry(parent, "", 5, Q(param.defaultText));
      start->setObjectName(prefix + QLatin1String("Start"));
      QComboBox* movement = Chooser(parent, "", movements, Q(XDict().front().name));
      movement->setObjectName(prefix + QLatin1String("Movement"));
      QLineEdit* end = Entry(parent, "", 5);
      end->setObjectName(prefix + QLatin1String("End"));
      QLineEdit* setting = Entry(parent, "", 5);
      setting->setObjectName(prefix + QLatin1String("Setting"));
      grid->addWidget(label, row, 0, Qt::AlignCenter);
      grid->addWidget(start, row, 1, Qt::AlignCenter);
      grid->addWidget(movement, row, 2, Qt::AlignCenter);
      grid->addWidget(end, row, 3, Qt::AlignCenter);
      grid->addWidget(setting, row, 4, Qt::AlignCenter);
      ShowAll({label, start, movement, end, setting});
      w.effectLabels.push_back(label);
      w.startEntries.push_back(start);
      w.movementChoosers.push_back(movement);
      w.endEntries.push_back(end);
      w.settingEntries.push_back(setting);
      d.EffNum += 1;
    }
    // The padding comes before the fit, because the minimum column widths are part of the content
    // size that the fit measures.
    PadValueColumns(w);
    FitEffectColumn(w);
  });
}

void DelEffect(MainWindow& w) {
  Guarded(w, {"DelEffect", "効果をクリアできませんでした", true}, [&] {
    // Deleting a widget also takes it out of the grid and its parent. The list is cleared straight
    // after, so that no later loop meets a dangling pointer.
    const auto destroy = [](auto& widgets) {
      for (QWidget* widget : widgets)
        delete widget;
      widgets.clear();
    };
    destroy(w.effectLabels);
    destroy(w.captions);
    destroy(w.startEntries);
    destroy(w.movementChoosers);
    destroy(w.endEntries);
    destroy(w.settingEntries);
    destroy(w.checkButtons);
    MyDict& d = w.dict;
    d.Effect.clear();
    // Back at zero, the next effect starts in grid row 0 and the names begin again at "effect0",
    // "value0" and "check0".
    d.EffCount = 0;
    d.EffCount2 = 0;
    d.EffNum = 0;
    d.EffCbNum = 0;
    // A grid keeps its minimum column widths even when its cells are empty, so without this the
    // cleared column would stay as wide as before.
    for (int c = 0; c < 5; ++c)
      w.rowsGrid->setColumnMinimumWidth(c, 0);
    FitEffectColumn(w);
  });
}

// Collects value rows and check rows in two separate lists, each in creation order. An effect with
// a value, a check and another value adds two entries to values and one to checks; how they were
// mixed is not recorded here.
EffectRows ReadEffectRows(const MainWindow& w) {
  EffectRows rows;
  for (std::size_t i = 0; i < w.startEntries.size(); ++i) {
    rows.values.push_back({Text(w.startEntries[i]),
                           w.movementChoosers[i]->currentText().toStdString(),
                           Text(w.endEntries[i]), Text(w.settingEntries[i])});
  }
  for (const QCheckBox* check : w.checkButtons)
    rows.checks.push_back(check->isChecked());
  return rows;
}

void Run(MainWindow& w) {
  Guarded(w, {"Run", "変換できませんでした", true}, [&] {
    // Every field is read again on each press, so edits made since the last run count and nothing
    // has to be kept in step while the user types. The texts are taken as typed, without checks at
    // this point.
    MyDict& d = w.dict;
    d.RPPPath = Text(w.rppPath);
    d.EXOPath = Text(w.exoPath);
    d.IsAddFilterAsMediaObj = FlagText(w.filterOnly->isChecked());
    d.SrcPath = Text(w.srcPath);
    d.IsAlpha = FlagText(w.alpha->isChecked());
    d.IsLoop = FlagText(w.loop->isChecked());
    d.SrcPosition = Text(w.srcPosition);
    d.fps = Text(w.fps);
    d.IsFlipHEvenObj = FlagText(w.flipEven->isChecked());
    d.clipping = FlagText(w.clipping->isChecked());
    d.IsExSet = FlagText(w.extendedDrawing->isChecked());
    // Uses the same table and index as BuildCentreColumn, so each entry goes back into the field
    // that supplied its starting text.
    for (std::size_t i = 0; i < kDrawingFields.size(); ++i)
      d.*kDrawingFields[i].field = Text(w.drawing[i]);

    WindowInputs inputs;
    inputs.PlaceAsImage = w.placeAsImage->isChecked();
    inputs.AlternateLayers = w.alternateLayers->isChecked();
    inputs.NoGap = w.noGap->isChecked();
    inputs.EffectFilePath = Text(w.effectFilePath);
    // The raw text keeps what was typed (a no-break space stays one); blocks and the line
    // breaks of Shift+Enter become LF.
    QString script = w.scriptText->document()->toRawText();
    // Qt ends a block with U+2029 and stores a soft line break as U+2028. Both become a plain LF,
    // so the script has ordinary lines whichever key was used.
    script.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    script.replace(QChar::LineSeparator, QLatin1Char('\n'));
    inputs.ScriptText = script.toStdString();

    // The track text and the effect rows are passed beside d, as they are not copied into it here.
    // An exception from this call ends in Guarded, which shows its text in a box.
    RunConversion(d, Text(w.track), ReadEffectRows(w), inputs, WindowConsole(w));
  });
}

// Returns the first local file whose name ends in .rpp in any letter case, or nothing. A drop of a
// web link, notes.txt and Song.RPP yields the path of Song.RPP. Only the name is examined, not
// whether the file exists.
std::optional<QString> DroppedProjectFile(const QMimeData* data) {
  if (!data || !data->hasUrls())
    return std::nullopt;
  for (const QUrl& url : data->urls()) {
    if (!url.isLocalFile())
      continue;
    QString path = url.toLocalFile();
    if (path.endsWith(QLatin1String(".rpp"), Qt::CaseInsensitive))
      return path;
  }
  return std::nullopt;
}

}  // namespace sequora
