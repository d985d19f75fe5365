#include "ui/layout.h"

#include <algorithm>
#include <array>
#include <map>

#include "effects/catalogue.h"

namespace sequora {

namespace {

constexpr Margins kPadding10{10, 10, 10, 10};

// clang-format off
constexpr std::array<FrameSpec, 9> kFrames{{
    {"row0", Column::Left, kPadding10},
    {"row1", Column::Left, kPadding10},
    {"options", Column::Left, kPadding10},
    {"row3", Column::Left, kPadding10},
    {"row4", Column::Left, kPadding10},
    {"row5", Column::Left, kPadding10},
    {"row6", Column::Left, kPadding10},
    // The run button's row has no padding at the sides.
    {"row7", Column::Left, {0, 5, 0, 5}},
    {"centreColumn", Column::Centre, kPadding10},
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

std::vector<ControlSpec> BuildControls() {
  std::vector<ControlSpec> c;
  FileRow(c, "row0", Field::RPPPath, 50, "RPPSelelctBtn", Handler::RPPSelelctBtn);
  FileRow(c, "row1", Field::EXOPath, 50, "EXOSaveBtn", Handler::EXOSaveBtn);

  // Row by row, so that Tab runs in reading order.
  const int options = FrameIndex("options");
  c.push_back(Option(0, 0, Field::IsAddFilterAsMediaObj));
  c.push_back(Option(0, 1, Field::IsFlipHEvenObj));
  c.push_back(FieldLabel(options, 0, 3, Field::fps, Align::Fill));
  c.push_back(Entry(options, 0, 4, Field::fps, 3, Align::Fill));
  c.push_back(Option(1, 0, Field::IsAlpha));
  c.push_back(Option(1, 1, Field::IsLoop));
  c.push_back(FieldLabel(options, 1, 3, Field::SrcPosition, Align::Fill));
  c.push_back(Entry(options, 1, 4, Field::SrcPosition, 3, Align::Fill));
  c.push_back(Option(2, 0, Field::clipping));
  c.push_back(Option(2, 1, Field::AlternateLayers));
  c.push_back(FieldLabel(options, 2, 3, Field::Track, Align::Fill));
  c.push_back(Entry(options, 2, 4, Field::Track, 3, Align::Fill));
  c.push_back(Option(3, 0, Field::IsExSet));
  c.push_back(Option(3, 1, Field::NoGap));
  c.push_back(Option(4, 0, Field::PlaceAsImage));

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

  c.push_back(Button(FrameIndex("row7"), 0, 0, "Run", "実行", Handler::Run, Align::Centre));

  const int centre = FrameIndex("centreColumn");
  for (const DrawingRow& row : kDrawingRows) {
    if (row.row == 8)
      c.push_back(Label(centre, 7, 0, "これ以下の項目は拡張描画用", Align::Fill));
    c.push_back(FieldLabel(centre, row.row, 0, row.field, Align::Fill));
    c.push_back(Entry(centre, row.row, 1, row.field, 5, Align::Fill));
  }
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
  if (kind == ControlKind::Chooser)
    c.choices = Choices::Movements;
  return c;
}

// Grid of one frame: the widest and tallest control of each column and row.
struct Grid {
  std::map<int, int> widths;
  std::map<int, int> heights;

  void Add(const ControlSpec& c, Size natural) {
    int& w = widths[c.column];
    w = std::max(w, natural.width + 2 * c.marginX);
    int& h = heights[c.row];
    h = std::max(h, natural.height);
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
    const Rect cell{Offset(widths, c.column), Offset(heights, c.row), widths.at(c.column),
                    heights.at(c.row)};
    const bool fixedWidth = c.kind == ControlKind::Entry || c.kind == ControlKind::TextBox;
    const bool fills = (c.align == Align::Fill || c.align == Align::FillWidth) && !fixedWidth;
    Rect r;
    r.width = fills ? cell.width : natural.width;
    // A label given no alignment is as tall as its row, its text centred in it, as Qt lays
    // it out; the other controls keep their height.
    r.height =
        c.align == Align::Fill && c.kind == ControlKind::Label ? cell.height : natural.height;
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

ColumnFit FitEffectColumn(Size content, std::optional<int> screenHeight, int scrollBarWidth) {
  const int limit = screenHeight ? *screenHeight - kWindowDecoration : content.height;
  if (content.height <= limit)
    return {content, false};
  return {{content.width + scrollBarWidth, std::max(limit, 0)}, true};
}

WindowGeometry LayOutWindow(std::span<const EffectGroupLayout> groups,
                            const MeasureControl& measure, std::optional<int> screenHeight,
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
  const ColumnFit fit = FitEffectColumn(g.effectContent, screenHeight, scrollBarWidth);
  g.effectColumnScrolls = fit.scrolls;

  Size left;
  Size centre;
  for (std::size_t f = 0; f < kFrames.size(); ++f) {
    if (kFrames[f].column == Column::Left) {
      left.width = std::max(left.width, frameSizes[f].width);
      left.height += frameSizes[f].height;
    } else {
      centre = frameSizes[f];
    }
  }
  g.minimum = {left.width + centre.width + fit.size.width,
               std::max({left.height, centre.height, fit.size.height})};
  const Size area{std::max(client.width, g.minimum.width),
                  std::max(client.height, g.minimum.height)};
  // Row 0 is as tall as the tallest column; the extra height stays below it.
  const int rowHeight = g.minimum.height;
  const int centreWidth = area.width - left.width - fit.size.width;

  g.frames.resize(kFrames.size());
  int y = (rowHeight - left.height) / 2;
  for (std::size_t f = 0; f < kFrames.size(); ++f) {
    const Size s = frameSizes[f];
    if (kFrames[f].column == Column::Left) {
      g.frames[f] = {(left.width - s.width) / 2, y, s.width, s.height};
      y += s.height;
    } else {
      g.frames[f] = {left.width + (centreWidth - s.width) / 2, (rowHeight - s.height) / 2, s.width,
                     s.height};
    }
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
