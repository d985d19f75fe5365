#include "ui/layout.h"

#include <algorithm>
#include <array>
#include <map>

#include "effects/catalogue.h"

namespace sequora {

namespace {

constexpr Margins kPadding10{10, 10, 10, 10};

// clang-format off
constexpr std::array<FrameSpec, 10> kFrames{{
    {"row0", Column::Left, kPadding10},
    {"row1", Column::Left, kPadding10},
    {"options", Column::Left, kPadding10},
    {"row3", Column::Left, kPadding10},
    {"row4", Column::Left, kPadding10},
    {"row5", Column::Left, kPadding10},
    {"row6", Column::Left, kPadding10},
    // The run button's row has no padding at the sides; 確認 beside 実行 leaves 実行 in the
    // middle, where it always was.
    {"row7", Column::Left, {0, 5, 0, 5}, true},
    {"centreColumn", Column::Centre, kPadding10},
    // Below everything, on a laptop's screen too: low, the picture taking the width.
    {"overview", Column::Bottom, {10, 0, 10, 5}, false, 2},
}};
// clang-format on

int FrameIndex(std::string_view name) {
  for (std::size_t i = 0; i < kFrames.size(); ++i)
    if (kFrames[i].objectName == name)
      return static_cast<int>(i);
  return kEffectRowsFrame;
}

ControlSpec Label(int frame, int row, int column, std::string_view text, Align align) {
  ControlSpec c;
  c.kind = ControlKind::Label;
  c.text = std::string(text);
  c.frame = frame;
  c.row = row;
  c.column = column;
  c.align = align;
  return c;
}

ControlSpec FieldLabel(int frame, int row, int column, Field field, Align align) {
  return Label(frame, row, column, FieldInfo(field).caption, align);
}

ControlSpec Entry(int frame, int row, int column, Field field, int chars, Align align) {
  ControlSpec c;
  c.kind = ControlKind::Entry;
  c.objectName = std::string(FieldInfo(field).objectName);
  c.frame = frame;
  c.row = row;
  c.column = column;
  c.align = align;
  c.widthChars = chars;
  c.tabStop = true;
  c.field = field;
  return c;
}

ControlSpec Button(int frame, int row, int column, std::string_view name, std::string_view text,
                   Handler handler, Align align) {
  ControlSpec c;
  c.kind = ControlKind::Button;
  c.objectName = std::string(name);
  c.text = std::string(text);
  c.frame = frame;
  c.row = row;
  c.column = column;
  c.align = align;
  c.tabStop = true;
  c.handler = handler;
  return c;
}

// The check boxes of the options, with room of 5 around indicator and caption.
ControlSpec Option(int row, int column, Field field) {
  ControlSpec c;
  c.kind = ControlKind::CheckBox;
  c.objectName = std::string(FieldInfo(field).objectName);
  c.text = std::string(FieldInfo(field).caption);
  c.frame = FrameIndex("options");
  c.row = row;
  c.column = column;
  c.align = Align::Left;
  c.padding = 5;
  c.tabStop = true;
  c.field = field;
  return c;
}

// A label, an entry and a "参照" button on one row of the left column.
void FileRow(std::vector<ControlSpec>& controls, std::string_view frameName, Field field, int chars,
             std::string_view buttonName, Handler handler) {
  const int frame = FrameIndex(frameName);
  controls.push_back(FieldLabel(frame, 0, 0, field, Align::FillWidth));
  controls.push_back(Entry(frame, 0, 1, field, chars, Align::FillWidth));
  controls.push_back(Button(frame, 0, 2, buttonName, "参照", handler, Align::FillWidth));
}

// The drawing entries of the centre column and their grid rows; row 5 stays empty and a note
// takes row 7.
struct DrawingRow {
  int row;
  Field field;
};
constexpr std::array<DrawingRow, 12> kDrawingRows{{
    {0, Field::X},
    {1, Field::Y},
    {2, Field::Z},
    {3, Field::Size},
    {4, Field::Alpha},
    {6, Field::Rotation},
    {8, Field::XRotation},
    {9, Field::YRotation},
    {10, Field::ZRotation},
    {11, Field::XCenter},
    {12, Field::YCenter},
    {13, Field::ZCenter},
}};

// The option entries take frame rates such as 29.97 or 23.976 and track lists such as 1,3,5,7
// without scrolling.
constexpr int kOptionChars = 7;
// Where a running editor's exact rate comes into FPS (29.97002997002997), it is shown whole.
constexpr int kFpsChars = kReachesEditor ? 17 : kOptionChars;

// A closed movement chooser shows the usual names (直線移動, 加減速移動) whole, not the width of
// the longest script movement; its open list shows every name whole.
constexpr int kMovementChars = 14;

// The overview's text: a line of figures with a frame span fits; further lines scroll.
constexpr int kOverviewChars = 70;
constexpr int kOverviewLines = 3;
// The picture at its narrowest; it takes whatever width the window has beyond that.
constexpr int kPictureChars = 12;

std::vector<ControlSpec> BuildControls() {
  std::vector<ControlSpec> c;
  FileRow(c, "row0", Field::RPPPath, 50, "RPPSelelctBtn", Handler::RPPSelelctBtn);
  FileRow(c, "row1", Field::EXOPath, 50, "EXOSaveBtn", Handler::EXOSaveBtn);

  // Row by row, so that Tab runs in reading order.
  const int options = FrameIndex("options");
  c.push_back(Option(0, 0, Field::IsAddFilterAsMediaObj));
  c.push_back(Option(0, 1, Field::IsFlipHEvenObj));
  c.push_back(FieldLabel(options, 0, 3, Field::fps, Align::Fill));
  c.push_back(Entry(options, 0, 4, Field::fps, kFpsChars, Align::Fill));
  c.push_back(Option(1, 0, Field::IsAlpha));
  c.push_back(Option(1, 1, Field::IsLoop));
  c.push_back(FieldLabel(options, 1, 3, Field::SrcPosition, Align::Fill));
  c.push_back(Entry(options, 1, 4, Field::SrcPosition, kOptionChars, Align::Fill));
  c.push_back(Option(2, 0, Field::clipping));
  c.push_back(Option(2, 1, Field::AlternateLayers));
  c.push_back(FieldLabel(options, 2, 3, Field::Track, Align::Fill));
  c.push_back(Entry(options, 2, 4, Field::Track, kOptionChars, Align::Fill));
  c.push_back(Option(3, 0, Field::IsExSet));
  c.push_back(Option(3, 1, Field::NoGap));
  c.push_back(Option(4, 0, Field::PlaceAsImage));
  // Over the empty column 2 and the labels' column, which have room for its long caption: the
  // columns above keep their widths.
  ControlSpec skipMuted = Option(4, 1, Field::SkipMuted);
  skipMuted.columnSpan = 3;
  c.push_back(skipMuted);

  FileRow(c, "row3", Field::SrcPath, 50, "SelectSrc", Handler::SelectSrc);

  const int row4 = FrameIndex("row4");
  ControlSpec chooser;
  chooser.kind = ControlKind::Chooser;
  chooser.objectName = "effectChooser";
  chooser.text = std::string(EffDict().front().name);
  chooser.frame = row4;
  chooser.align = Align::FillWidth;
  chooser.tabStop = true;
  chooser.choices = Choices::Effects;
  c.push_back(chooser);
  c.push_back(Button(row4, 0, 1, "AddEffect", "+", Handler::AddEffect, Align::FillWidth));
  c.push_back(
      Button(row4, 0, 2, "DelEffect", "効果のクリア", Handler::DelEffect, Align::FillWidth));

  FileRow(c, "row5", Field::EffectFile, 30, "SelectEffConf", Handler::SelectEffConf);

  const int row6 = FrameIndex("row6");
  c.push_back(FieldLabel(row6, 0, 0, Field::Script, Align::FillWidth));
  ControlSpec script;
  script.kind = ControlKind::TextBox;
  script.objectName = std::string(FieldInfo(Field::Script).objectName);
  script.frame = row6;
  script.column = 1;
  script.align = Align::FillWidth;
  script.widthChars = 50;
  script.heightLines = 10;
  script.tabStop = true;
  script.field = Field::Script;
  c.push_back(script);

  const int row7 = FrameIndex("row7");
  // Beside AviUtlに送る, 確認 takes the width of its cell, so that the three stand close as the
  // two do.
  c.push_back(Button(row7, 0, 0, "Check", "確認", Handler::Check,
                     kReachesEditor ? Align::FillWidth : Align::Centre));
  c.push_back(Button(row7, 0, 1, "Run", "実行", Handler::Run, Align::Centre));
  if (kReachesEditor)
    c.push_back(
        Button(row7, 0, 2, "SendToEditor", "AviUtlに送る", Handler::SendToEditor, Align::Centre));

  const int centre = FrameIndex("centreColumn");
  for (const DrawingRow& row : kDrawingRows) {
    if (row.row == 8)
      c.push_back(Label(centre, 7, 0, "これ以下の項目は拡張描画用", Align::Fill));
    c.push_back(FieldLabel(centre, row.row, 0, row.field, Align::Fill));
    c.push_back(Entry(centre, row.row, 1, row.field, 5, Align::Fill));
  }
  // Following the items, below the drawing after an empty row: the left column has no room
  // left on a laptop's screen, the centre column has.
  // The words timed in REAPER as text objects, after another empty row: they add objects
  // beside those placed.
  for (const auto& [row, field] : {std::pair{15, Field::FollowItems},
                                   {16, Field::ItemVideoFiles},
                                   {18, Field::RegionTexts},
                                   {19, Field::NoteTexts},
                                   {20, Field::TakeNameTexts}}) {
    ControlSpec option = Option(row, 0, field);
    option.frame = centre;
    option.columnSpan = 2;
    c.push_back(option);
  }
  // How the texts look: the path as wide as the drawing's values (its end shows, and 参照
  // fills it), 参照 below as AviUtlのFPSを使う stands.
  c.push_back(FieldLabel(centre, 21, 0, Field::TextStyleFile, Align::Fill));
  c.push_back(Entry(centre, 21, 1, Field::TextStyleFile, 5, Align::Fill));
  ControlSpec browse =
      Button(centre, 22, 0, "SelectTextStyle", "参照", Handler::SelectTextStyle, Align::Left);
  browse.columnSpan = 2;
  c.push_back(browse);
  if (kReachesEditor) {
    // The running editor below them: what it has open, and its frame rate for the FPS entry.
    for (const auto& [row, name] : {std::pair{24, kEditorStatusName}, {25, kEditorProjectName}}) {
      ControlSpec status = Label(centre, row, 0, "", Align::Left);
      status.objectName = std::string(name);
      status.columnSpan = 2;
      status.widthChars = 30;
      c.push_back(status);
    }
    ControlSpec useFps = Button(centre, 26, 0, "UseEditorFps", "AviUtlのFPSを使う",
                                Handler::UseEditorFps, Align::Left);
    useFps.columnSpan = 2;
    c.push_back(useFps);
  }

  const int overview = FrameIndex("overview");
  ControlSpec report;
  report.kind = ControlKind::Report;
  report.objectName = "overviewText";
  report.frame = overview;
  report.widthChars = kOverviewChars;
  report.heightLines = kOverviewLines;
  report.tabStop = true;
  c.push_back(report);
  c.push_back(Button(overview, 0, 1, "UseProjectFps", "このFPSを使う", Handler::UseProjectFps,
                     Align::Centre));
  ControlSpec picture;
  picture.kind = ControlKind::Picture;
  picture.objectName = "overviewPicture";
  picture.frame = overview;
  picture.column = 2;
  picture.widthChars = kPictureChars;
  picture.heightLines = 1;
  c.push_back(picture);
  return c;
}

ControlSpec RowControl(ControlKind kind, std::string name, std::string text, int row, int column,
                       Align align) {
  ControlSpec c;
  c.kind = kind;
  c.objectName = std::move(name);
  c.text = std::move(text);
  c.frame = kEffectRowsFrame;
  c.row = row;
  c.column = column;
  c.align = align;
  return c;
}

// The entries and the chooser of a value row, bound to their part of value row n.
ControlSpec ValuePart(ControlKind kind, std::size_t n, std::string_view suffix, std::string text,
                      int row, int column, RowPart part) {
  ControlSpec c = RowControl(kind, "value" + std::to_string(n) + std::string(suffix),
                             std::move(text), row, column, Align::Centre);
  c.marginX = 5;
  c.tabStop = kind != ControlKind::Label;
  c.part = part;
  c.rowIndex = n;
  if (kind == ControlKind::Entry)
    c.widthChars = 5;
  if (kind == ControlKind::Chooser) {
    c.choices = Choices::Movements;
    c.widthChars = kMovementChars;
  }
  return c;
}

// Grid of one frame: the widest and tallest control of each column and row.
struct Grid {
  std::map<int, int> widths;
  std::map<int, int> heights;
  struct Span {
    int column;
    int columns;
    int width;
  };
  std::vector<Span> spans;
  // Columns that hold a control of a width of its own (an entry, a text box), which keeps the
  // column from growing beyond it; a column of labels or boxes may.
  std::map<int, bool> fixed;

