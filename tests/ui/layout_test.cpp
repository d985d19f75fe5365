// The window's tables: the settings fields, the controls and their places, the effect rows,
// the right column and the geometry that renderers without layouts use.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "effects/catalogue.h"
#include "service/fields.h"
#include "ui/layout.h"
#include "ui/window.h"

namespace sequora {
namespace {

// Flattens a control to one string, so that a whole grid row can be compared with a literal. The
// kind comes first, then the caption or the object name, or both; sizes are added for entries and
// the report alone, so RPPPath with 50 characters gives "entry RPPPath 50". Alignment, padding and
// spans are not part of it, and the tests check those through FindControl.
std::string Describe(const ControlSpec& c) {
  switch (c.kind) {
    case ControlKind::Label:
      return "label " + c.text;
    case ControlKind::Entry:
      return "entry " + c.objectName + " " + std::to_string(c.widthChars);
    case ControlKind::CheckBox:
      return "check " + c.objectName + " " + c.text;
    case ControlKind::Button:
      return "button " + c.objectName + " " + c.text;
    case ControlKind::Chooser:
      return "chooser " + c.objectName + " " + c.text;
    case ControlKind::TextBox:
      return "text " + c.objectName;
    case ControlKind::Report:
      return "report " + c.objectName + " " + std::to_string(c.widthChars) + "x" +
             std::to_string(c.heightLines);
    case ControlKind::Picture:
      return "picture " + c.objectName;
  }
  // The switch has no default and returns in each case, so only a kind without a case above gets
  // here.
  return "";
}

// The cells of one frame's grid row, "" where empty.
std::vector<std::string> GridRow(std::string_view frame, int row, int columns) {
  // Each cell starts as "", so a grid position without a control compares equal to "" in the
  // expected rows.
  std::vector<std::string> cells(static_cast<std::size_t>(columns));
  const auto frames = Frames();
  for (const ControlSpec& c : Controls()) {
    // The sign is tested first: a negative frame cast to std::size_t would become a huge index
    // into the frames.
    if (c.frame < 0 || frames[static_cast<std::size_t>(c.frame)].objectName != frame ||
        c.row != row)
      continue;
    EXPECT_LT(c.column, columns);
    // Checked before the assignment below, which would otherwise hide the first control of the
    // cell behind the second.
    EXPECT_EQ(cells[static_cast<std::size_t>(c.column)], "") << "two controls in one cell";
    cells[static_cast<std::size_t>(c.column)] = Describe(c);
  }
  return cells;
}

using Cells = std::vector<std::string>;

// The table is indexed by the enum: row i must describe the field whose value is i. A field
// inserted in the enum but not at the same place in the table breaks every lookup after it.
TEST(SettingFields, OneRowPerFieldInOrder) {
  const auto fields = SettingFields();
  ASSERT_EQ(fields.size(), kFieldCount);
  std::set<std::string_view> keys, names;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    const SettingField& f = fields[i];
    SCOPED_TRACE(std::string(f.key));
    EXPECT_EQ(static_cast<std::size_t>(f.field), i);
    // Addresses are compared, not contents: both lookups have to return the row of the table
    // itself.
    EXPECT_EQ(&FieldInfo(f.field), &f);
    EXPECT_EQ(FindFieldByKey(f.key), &f);
    // insert gives false in its second member when the key is already in the set, so a repeated
    // key or object name fails here.
    EXPECT_TRUE(keys.insert(f.key).second);
    EXPECT_TRUE(names.insert(f.objectName).second);
    // The kind decides which pointer is set: setting for Text and Flag, option for Option, input
    // for InputText. Since each line compares two conditions for equality, a pointer set for the
    // wrong kind fails as well as one left null for the right kind.
    EXPECT_EQ(f.setting != nullptr, f.kind == FieldKind::Text || f.kind == FieldKind::Flag);
    EXPECT_EQ(f.option != nullptr, f.kind == FieldKind::Option);
    EXPECT_EQ(f.input != nullptr, f.kind == FieldKind::InputText);
    EXPECT_FALSE(f.caption.empty());
    EXPECT_FALSE(f.help.empty());
  }
  // The lookup is exact: "Effect" is only the beginning of "EffectFile", and "rppPath" differs
  // from "RPPPath" in case.
  EXPECT_EQ(FindFieldByKey("Effect"), nullptr);
  EXPECT_EQ(FindFieldByKey("rppPath"), nullptr);
  // Only the two older job keys differ from the object names.
  EXPECT_EQ(FieldInfo(Field::EffectFile).objectName, "EffectFilePath");
  EXPECT_EQ(FieldInfo(Field::Script).objectName, "ScriptText");
  // Collects the keys marked as job paths in table order, so both the selection and the order are
  // fixed by the comparison.
  std::vector<std::string_view> paths;
  for (const SettingField& f : fields)
    if (f.jobPath)
      paths.push_back(f.key);
  EXPECT_EQ(paths,
            (std::vector<std::string_view>{"RPPPath", "EXOPath", "TextStyleFile", "EffectFile"}));
}

// Sends one value through StoreField for each row and reads it back from the place where it should
// have landed: the dictionary, the track text or the window inputs.
TEST(SettingFields, StoreWhereTheRunButtonCopies) {
  // The value as a plain text and flag: with a std::string in each row, GCC 12 at -O3 takes
  // the strings of rows not yet made for uninitialised on the path where making one throws.
  const struct {
    Field field;
    struct {
      const char* text;
      bool checked;
    } value;
    // Gets all three destinations and returns the one its field belongs to. Flags kept as bool in
    // WindowInputs go through FlagText, so that every row can be compared as text.
    std::function<std::string(const MyDict&, const std::string&, const WindowInputs&)> read;
    // A text arrives unchanged, even the single blank given to fps. A flag looks only at checked:
    // IsLoop with the text "ignored" and true reads "1", and IsExSet with false reads "0".
    const char* expected;
  } rows[] = {
      {Field::RPPPath, {"a.rpp", true}, [](auto& d, auto&, auto&) { return d.RPPPath; }, "a.rpp"},
      {Field::fps, {" ", false}, [](auto& d, auto&, auto&) { return d.fps; }, " "},
      {Field::ZCenter, {"1.5", false}, [](auto& d, auto&, auto&) { return d.ZCenter; }, "1.5"},
      {Field::IsLoop, {"ignored", true}, [](auto& d, auto&, auto&) { return d.IsLoop; }, "1"},
      {Field::IsExSet, {"", false}, [](auto& d, auto&, auto&) { return d.IsExSet; }, "0"},
      {Field::NoGap,
       {"", true},
       [](auto&, auto&, auto& in) { return std::string(FlagText(in.NoGap)); },
       "1"},
      {Field::PlaceAsImage,
       {"", true},
       [](auto&, auto&, auto& in) { return std::string(FlagText(in.PlaceAsImage)); },
       "1"},
      {Field::Track, {"1,3", false}, [](auto&, auto& t, auto&) { return t; }, "1,3"},
      {Field::NoteTexts,
       {"", true},
       [](auto&, auto&, auto& in) { return std::string(FlagText(in.NoteTexts)); },
       "1"},
      {Field::TextStyleFile,
       {"見本.exa", false},
       [](auto&, auto&, auto& in) { return in.TextStyleFile; },
       "見本.exa"},
      {Field::EffectFile,
       {"fx.txt", false},
       [](auto&, auto&, auto& in) { return in.EffectFilePath; },
       "fx.txt"},
      {Field::Script,
       {"a\nb", false},
       [](auto&, auto&, auto& in) { return in.ScriptText; },
       "a\nb"},
  };
  // The destinations are made anew for each row, so a value stored by an earlier row cannot make a
  // later one pass.
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string(FieldInfo(row.field).key));
    MyDict dict;
    // A start value other than "" shows whether the Track row really writes the text.
    std::string track = "untouched";
    WindowInputs inputs;
    StoreField(FieldInfo(row.field), FieldValue{row.value.text, row.value.checked}, dict, track,
               inputs);
    EXPECT_EQ(row.read(dict, track, inputs), row.expected);
  }
}

