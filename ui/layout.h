#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "conversion/settings.h"
#include "service/editor.h"
#include "service/fields.h"

// The window as data: every control with its place, size, binding and handler, the frames
// they sit in, the effect rows per catalogue entry and the right column that scrolls. A
// renderer creates its controls from these tables in their order, binds them with
// BoundText, BoundCheck and SetBoundCheck (ui/window.h) and forwards button presses to Press;
// it decides nothing itself.
//
// The window is a grid of three columns and two rows, with no spacing:
//   row 0, column 0  the left column: the frames Frames() marked Column::Left, stacked top to
//                    bottom in table order, each centred horizontally; the column centred
//                    vertically
//   row 0, column 1  the centre column: the frame "centreColumn", centred in its cell; it
//                    takes all extra width
//   row 0, column 2  the right column (kEffectColumn below), centred vertically
//   row 1            the frame "overview" (Column::Bottom) across all three columns, as wide
//                    as the window; its stretchColumn takes the extra width
// Extra height goes below row 1. Every frame is a grid without spacing whose margins are its
// padding; a grid column or row is as wide or tall as its largest control (plus that
// control's marginX on either side), and an empty one takes no room.
namespace sequora {

enum class ControlKind {
  Label,
  Entry,     // single line
  CheckBox,  // unticked at start
  Button,
  Chooser,  // an editable drop-down: a typed text is kept but never added to the list
  TextBox,  // the script box: multi-line, no scroll bars, wraps at its width, Tab types a tab
  Report,   // read-only text (the overview's): multi-line, wraps at its width, a vertical scroll
            // bar where needed, Tab leaves it
  Picture,  // the timeline: the rectangles of TimelinePicture (ui/overview_view.h), repainted
            // whenever the state is shown; it fills its cell
};

// How a control sits in its grid cell. Vertically every control is centred.
enum class Align {
  Fill,       // as wide as the cell (entries and the script box keep their width, centred)
  FillWidth,  // the same, at its natural height (the Qt window's AlignVCenter)
  Left,       // natural size at the cell's left edge
  Centre,     // natural size in the middle of the cell
};

enum class Column { Left, Centre, Bottom };

// The handlers a button (or a drop) runs; see ui/window.h.
enum class Handler {
  None,
  RPPSelelctBtn,
  EXOSaveBtn,
  SelectSrc,
  SelectEffConf,
  // 文字の見本's 参照.
  SelectTextStyle,
  AddEffect,
  DelEffect,
  Run,
  // 確認: what 実行 would write, shown in the overview area, nothing written.
  Check,
  // このFPSを使う: the project's frame rate into the FPS entry.
  UseProjectFps,
  // The small button of an effect's caption row: that effect alone (ControlSpec::rowIndex).
  RemoveEffect,
  // The running editor (where the program can reach it): its frame rate into the FPS entry;
  // 実行 and the file written sent to it; and, on no button, a fresh look at it.
  UseEditorFps,
  SendToEditor,
  LookAtEditor,
};

// The list a chooser offers.
enum class Choices { None, Effects, Movements };

// What a control of the effect rows shows of EffectRows (ui/window.h: WindowState::rows).
enum class RowPart { None, Start, Movement, End, Setting, Check };

struct Margins {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
};

struct FrameSpec {
  std::string_view objectName;
  Column column;
  Margins padding;
  // Grid columns 0 and 2 are equally wide (the wider of the two), so that column 1 stays in
  // the frame's middle whatever stands beside it.
  bool balanced = false;
  // The grid column that takes the extra width of a frame wider than its controls (a
  // Column::Bottom frame is as wide as the window); -1: none.
  int stretchColumn = -1;
};

// The frames of the left and centre columns, the left ones top to bottom, and the overview
// frame below them.
std::span<const FrameSpec> Frames();

// Frame index of the effect rows in ControlSpec::frame.
inline constexpr int kEffectRowsFrame = -1;

struct ControlSpec {
  ControlKind kind = ControlKind::Label;
  // ASCII and unique in the window; empty for the static labels, which nothing looks up.
  std::string objectName;
  // The caption of a label, button or check box; a chooser's text at start. Entries and the
  // script box start with their field's InitialValue.
  std::string text;
  int frame = 0;  // index into Frames(), or kEffectRowsFrame
  int row = 0;
  int column = 0;
  // Grid columns taken from column on. A control spanning several widens none of them while
  // they are wide enough together; else the last of them takes the rest.
  int columnSpan = 1;
  Align align = Align::Fill;
  // Entries: as wide as this many digits "0" plus the entry's frame; a label whose text
  // changes: that wide, its text cut short with "..." beyond; the script box and the
  // report: that wide and heightLines lines high plus their frame and document margin (the
  // report's scroll bar inside); a chooser: its text that wide plus frame and arrow (0: as wide
  // as its longest item), its list as wide as the longest item; a picture: that many digits
  // and lines at least.
  int widthChars = 0;
  int heightLines = 0;
  int padding = 0;  // inside the control, around indicator and caption (the option boxes)
  int marginX = 0;  // room the grid keeps free on either side (the value rows)
  bool tabStop = false;
  // A button only as large as its caption needs, not a platform's default button size.
  bool compact = false;
  // The settings field an entry, check box or the script box shows.
  std::optional<Field> field;
  Handler handler = Handler::None;
  Choices choices = Choices::None;
  // Effect rows only: what the control shows of EffectRows, and which value or check row (for
  // the button of a caption row: which effect).
  RowPart part = RowPart::None;
  std::size_t rowIndex = 0;
};

// Every control of the left and centre columns and of the overview frame in creation order,
// which is also the order of Tab (the effect rows follow them). Built once.
const std::vector<ControlSpec>& Controls();
// By object name; nullptr when there is none.
const ControlSpec* FindControl(std::string_view objectName);

// Whether the window offers the running editor: its line, its frame rate and sending to it,
// where the programs can reach one (kEditorLinkBuilt).
inline constexpr bool kReachesEditor = kEditorLinkBuilt;
// The labels that show the running editor and what it has open (EditorStatus).
inline constexpr std::string_view kEditorStatusName = "editorStatus";
inline constexpr std::string_view kEditorProjectName = "editorProject";

inline constexpr std::string_view kWindowTitle = "Sequora";
inline constexpr std::string_view kWindowObjectName = "mainWindow";
inline constexpr std::string_view kLeftColumnName = "leftColumn";

// The names a chooser lists, in order.
std::vector<std::string_view> ChoiceItems(Choices choices);

// The rows of one added effect: its caption row (name label "effect<k>", captions
// "effect<k>Start", "effect<k>End", "effect<k>Setting" in columns 0, 1, 3, 4, and in column 2
// the small button "effect<k>Remove" that removes this effect), then one row per catalogue
// parameter: a value row "value<n>Label", "value<n>Start", "value<n>Movement", "value<n>End",
// "value<n>Setting" (columns 0-4, centred, marginX 5; the movement chooser 14 digits wide) or
// a check row "check<m>" (columns 1-4, at the left). k, n and m count effects, value rows and
// check rows across the column; grid rows continue from the effect before.
struct EffectGroupLayout {
  std::string name;
  std::vector<ControlSpec> controls;  // in creation (and Tab) order
};

// The groups of every effect in dict.Effect, in order.
std::vector<EffectGroupLayout> LayOutEffectRows(const MyDict& dict);

// The right column: a scroll area "effectScroll" without frame or focus, each scroll bar shown
// where needed, holding the frame "effectRows" (an undrawn border, then the padding) whose
// grid holds the effect rows.
struct EffectColumnSpec {
  std::string_view scrollName = "effectScroll";
  std::string_view frameName = "effectRows";
  int border = 3;
  Margins padding{10, 10, 10, 10};
};
inline constexpr EffectColumnSpec kEffectColumn{};

struct Size {
  int width = 0;
  int height = 0;
  bool operator==(const Size&) const = default;
};

// The right column grows with its rows until the window would leave the screen, keeping room
// for the title bar and the window frame (kWindowDecoration high, kWindowDecorationWidth
// wide) and for the overview frame below it; then it scrolls that way, the bar added across: a
// vertical bar to its width, a horizontal one to its height.
inline constexpr int kWindowDecoration = 80;
inline constexpr int kWindowDecorationWidth = 20;
struct ColumnFit {
  Size size;
  bool scrolls = false;   // vertically
  bool scrollsX = false;  // horizontally
};
// content: the natural size of the frame "effectRows"; screen: the available size of the
// window's screen, when known, less the height of the overview frame; besideWidth: the width
// of the left and centre columns.
ColumnFit FitEffectColumn(Size content, std::optional<Size> screen, int besideWidth,
                          int scrollBarWidth);

// Pixel geometry for a renderer without layouts of its own, computed by the rules at the top
// of this file from the natural sizes the renderer measures (entries and the script box from
// their widthChars/heightLines, option boxes with their padding).
struct Rect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  bool operator==(const Rect&) const = default;
};
using MeasureControl = std::function<Size(const ControlSpec&)>;

struct WindowGeometry {
  std::vector<Rect> controls;  // per Controls() entry, in the window's client area
  std::vector<Rect> frames;    // per Frames() entry, in the client area
  // Per group and control of the effect rows, relative to the top left of the frame
  // "effectRows" (the renderer scrolls them by the scroll position).
  std::vector<std::vector<Rect>> effectRows;
  Size effectContent;                 // natural size of the frame "effectRows"
  Rect effectColumn;                  // the visible part of the right column, scroll bars included
  bool effectColumnScrolls = false;   // vertically
  bool effectColumnScrollsX = false;  // horizontally
  Size minimum;  // the smallest client area that shows every control at its natural size
};

// Lays out the window for a client area of the given size (at least minimum; pass {} to
// get the minimum).
WindowGeometry LayOutWindow(std::span<const EffectGroupLayout> groups,
                            const MeasureControl& measure, std::optional<Size> screen,
                            int scrollBarWidth, Size client = {});

}  // namespace sequora