  static bool FixedWidth(const ControlSpec& c) {
    return c.kind == ControlKind::Entry || c.kind == ControlKind::TextBox ||
           c.kind == ControlKind::Report;
  }

  void Add(const ControlSpec& c, Size natural) {
    const int width = natural.width + 2 * c.marginX;
    if (c.columnSpan > 1) {
      spans.push_back({c.column, c.columnSpan, width});
    } else {
      int& w = widths[c.column];
      w = std::max(w, width);
      fixed[c.column] = fixed[c.column] || FixedWidth(c);
    }
    int& h = heights[c.row];
    h = std::max(h, natural.height);
  }
  int SpanWidth(int column, int columns) const {
    int width = 0;
    for (const auto& [i, w] : widths)
      if (i >= column && i < column + columns)
        width += w;
    return width;
  }
  // After every Add: columns too narrow for a control spanning them widen the last of them
  // that may grow, or the last of all when none may, as Qt's grids do.
  void Settle() {
    for (const Span& span : spans) {
      const int missing = span.width - SpanWidth(span.column, span.columns);
      if (missing <= 0)
        continue;
      std::optional<int> last;
      std::optional<int> lastGrowing;
      for (const auto& entry : widths) {
        if (entry.first < span.column || entry.first >= span.column + span.columns)
          continue;
        last = entry.first;
        if (!fixed[entry.first])
          lastGrowing = entry.first;
      }
      widths[lastGrowing.value_or(last.value_or(span.column))] += missing;
    }
  }
  // Columns 0 and 2 as wide as the wider of them (FrameSpec::balanced).
  void Balance() {
    const int width = std::max(widths[0], widths[2]);
    widths[0] = widths[2] = width;
  }
  static int Offset(const std::map<int, int>& sizes, int index) {
    int offset = 0;
    for (const auto& [i, size] : sizes)
      if (i < index)
        offset += size;
    return offset;
  }
  static int Total(const std::map<int, int>& sizes) {
    int total = 0;
    for (const auto& entry : sizes)
      total += entry.second;
    return total;
  }
  Size Content() const { return {Total(widths), Total(heights)}; }