TEST(SettingFields, HelpListsEveryKey) {
  // Each key is searched with both its quotes, since a bare X would already be found inside
  // XCenter. The first and last lines are fixed with starts_with and ends_with.
  const std::string help = FieldHelp();
  for (const SettingField& f : SettingFields())
    EXPECT_NE(help.find("\"" + std::string(f.key) + "\""), std::string::npos) << f.key;
  EXPECT_TRUE(help.starts_with("  \"RPPPath\"      文字列  REAPER プロジェクトファイル (必須)\n"));
  // Fields may share one entry of the help: the three centre keys stand on one line, with their
  // description on the next.
  EXPECT_NE(help.find("  \"XCenter\", \"YCenter\", \"ZCenter\"\n"
                      "                 文字列  描画の値 (既定はウィンドウの初期値)\n"),
            std::string::npos);
  EXPECT_TRUE(help.ends_with("  \"Script\"       文字列  スクリプト制御\n"));
}

// Compares the frames of the left column cell by cell, then their order and padding, then single
// attributes that Describe leaves out.
TEST(Controls, LeftColumn) {
  const struct {
    const char* frame;
    Cells cells;
  } rows[] = {
      {"row0", {"label .RPP : ", "entry RPPPath 50", "button RPPSelelctBtn 参照"}},
      {"row1", {"label .EXO : ", "entry EXOPath 50", "button EXOSaveBtn 参照"}},
      {"row3", {"label 素材 : ", "entry SrcPath 50", "button SelectSrc 参照"}},
      {"row4",
       {"chooser effectChooser 座標", "button AddEffect +", "button DelEffect 効果のクリア"}},
      {"row5",
       {"label 効果をファイルから読み込む ", "entry EffectFilePath 30",
        "button SelectEffConf 参照"}},
      {"row6", {"label スクリプト制御 ", "text ScriptText", ""}},
      // AviUtlに送る where the program reaches a running editor.
      {"row7",
       {"button Check 確認", "button Run 実行",
        kReachesEditor ? "button SendToEditor AviUtlに送る" : ""}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.frame);
    EXPECT_EQ(GridRow(row.frame, 0, 3), row.cells);
    // Cells(3) is three empty strings: these frames have a single row, so a control that slips
    // into row 1 is noticed.
    EXPECT_EQ(GridRow(row.frame, 1, 3), Cells(3));
  }
  // Column 2 is empty in each row and separates the check boxes from the labels and entries in
  // columns 3 and 4. The last line checks that nothing follows SkipMuted's row.
  const std::vector<Cells> options = {
      {"check IsAddFilterAsMediaObj フィルタのみを追加する", "check IsFlipHEvenObj 左右反転", "",
       "label FPS : ", kReachesEditor ? "entry fps 17" : "entry fps 7"},
      {"check IsAlpha アルファチャンネルを読み込む", "check IsLoop ループ再生", "",
       "label 再生位置 : ", "entry SrcPosition 7"},
      {"check clipping 上のオブジェクトでクリッピング",
       "check AlternateLayers 偶数番目Objを別レイヤ配置", "", "label トラック : ", "entry Track 7"},
      {"check IsExSet 拡張描画", "check NoGap 隙間なく配置", "", "", ""},
      {"check PlaceAsImage 画像として配置(β)", "check SkipMuted ミュートしたアイテムを除く", "", "",
       ""},
      {"", "", "", "", ""},
  };
  for (std::size_t r = 0; r < options.size(); ++r)
    EXPECT_EQ(GridRow("options", static_cast<int>(r), 5), options[r]) << "options row " << r;

  // The left frames in table order, which is also the order in which they are stacked: the
  // geometry test walks the same table and adds up the heights.
  std::vector<std::string_view> frames;
  for (const FrameSpec& f : Frames())
    if (f.column == Column::Left)
      frames.push_back(f.objectName);
  EXPECT_EQ(frames, (std::vector<std::string_view>{"row0", "row1", "options", "row3", "row4",
                                                   "row5", "row6", "row7"}));
  for (const FrameSpec& f : Frames()) {
    if (f.column != Column::Left)
      continue;
    // The frame of the run buttons is the exception here: no left padding, half the top padding,
    // and balanced columns.
    const bool run = f.objectName == "row7";
    EXPECT_EQ(f.padding.left, run ? 0 : 10) << f.objectName;
    EXPECT_EQ(f.padding.top, run ? 5 : 10) << f.objectName;
    // 確認 beside 実行 leaves 実行 in the middle.
    EXPECT_EQ(f.balanced, run) << f.objectName;
    // -1 means that no column of the frame is stretched, in contrast to the overview, where column
    // 2 is.
    EXPECT_EQ(f.stretchColumn, -1) << f.objectName;
  }
  // The long caption of the last option reaches over the empty column and the labels'.
  EXPECT_EQ(FindControl("SkipMuted")->columnSpan, 3);

  // Asserted before use, because the lines below read through the pointer.
  const ControlSpec* script = FindControl("ScriptText");
  ASSERT_NE(script, nullptr);
  EXPECT_EQ(script->widthChars, 50);
  EXPECT_EQ(script->heightLines, 10);
  EXPECT_EQ(FindControl("IsAlpha")->padding, 5);
  EXPECT_EQ(FindControl("IsAlpha")->align, Align::Left);
  EXPECT_EQ(FindControl("Run")->align, Align::Centre);
  EXPECT_EQ(FindControl("fps")->align, Align::Fill);
  EXPECT_EQ(FindControl("RPPPath")->align, Align::FillWidth);
}