  // The control's place, relative to the grid's top left corner.
  Rect Place(const ControlSpec& c, Size natural) const {
    const Rect cell{Offset(widths, c.column), Offset(heights, c.row),
                    SpanWidth(c.column, c.columnSpan), heights.at(c.row)};
    const bool fills = (c.align == Align::Fill || c.align == Align::FillWidth) && !FixedWidth(c);
    Rect r;
    r.width = fills ? cell.width : natural.width;
    // A label given no alignment is as tall as its row, its text centred in it, as Qt lays
    // it out, and a picture fills its cell; the other controls keep their height.
    const bool fillsHeight =
        c.align == Align::Fill && (c.kind == ControlKind::Label || c.kind == ControlKind::Picture);
    r.height = fillsHeight ? cell.height : natural.height;
    r.y = cell.y + (cell.height - r.height) / 2;
    r.x = c.align == Align::Left ? cell.x + c.marginX : cell.x + (cell.width - r.width) / 2;
    return r;
  }
};

Rect Moved(Rect r, int dx, int dy) {
  r.x += dx;
  r.y += dy;
  return r;
}

}  // namespace

std::span<const FrameSpec> Frames() {
  return kFrames;
}

const std::vector<ControlSpec>& Controls() {
  static const std::vector<ControlSpec> controls = BuildControls();
  return controls;
}

const ControlSpec* FindControl(std::string_view objectName) {
  if (objectName.empty())
    return nullptr;
  for (const ControlSpec& c : Controls())
    if (c.objectName == objectName)
      return &c;
  return nullptr;
}

std::vector<std::string_view> ChoiceItems(Choices choices) {
  std::vector<std::string_view> items;
  if (choices == Choices::Effects)
    for (const EffectEntry& effect : EffDict())
      items.push_back(effect.name);
  if (choices == Choices::Movements)
    for (const Movement& movement : XDict())
      items.push_back(movement.name);
  return items;
}

std::vector<EffectGroupLayout> LayOutEffectRows(const MyDict& dict) {
  std::vector<EffectGroupLayout> groups;
  int row = 0;
  std::size_t values = 0;
  std::size_t checks = 0;
  for (std::size_t k = 0; k < dict.Effect.size(); ++k) {
    EffectGroupLayout group;
    group.name = dict.Effect[k].name;
    const std::string prefix = "effect" + std::to_string(k);
    auto& c = group.controls;
    c.push_back(RowControl(ControlKind::Label, prefix, group.name, row, 0, Align::Centre));
    // Above the movement choosers, the widest column, where it widens nothing.
    ControlSpec remove =
        RowControl(ControlKind::Button, prefix + "Remove", "削除", row, 2, Align::Centre);
    remove.tabStop = true;
    remove.compact = true;
    remove.handler = Handler::RemoveEffect;
    remove.rowIndex = k;
    c.push_back(remove);
    c.push_back(RowControl(ControlKind::Label, prefix + "Start", "始点", row, 1, Align::Centre));
    c.push_back(RowControl(ControlKind::Label, prefix + "End", "終点", row, 3, Align::Centre));
    c.push_back(RowControl(ControlKind::Label, prefix + "Setting", "設定", row, 4, Align::Centre));
    ++row;
    // A name outside the catalogue (never added by "+") has its caption row only.
    if (const EffectEntry* effect = FindEffect(group.name)) {
      for (const EffectParam& param : effect->params) {
        const std::string name(param.name);
        if (param.isCheck) {
          ControlSpec check = RowControl(ControlKind::CheckBox, "check" + std::to_string(checks),
                                         name, row, 1, Align::Left);
          // A long caption reaches over the empty cells to its right instead of widening the
          // start entries' column.
          check.columnSpan = 4;
          check.tabStop = true;
          check.part = RowPart::Check;
          check.rowIndex = checks++;
          c.push_back(check);
        } else {
          const std::size_t n = values++;
          c.push_back(ValuePart(ControlKind::Label, n, "Label", name, row, 0, RowPart::None));
          c.push_back(ValuePart(ControlKind::Entry, n, "Start", std::string(param.defaultText), row,
                                1, RowPart::Start));
          c.push_back(ValuePart(ControlKind::Chooser, n, "Movement",
                                std::string(XDict().front().name), row, 2, RowPart::Movement));
          c.push_back(ValuePart(ControlKind::Entry, n, "End", "", row, 3, RowPart::End));
          c.push_back(ValuePart(ControlKind::Entry, n, "Setting", "", row, 4, RowPart::Setting));
        }
        ++row;
      }
    }
    groups.push_back(std::move(group));
  }
  return groups;
}

ColumnFit FitEffectColumn(Size content, std::optional<Size> screen, int besideWidth,
                          int scrollBarWidth) {
  if (!screen)
    return {content, false, false};
  const int height = std::max(screen->height - kWindowDecoration, 0);
  const int width = std::max(screen->width - kWindowDecorationWidth - besideWidth, 0);
  // Each bar takes room from the other direction.
  bool vertical = content.height > height;
  bool horizontal = content.width + (vertical ? scrollBarWidth : 0) > width;
  vertical = content.height + (horizontal ? scrollBarWidth : 0) > height;
  horizontal = content.width + (vertical ? scrollBarWidth : 0) > width;
  ColumnFit fit;
  fit.scrolls = vertical;
  fit.scrollsX = horizontal;
  fit.size.width = std::min(content.width + (vertical ? scrollBarWidth : 0), width);
  fit.size.height = std::min(content.height + (horizontal ? scrollBarWidth : 0), height);
  return fit;
}

WindowGeometry LayOutWindow(std::span<const EffectGroupLayout> groups,
                            const MeasureControl& measure, std::optional<Size> screen,
                            int scrollBarWidth, Size client) {
  const std::vector<ControlSpec>& controls = Controls();
  std::vector<Size> natural;
  natural.reserve(controls.size());
  std::vector<Grid> grids(kFrames.size());
  for (const ControlSpec& c : controls) {
    natural.push_back(measure(c));
    grids[static_cast<std::size_t>(c.frame)].Add(c, natural.back());
  }

  WindowGeometry g;
  for (std::size_t f = 0; f < kFrames.size(); ++f) {
    grids[f].Settle();
    if (kFrames[f].balanced)
      grids[f].Balance();
  }
  std::vector<Size> frameSizes;
  for (std::size_t f = 0; f < kFrames.size(); ++f) {
    const Size content = grids[f].Content();
    const Margins& p = kFrames[f].padding;
    frameSizes.push_back({content.width + p.left + p.right, content.height + p.top + p.bottom});
  }

  Grid rows;
  std::vector<std::vector<Size>> rowSizes;
  for (const EffectGroupLayout& group : groups) {
    rowSizes.emplace_back();
    for (const ControlSpec& c : group.controls) {
      rowSizes.back().push_back(measure(c));
      rows.Add(c, rowSizes.back().back());
    }
  }
  rows.Settle();
  const int inset = kEffectColumn.border;
  const Margins& pad = kEffectColumn.padding;
  const Size rowsContent = rows.Content();
  g.effectContent = {rowsContent.width + 2 * inset + pad.left + pad.right,
                     rowsContent.height + 2 * inset + pad.top + pad.bottom};
  for (std::size_t i = 0; i < groups.size(); ++i) {
    g.effectRows.emplace_back();
    for (std::size_t j = 0; j < groups[i].controls.size(); ++j)
      g.effectRows.back().push_back(Moved(rows.Place(groups[i].controls[j], rowSizes[i][j]),
                                          inset + pad.left, inset + pad.top));
  }
  Size left;
  Size centre;
  Size bottom;
  for (std::size_t f = 0; f < kFrames.size(); ++f) {
    switch (kFrames[f].column) {
      case Column::Left:
        left.width = std::max(left.width, frameSizes[f].width);
        left.height += frameSizes[f].height;
        break;
      case Column::Centre:
        centre = frameSizes[f];
        break;
      case Column::Bottom:
        bottom.width = std::max(bottom.width, frameSizes[f].width);
        bottom.height += frameSizes[f].height;
        break;
    }
  }
  std::optional<Size> beside = screen;
  if (beside)
    beside->height -= bottom.height;
  const ColumnFit fit =
      FitEffectColumn(g.effectContent, beside, left.width + centre.width, scrollBarWidth);
  g.effectColumnScrolls = fit.scrolls;
  g.effectColumnScrollsX = fit.scrollsX;
  // Row 0 is as tall as the tallest column, row 1 as its frames; the extra height stays below.
  const int rowHeight = std::max({left.height, centre.height, fit.size.height});
  g.minimum = {std::max(left.width + centre.width + fit.size.width, bottom.width),
               rowHeight + bottom.height};
  const Size area{std::max(client.width, g.minimum.width),
                  std::max(client.height, g.minimum.height)};
  const int centreWidth = area.width - left.width - fit.size.width;

  g.frames.resize(kFrames.size());
  int y = (rowHeight - left.height) / 2;
  int belowY = rowHeight;
  for (std::size_t f = 0; f < kFrames.size(); ++f) {
    const Size s = frameSizes[f];
    switch (kFrames[f].column) {
      case Column::Left:
        g.frames[f] = {(left.width - s.width) / 2, y, s.width, s.height};
        y += s.height;
        break;
      case Column::Centre:
        g.frames[f] = {left.width + (centreWidth - s.width) / 2, (rowHeight - s.height) / 2,
                       s.width, s.height};
        break;
      case Column::Bottom:
        g.frames[f] = {0, belowY, area.width, s.height};
        belowY += s.height;
        break;
    }
    if (kFrames[f].stretchColumn >= 0)
      grids[f].widths[kFrames[f].stretchColumn] += g.frames[f].width - s.width;
  }
  g.effectColumn = {left.width + centreWidth, (rowHeight - fit.size.height) / 2, fit.size.width,
                    fit.size.height};

  for (std::size_t i = 0; i < controls.size(); ++i) {
    const auto f = static_cast<std::size_t>(controls[i].frame);
    const Rect& frame = g.frames[f];
    g.controls.push_back(Moved(grids[f].Place(controls[i], natural[i]),
                               frame.x + kFrames[f].padding.left,
                               frame.y + kFrames[f].padding.top));
  }
  return g;
}

}  // namespace sequora