TEST(Controls, CentreColumn) {
  // The index in this list is the grid row. Rows 5, 14 and 17 are empty and separate the groups,
  // so adding or removing a control shifts every row after it and shows up here.
  const std::vector<Cells> rows = {
      {"label X : ", "entry X 5"},
      {"label Y : ", "entry Y 5"},
      {"label Z : ", "entry Z 5"},
      {"label 拡大率 : ", "entry Size 5"},
      {"label 透明度 : ", "entry Alpha 5"},
      {"", ""},
      {"label 回転 : ", "entry Rotation 5"},
      {"label これ以下の項目は拡張描画用", ""},
      {"label X軸回転 : ", "entry XRotation 5"},
      {"label Y軸回転 : ", "entry YRotation 5"},
      {"label Z軸回転 : ", "entry ZRotation 5"},
      {"label X中心 : ", "entry XCenter 5"},
      {"label Y中心 : ", "entry YCenter 5"},
      {"label Z中心 : ", "entry ZCenter 5"},
      {"", ""},
      {"check FollowItems アイテムの再生位置と速度に合わせる", ""},
      {"check ItemVideoFiles アイテムの動画ファイルを使う", ""},
      {"", ""},
      {"check RegionTexts リージョン名を文字に", ""},
      {"check NoteTexts ノートを文字に", ""},
      {"check TakeNameTexts テイク名を文字に", ""},
      {"label 文字の見本 ", "entry TextStyleFile 5"},
      {"button SelectTextStyle 参照", ""},
  };
  for (std::size_t r = 0; r < rows.size(); ++r)
    EXPECT_EQ(GridRow("centreColumn", static_cast<int>(r), 2), rows[r]) << "row " << r;
}

// Below everything: the report, このFPSを使う and the picture, which takes the extra width.
TEST(Controls, OverviewFrame) {
  // The overview has to be the last entry of the frame table, not merely the only one at the
  // bottom.
  const FrameSpec& frame = Frames().back();
  EXPECT_EQ(frame.objectName, "overview");
  EXPECT_EQ(frame.column, Column::Bottom);
  // Counted from 0, this is the picture's column, the third cell in the row compared below.
  EXPECT_EQ(frame.stretchColumn, 2);
  EXPECT_FALSE(frame.balanced);
  EXPECT_EQ(GridRow("overview", 0, 3),
            (Cells{"report overviewText 70x3", "button UseProjectFps このFPSを使う",
                   "picture overviewPicture"}));
  EXPECT_EQ(GridRow("overview", 1, 3), Cells(3));
  EXPECT_TRUE(FindControl("overviewText")->tabStop);
  EXPECT_FALSE(FindControl("overviewPicture")->tabStop);
  EXPECT_EQ(FindControl("overviewPicture")->align, Align::Fill);
  EXPECT_EQ(FindControl("UseProjectFps")->align, Align::Centre);
  // Adds 1 for each frame in the bottom column; one frame alone may stand there.
  std::size_t bottom = 0;
  for (const FrameSpec& f : Frames())
    bottom += f.column == Column::Bottom ? 1 : 0;
  EXPECT_EQ(bottom, 1u);
}

// Walks the control table once and checks names, field bindings, handlers and tab stops together,
// then compares what was gathered with the field table and the expected tab order.
TEST(Controls, NamesBindingsHandlersAndTabOrder) {
  std::set<std::string> names;
  std::map<Field, int> bound;
  std::map<Handler, int> handlers;
  std::vector<std::string> tab;
  for (const ControlSpec& c : Controls()) {
    SCOPED_TRACE(Describe(c));
    EXPECT_GE(c.frame, 0);
    EXPECT_LT(c.frame, static_cast<int>(Frames().size()));
    // A control may have no object name, so only those with one must be unique and be found again
    // by it.
    if (!c.objectName.empty()) {
      EXPECT_TRUE(names.insert(c.objectName).second);
      // Plain ASCII ranges keep the check independent of the locale, and a char with a negative
      // value simply falls outside them.
      EXPECT_TRUE(std::ranges::all_of(c.objectName, [](char ch) {
        return (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9');
      }));
      EXPECT_EQ(FindControl(c.objectName), &c);
    }
    // Labels and the picture are skipped by the Tab key; each other kind can be reached. The names
    // gathered below follow the table, so moving a row of the table also changes the tab order.
    EXPECT_EQ(c.tabStop, c.kind != ControlKind::Label && c.kind != ControlKind::Picture);
    if (c.tabStop)
      tab.push_back(c.objectName);
    // A label can carry a field too, so labels are left out: the count is of controls that take
    // the field's value, one for each field.
    if (c.field && c.kind != ControlKind::Label) {
      ++bound[*c.field];
      EXPECT_EQ(c.objectName, FieldInfo(*c.field).objectName);
      // A flag must be shown as a check box and any other field must not, in both directions.
      EXPECT_EQ(c.kind == ControlKind::CheckBox, IsCheck(FieldInfo(*c.field)));
    }
    // Every button has a handler and no other kind of control has one.
    EXPECT_EQ(c.handler != Handler::None, c.kind == ControlKind::Button);
    if (c.handler != Handler::None) {
      ++handlers[c.handler];
      // The button is named after its handler. A handler missing from this chain falls through to
      // "Run", so a new button fails here until it is added to the chain.
      EXPECT_EQ(c.objectName, c.handler == Handler::RPPSelelctBtn     ? "RPPSelelctBtn"
                              : c.handler == Handler::EXOSaveBtn      ? "EXOSaveBtn"
                              : c.handler == Handler::SelectSrc       ? "SelectSrc"
                              : c.handler == Handler::SelectEffConf   ? "SelectEffConf"
                              : c.handler == Handler::SelectTextStyle ? "SelectTextStyle"
                              : c.handler == Handler::AddEffect       ? "AddEffect"
                              : c.handler == Handler::DelEffect       ? "DelEffect"
                              : c.handler == Handler::Check           ? "Check"
                              : c.handler == Handler::UseProjectFps   ? "UseProjectFps"
                              : c.handler == Handler::UseEditorFps    ? "UseEditorFps"
                              : c.handler == Handler::SendToEditor    ? "SendToEditor"
                                                                      : "Run");
    }
  }
  // The number of bound fields equals the number marked inWindow, and below each bound field is
  // marked so. Together this means that the two sets are the same: no such field lacks a control,
  // and no hidden field has one.
  std::size_t inWindow = 0;
  for (const SettingField& f : SettingFields())
    inWindow += f.inWindow ? 1 : 0;
  EXPECT_EQ(bound.size(), inWindow);
  for (const auto& [field, count] : bound)
    EXPECT_TRUE(FieldInfo(field).inWindow) << FieldInfo(field).key;
  for (const auto& [field, count] : bound)
    EXPECT_EQ(count, 1) << FieldInfo(field).key;
  // AviUtlに送る and AviUtlのFPSを使う where the program reaches a running editor.
  EXPECT_EQ(handlers.size(), kReachesEditor ? 12u : 10u);
  // An empty name finds nothing, although a control may have an empty name.
  EXPECT_EQ(FindControl(""), nullptr);
  EXPECT_EQ(FindControl("nothing"), nullptr);
  std::vector<std::string> expected{"RPPPath",
                                    "RPPSelelctBtn",
                                    "EXOPath",
                                    "EXOSaveBtn",
                                    "IsAddFilterAsMediaObj",
                                    "IsFlipHEvenObj",
                                    "fps",
                                    "IsAlpha",
                                    "IsLoop",
                                    "SrcPosition",
                                    "clipping",
                                    "AlternateLayers",
                                    "Track",
                                    "IsExSet",
                                    "NoGap",
                                    "PlaceAsImage",
                                    "SkipMuted",
                                    "SrcPath",
                                    "SelectSrc",
                                    "effectChooser",
                                    "AddEffect",
                                    "DelEffect",
                                    "EffectFilePath",
                                    "SelectEffConf",
                                    "ScriptText",
                                    "Check",
                                    "Run",
                                    "X",
                                    "Y",
                                    "Z",
                                    "Size",
                                    "Alpha",
                                    "Rotation",
                                    "XRotation",
                                    "YRotation",
                                    "ZRotation",
                                    "XCenter",
                                    "YCenter",
                                    "ZCenter",
                                    "FollowItems",
                                    "ItemVideoFiles",
                                    "RegionTexts",
                                    "NoteTexts",
                                    "TakeNameTexts",
                                    "TextStyleFile",
                                    "SelectTextStyle",
                                    "overviewText",
                                    "UseProjectFps"};
  if (kReachesEditor) {
    // find points at the named entry and + 1 puts the new one right behind it. The second search
    // starts afresh, because an insertion can invalidate iterators into the vector.
    expected.insert(std::ranges::find(expected, "Run") + 1, "SendToEditor");
    expected.insert(std::ranges::find(expected, "SelectTextStyle") + 1, "UseEditorFps");
  }
  EXPECT_EQ(tab, expected);
}

TEST(Controls, ChooserLists) {
  const std::vector<std::string_view> effects = ChoiceItems(Choices::Effects);
  // Asserted, so that front and back below are not called on an empty list if the catalogue has
  // entries.
  ASSERT_EQ(effects.size(), EffDict().size());
  EXPECT_EQ(effects.front(), "座標");
  EXPECT_EQ(effects.back(), "アニメーション効果");
  const std::vector<std::string_view> movements = ChoiceItems(Choices::Movements);
  ASSERT_EQ(movements.size(), 15u);
  EXPECT_EQ(movements.front(), "移動なし");
  EXPECT_TRUE(ChoiceItems(Choices::None).empty());
  EXPECT_EQ(FindControl("effectChooser")->choices, Choices::Effects);
}

// Appends three effects and compares each control of the resulting groups: a group with three
// values, one with check boxes only and one with a single value.
TEST(EffectRowsLayout, GroupsStackWithTheirNumbers) {
  MyDict dict;
  EffectRows rows;
  for (const char* name : {"座標", "反転", "透明度"})
    ASSERT_TRUE(AppendEffect(dict, rows, name));
  const std::vector<EffectGroupLayout> groups = LayOutEffectRows(dict);
  ASSERT_EQ(groups.size(), 3u);

  // "row: name@column[-last] align part index" per control.
  const auto describe = [](const EffectGroupLayout& group) {
    // Turns a group into one string per control, in the order of the group's vector, which is
    // therefore checked too. The index is printed only where the control has a part or removes an
    // effect; the span, margin and alignment only where they differ from the usual.
    std::vector<std::string> cells;
    for (const ControlSpec& c : group.controls) {
      std::string cell =
          std::to_string(c.row) + ": " + c.objectName + "@" + std::to_string(c.column) +
          (c.columnSpan > 1 ? "-" + std::to_string(c.column + c.columnSpan - 1) : "") +
          (c.align == Align::Left ? " left" : "") +
          (c.marginX ? " m" + std::to_string(c.marginX) : "");
      if (c.part != RowPart::None)
        cell += " #" + std::to_string(c.rowIndex);
      if (c.handler == Handler::RemoveEffect)
        cell += " removes #" + std::to_string(c.rowIndex);
      if (c.kind == ControlKind::Label || c.kind == ControlKind::CheckBox ||
          c.kind == ControlKind::Button)
        cell += " " + c.text;
      cells.push_back(cell);
    }
    return cells;
  };
  using V = std::vector<std::string>;
  // The five controls of an effect's heading row, where k is the number of the effect. The remove
  // button stands in column 2 but comes second in the vector, before the heading of column 1.
  const auto caption = [](int row, int k, const std::string& name) {
    const std::string r = std::to_string(row) + ": effect" + std::to_string(k);
    return V{r + "@0 " + name, r + "Remove@2 removes #" + std::to_string(k) + " 削除",
             r + "Start@1 始点", r + "End@3 終点", r + "Setting@4 設定"};
  };
  // The five controls of a value row. n counts the values of all effects, so it does not begin
  // again at 0 with each group.
  const auto value = [](int row, int n, const std::string& name) {
    const std::string r = std::to_string(row) + ": value" + std::to_string(n);
    const std::string i = " #" + std::to_string(n);
    return V{r + "Label@0 m5 " + name, r + "Start@1 m5" + i, r + "Movement@2 m5" + i,
             r + "End@3 m5" + i, r + "Setting@4 m5" + i};
  };
  const auto concat = [](std::initializer_list<V> parts) {
    V all;
    for (const V& p : parts)
      all.insert(all.end(), p.begin(), p.end());
    return all;
  };
  // Rows and numbers run on between groups. 座標 takes rows 0 to 3 with values 0 to 2, 反転 takes rows
  // 4 to 9 with check boxes 0 to 4, and 透明度 takes rows 10 and 11 with value 3. Check boxes have a
  // numbering of their own, so they use up no value numbers.
  EXPECT_EQ(describe(groups[0]),
            concat({caption(0, 0, "座標"), value(1, 0, "X"), value(2, 1, "Y"), value(3, 2, "Z")}));
  EXPECT_EQ(describe(groups[1]),
            concat({caption(4, 1, "反転"),
                    {"5: check0@1-4 left #0 上下反転", "6: check1@1-4 left #1 左右反転",
                     "7: check2@1-4 left #2 輝度反転", "8: check3@1-4 left #3 色相反転",
                     "9: check4@1-4 left #4 透明度反転"}}));
  EXPECT_EQ(describe(groups[2]), concat({caption(10, 2, "透明度"), value(11, 3, "透明度")}));

  const ControlSpec& remove = groups[0].controls[1];
  EXPECT_EQ(remove.kind, ControlKind::Button);
  EXPECT_TRUE(remove.compact);
  EXPECT_TRUE(remove.tabStop);
  // The heading row fills indexes 0 to 4 and the label of the first value is 5, so its start entry
  // is 6 and its movement chooser 7.
  const ControlSpec& start = groups[0].controls[6];
  EXPECT_EQ(start.kind, ControlKind::Entry);
  EXPECT_EQ(start.widthChars, 5);
  EXPECT_EQ(start.text, "0.0");
  EXPECT_TRUE(start.tabStop);
  const ControlSpec& movement = groups[0].controls[7];
  EXPECT_EQ(movement.kind, ControlKind::Chooser);
  EXPECT_EQ(movement.choices, Choices::Movements);
  EXPECT_EQ(movement.text, "移動なし");
  EXPECT_EQ(movement.widthChars, 14);
  for (const EffectGroupLayout& group : groups)
    for (const ControlSpec& c : group.controls) {
      EXPECT_EQ(c.frame, kEffectRowsFrame);
      EXPECT_EQ(c.align == Align::Left, c.kind == ControlKind::CheckBox) << c.objectName;
    }
  // The grid rows continue where the counters say the next group starts.
  EXPECT_EQ(dict.EffCount + dict.EffNum + dict.EffCbNum, 12);

  // Clearing has to reset the dictionary that the layout reads, so that no group is left.
  ClearEffects(dict, rows);
  EXPECT_TRUE(LayOutEffectRows(dict).empty());
}

TEST(EffectColumn, GrowsThenScrolls) {
  // Beside the column 700 pixels: on a screen 1366 wide it has 646, on one 1040 high 960.
  const Size screen{1366, 1040};
  const struct {
    const char* name;
    Size content;
    std::optional<Size> screen;
    // A scroll bar 16 thick adds to the other direction. {300, 961} is too tall, so the height
    // becomes 960 and the width 300 + 16 = 316. {647, 950} is too wide; its bar needs 950 + 16 =
    // 966 in height, over 960, so it scrolls both ways. On a screen 50 high nothing is left after
    // the decoration, and the height stops at 0 instead of going negative.
    Size size;
    bool down, across;
  } rows[] = {
      {"no screen: as large as its rows", {3000, 5000}, std::nullopt, {3000, 5000}, false, false},
      {"fits", {300, 900}, screen, {300, 900}, false, false},
      {"just fits", {646, 960}, screen, {646, 960}, false, false},
      {"scrolls down", {300, 961}, screen, {316, 960}, true, false},
      {"scrolls across", {647, 900}, screen, {646, 916}, false, true},
      {"across, and its bar makes it scroll down", {647, 950}, screen, {646, 960}, true, true},
      {"down, and its bar makes it scroll across", {640, 961}, screen, {646, 960}, true, true},
      {"a screen smaller than the decoration", {300, 100}, Size{1366, 50}, {316, 0}, true, false},
      {"empty", {26, 26}, screen, {26, 26}, false, false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // The arguments are the size of the rows, the screen if there is one, the width beside the
    // column and the thickness of a scroll bar.
    const ColumnFit fit = FitEffectColumn(row.content, row.screen, 700, 16);
    EXPECT_EQ(fit.size.width, row.size.width);
    EXPECT_EQ(fit.size.height, row.size.height);
    EXPECT_EQ(fit.scrolls, row.down);
    EXPECT_EQ(fit.scrollsX, row.across);
  }
}

// Labels 8 pixels a character, entries 7 per digit plus 6, everything 20 high, the script box
// 10 lines of 15, check boxes 20 plus their caption and padding.
Size FakeMeasure(const ControlSpec& c) {
  // size counts bytes, so a Japanese character in UTF-8 counts as three. Only repeatable sizes
  // matter here, not real ones.
  const int chars = static_cast<int>(c.text.size());
  switch (c.kind) {
    case ControlKind::Label:
      return {8 * chars, 20};
    case ControlKind::Entry:
      return {7 * c.widthChars + 6, 20};
    case ControlKind::CheckBox:
      return {20 + 8 * chars + 2 * c.padding, 20 + 2 * c.padding};
    case ControlKind::Button:
      return {8 * chars + 20, 24};
    case ControlKind::Chooser:
      return {100, 24};
    case ControlKind::TextBox:
    case ControlKind::Report:
      return {7 * c.widthChars + 10, 15 * c.heightLines + 10};
    case ControlKind::Picture:
      return {7 * c.widthChars, 15 * c.heightLines};
  }
  return {};
}

// Edges may touch: a control that ends exactly at the border of its frame is still inside.
bool Inside(const Rect& inner, const Rect& outer) {
  return inner.x >= outer.x && inner.y >= outer.y &&
         inner.x + inner.width <= outer.x + outer.width &&
         inner.y + inner.height <= outer.y + outer.height;
}

// The comparisons are strict, so rectangles that share an edge do not overlap. Neighbours rely on
// this: 確認 ends at the very x where 実行 begins.
bool Overlap(const Rect& a, const Rect& b) {
  return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

TEST(Geometry, EveryControlInsideItsFrameWithoutOverlap) {
  MyDict dict;
  EffectRows rows;
  AppendEffect(dict, rows, "座標");
  AppendEffect(dict, rows, "反転");
  const std::vector<EffectGroupLayout> groups = LayOutEffectRows(dict);
  const WindowGeometry g = LayOutWindow(groups, FakeMeasure, Size{1920, 1040}, 16);
  const std::vector<ControlSpec>& controls = Controls();
  // Both lists run parallel to the tables and are indexed with the same i, so their sizes are
  // asserted first.
  ASSERT_EQ(g.controls.size(), controls.size());
  ASSERT_EQ(g.frames.size(), Frames().size());
  const Rect window{0, 0, g.minimum.width, g.minimum.height};
  for (std::size_t i = 0; i < controls.size(); ++i) {
    SCOPED_TRACE(Describe(controls[i]));
    const Rect& r = g.controls[i];
    const Size natural = FakeMeasure(controls[i]);
    EXPECT_GE(r.width, natural.width);
    // Labels without alignment and the picture take the row's height; everything else keeps
    // its own.
    if ((controls[i].kind == ControlKind::Label || controls[i].kind == ControlKind::Picture) &&
        controls[i].align == Align::Fill) {
      EXPECT_GE(r.height, natural.height);
    } else {
      EXPECT_EQ(r.height, natural.height);
    }
    EXPECT_TRUE(Inside(r, g.frames[static_cast<std::size_t>(controls[i].frame)]));
    EXPECT_TRUE(Inside(r, window));
    // Comparing with the earlier controls alone covers each pair once.
    for (std::size_t j = 0; j < i; ++j)
      EXPECT_FALSE(Overlap(r, g.controls[j])) << Describe(controls[j]);
  }
  // The left frames stack without gaps, each centred in the widest.
  int y = g.frames[0].y;
  int leftWidth = 0;
  for (std::size_t f = 0; f < Frames().size(); ++f)
    if (Frames()[f].column == Column::Left)
      leftWidth = std::max(leftWidth, g.frames[f].width);
  for (std::size_t f = 0; f < Frames().size(); ++f) {
    if (Frames()[f].column != Column::Left)
      continue;
    EXPECT_EQ(g.frames[f].y, y) << Frames()[f].objectName;
    // The space on the left is x and on the right leftWidth - x - width. Their difference may be
    // 1, when an odd remainder cannot be halved in whole pixels.
    EXPECT_LE(std::abs(2 * g.frames[f].x + g.frames[f].width - leftWidth), 1);
    y += g.frames[f].height;
  }
  // The rows: a caption row of 24 (its button) and value rows of 24 (the chooser), inside
  // border 3 and padding 10; a value column is 10 wider than its widest control.
  ASSERT_EQ(g.effectRows.size(), 2u);
  const Rect& x = g.effectRows[0][6];  // value0Start
  // 13 is border 3 plus padding 10, and 24 is the caption row. The entry is 20 high in a row of
  // 24, so it sits (24 - 20) / 2 = 2 lower.
  EXPECT_EQ(x.y, 13 + 24 + 2);
  EXPECT_FALSE(g.effectColumnScrolls);
  EXPECT_EQ(g.effectColumn.width, g.effectContent.width);
  // The right column ends at the right edge of the window.
  EXPECT_EQ(g.effectColumn.x, window.width - g.effectColumn.width);
  // Column 1 is as wide as the start entries (41) and their margins: the check boxes reach
  // over columns 1 to 4 from its left edge, the start entries sit in its middle.
  const Rect& check = g.effectRows[1][5];  // check0
  // The column is 41 + 2 * 5 = 51 wide, so the entry starts 5 right of the column's left edge,
  // where the check box begins.
  EXPECT_EQ(x.x - check.x, 5);
  EXPECT_EQ(check.width, FakeMeasure(LayOutEffectRows(dict)[1].controls[5]).width);
  // The rectangles of the rows count from the corner of the scrolled content, not of the window,
  // so they are compared with the content's size.
  for (const auto& group : g.effectRows)
    for (const Rect& r : group)
      EXPECT_TRUE(Inside(r, {0, 0, g.effectContent.width, g.effectContent.height}));
}

std::size_t FrameNamed(std::string_view name) {
  for (std::size_t f = 0; f < Frames().size(); ++f)
    if (Frames()[f].objectName == name)
      return f;
  // Records the failure without leaving the caller, which goes on with the valid index 0.
  ADD_FAILURE() << "no frame " << name;
  return 0;
}

std::size_t ControlNamed(std::string_view name) {
  // FindControl returns a pointer into the table, so its distance from the first element is the
  // index, the same one WindowGeometry::controls uses. The name has to exist.
  return static_cast<std::size_t>(FindControl(name) - Controls().data());
}

TEST(Geometry, ExtraWidthGoesToTheCentre) {
  const WindowGeometry small = LayOutWindow({}, FakeMeasure, std::nullopt, 16);
  // Lays out the same window 200 wider and 100 higher than its minimum, with no screen to limit
  // it.
  const WindowGeometry wide = LayOutWindow({}, FakeMeasure, std::nullopt, 16,
                                           {small.minimum.width + 200, small.minimum.height + 100});
  EXPECT_EQ(wide.minimum.width, small.minimum.width);
  const std::size_t centre = FrameNamed("centreColumn");
  // The centre column moves by half of the 200, so it stays in the middle of the room between its
  // neighbours, while the right column moves by all of it and the left stays.
  EXPECT_EQ(wide.frames[centre].x, small.frames[centre].x + 100);
  EXPECT_EQ(wide.frames[centre].y, small.frames[centre].y);
  EXPECT_EQ(wide.frames[0].x, small.frames[0].x);
  EXPECT_EQ(wide.effectColumn.x, small.effectColumn.x + 200);
  // Below, the overview stays where it was, as wide as the window, its picture taking the
  // extra width.
  const std::size_t overview = FrameNamed("overview");
  EXPECT_EQ(wide.frames[overview], (Rect{0, small.frames[overview].y, small.minimum.width + 200,
                                         small.frames[overview].height}));
  const std::size_t picture = ControlNamed("overviewPicture");
  EXPECT_EQ(wide.controls[picture].width, small.controls[picture].width + 200);
  EXPECT_EQ(wide.controls[picture].x, small.controls[picture].x);
  // An empty right column is its border and padding.
  EXPECT_EQ(small.effectContent.width, 26);
  // Border 3 and padding 10 on both sides: 2 * (3 + 10) = 26.
  EXPECT_EQ(small.effectContent.height, 26);
}

// What joined the window moves nothing that was there: the overview below row 0 and no wider
// than the columns above it, 実行 in the middle of the left column with 確認 beside it, the
// long option over the empty column without widening the one of the boxes above it.
TEST(Geometry, NewControlsMoveNothing) {
  const WindowGeometry g = LayOutWindow({}, FakeMeasure, Size{1366, 768}, 16);
  const auto rect = [&](std::string_view name) { return g.controls[ControlNamed(name)]; };
  // Rebuilds the size of the left column from its frames: stacked, they are as wide as the widest
  // and as high as all together.
  Size left;
  for (std::size_t f = 0; f < Frames().size(); ++f) {
    if (Frames()[f].column == Column::Left) {
      left.width = std::max(left.width, g.frames[f].width);
      left.height += g.frames[f].height;
    }
  }
  const Rect& centre = g.frames[FrameNamed("centreColumn")];
  const Rect& overview = g.frames[FrameNamed("overview")];
  // The sum of the three columns alone: if the overview needed more room than they have, the
  // minimum would be larger and this would fail.
  EXPECT_EQ(g.minimum.width, left.width + centre.width + g.effectColumn.width);
  // The overview starts below the tallest of the three columns, and the window ends where it ends.
  EXPECT_EQ(overview.y, std::max({left.height, centre.height, g.effectColumn.height}));
  EXPECT_EQ(overview.y + overview.height, g.minimum.height);
  EXPECT_EQ(overview.width, g.minimum.width);

  const Rect run = rect("Run");
  const Rect check = rect("Check");
  EXPECT_LE(std::abs(2 * run.x + run.width - left.width), 1);
  EXPECT_EQ(check.x + check.width, run.x);
  EXPECT_EQ(check.y, run.y);
  if (kReachesEditor) {
    // AviUtlに送る right of 実行, which stays in the middle.
    const Rect send = rect("SendToEditor");
    EXPECT_EQ(run.x + run.width, send.x);
    EXPECT_EQ(send.y, run.y);
  }

  // The widest box that stands in column 1 alone; SkipMuted is left out because it reaches over
  // three columns.
  int boxes = 0;
  for (const char* name : {"IsFlipHEvenObj", "IsLoop", "AlternateLayers", "NoGap"})
    boxes = std::max(boxes, FakeMeasure(*FindControl(name)).width);
  // Makes sure that the case is a real one: with a shorter caption SkipMuted could not widen the
  // column, and the check below would prove nothing.
  EXPECT_GT(FakeMeasure(*FindControl("SkipMuted")).width, boxes);
  // The label is looked up by its caption, the same text as in the field table, with the
  // projection comparing each control's text.
  const auto label =
      std::ranges::find(Controls(), FieldInfo(Field::fps).caption, &ControlSpec::text);
  ASSERT_NE(label, Controls().end());
  // The label of column 3 begins right where the widest box of column 1 ends, so neither the empty
  // column nor SkipMuted's caption takes any width.
  EXPECT_EQ(g.controls[static_cast<std::size_t>(label - Controls().begin())].x,
            rect("AlternateLayers").x + boxes);
  EXPECT_EQ(rect("SkipMuted").x, rect("AlternateLayers").x);

  // Side by side across the frame, the picture up to its right padding and as tall as the
  // report.
  const Rect report = rect("overviewText");
  const Rect button = rect("UseProjectFps");
  const Rect picture = rect("overviewPicture");
  EXPECT_EQ(report.x, 10);
  EXPECT_LE(report.x + report.width, button.x);
  EXPECT_LE(button.x + button.width, picture.x);
  // 10 is the frame's right padding; the picture fills everything up to it.
  EXPECT_EQ(picture.x + picture.width, overview.width - 10);
  EXPECT_EQ(picture.y, report.y);
  EXPECT_EQ(picture.height, report.height);
}

TEST(Geometry, ManyRowsScroll) {
  MyDict dict;
  EffectRows rows;
  // Each 座標 has a caption row and three value rows of 24, so 30 of them need 30 * 4 * 24 = 2880
  // pixels, far more than the 960 the screen leaves.
  for (int i = 0; i < 30; ++i)
    AppendEffect(dict, rows, "座標");
  const WindowGeometry g = LayOutWindow(LayOutEffectRows(dict), FakeMeasure, Size{1920, 1040}, 16);
  EXPECT_TRUE(g.effectColumnScrolls);
  // The overview below keeps its room on the screen.
  const int below = g.frames[FrameNamed("overview")].height;
  // The report measures 3 * 15 + 10 = 55, and 5 more of padding make the frame 60 high. The right
  // column then gets 960 - 60 = 900.
  EXPECT_EQ(below, 3 * 15 + 10 + 5);
  EXPECT_EQ(g.effectColumn.height, 960 - below);
  EXPECT_EQ(g.minimum.height, 960);
  // The scroll bar is added beside the rows and takes no width from them.
  EXPECT_EQ(g.effectColumn.width, g.effectContent.width + 16);
  EXPECT_GT(g.effectContent.height, 960);
}

// On a narrow screen the right column scrolls across as well, so that the window fits.
TEST(Geometry, NarrowScreenScrollsAcross) {
  MyDict dict;
  EffectRows rows;
  for (const char* name :
       {"ディスプレイスメントマップ", "マスク", "アニメーション効果", "クロマキー", "色調補正"})
    ASSERT_TRUE(AppendEffect(dict, rows, name));
  const std::vector<EffectGroupLayout> groups = LayOutEffectRows(dict);
  // Without a screen nothing scrolls, which gives the full size of the rows and the width of what
  // stands beside them.
  const WindowGeometry natural = LayOutWindow(groups, FakeMeasure, std::nullopt, 16);
  const int beside = natural.effectColumn.x;
  // Chosen so that exactly half of the rows' width is left once the other columns and the
  // decoration are taken off; the column must then scroll across, whatever the measured widths
  // are.
  const Size screen{beside + kWindowDecorationWidth + natural.effectContent.width / 2, 768};
  const WindowGeometry g = LayOutWindow(groups, FakeMeasure, screen, 16);
  EXPECT_TRUE(g.effectColumnScrolls);
  EXPECT_TRUE(g.effectColumnScrollsX);
  EXPECT_EQ(g.minimum.width, screen.width - kWindowDecorationWidth);
  EXPECT_EQ(g.minimum.height, screen.height - kWindowDecoration);
  EXPECT_EQ(g.effectColumn.width, natural.effectContent.width / 2);
  // The rows themselves keep their places; only the view onto them is smaller.
  EXPECT_EQ(g.effectRows, natural.effectRows);
}

// A control reaching over several columns widens none of them while they are wide enough
// together; else the last of them takes the rest.
TEST(Geometry, SpanningControls) {
  // Builds a bare control for the right column. With widthChars 5 an entry measures 7 * 5 + 6 =
  // 41, and the text matters only for the check box.
  const auto control = [](ControlKind kind, int row, int column, int span, std::string text) {
    ControlSpec c;
    c.kind = kind;
    c.frame = kEffectRowsFrame;
    c.row = row;
    c.column = column;
    c.columnSpan = span;
    c.align = Align::Left;
    c.text = std::move(text);
    c.widthChars = 5;
    return c;
  };
  // Two entries of 41 make columns of 82 together. The box with "ab" needs 20 + 8 * 2 = 36 and
  // changes nothing. With 20 letters it needs 20 + 8 * 20 = 180, so the second column grows from
  // 41 to 139; the first keeps its width, and the second entry still starts at 41.
  const struct {
    const char* name;
    std::string caption;
    std::vector<int> lefts;  // of the two entries and the box
    int width;               // of the rows
  } rows[] = {
      {"narrow enough", "ab", {0, 41, 0}, 82},
      {"wider than both columns", std::string(20, 'x'), {0, 41, 0}, 180},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    EffectGroupLayout group;
    group.controls = {control(ControlKind::Entry, 0, 0, 1, ""),
                      control(ControlKind::Entry, 0, 1, 1, ""),
                      control(ControlKind::CheckBox, 1, 0, 2, row.caption)};
    // The single group is passed as a range of length 1 that starts at its address.
    const WindowGeometry g = LayOutWindow({&group, 1}, FakeMeasure, std::nullopt, 16);
    ASSERT_EQ(g.effectRows.size(), 1u);
    std::vector<int> lefts;
    // Takes off border 3 and padding 10, so that the places count from the first column; the width
    // below loses both sides, 26.
    for (const Rect& r : g.effectRows[0])
      lefts.push_back(r.x - 13);
    EXPECT_EQ(lefts, row.lefts);
    EXPECT_EQ(g.effectContent.width - 26, row.width);
  }
}

}  // namespace
}  // namespace sequora
