// The real Windows window in this process, driven as a user would through its controls:
// texts set with WM_SETTEXT, boxes ticked and buttons pressed with BM_CLICK, choosers set with
// CB_SETCURSEL and their notification, files dropped as a real HDROP. Dialogs are answered
// from a queue. Every test runs in its own temporary working directory, where config.ini and
// the files of a run live.
#include <windows.h>
//
#include <commctrl.h>
#include <objbase.h>
#include <shellapi.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "conversion/messages.h"
#include "conversion/paths.h"
#include "service/config_ini.h"
#include "service/win32/editor_link.h"
#include "standin_editor.h"
#include "support/fake_dialogs.h"
#include "support/tab_order.h"
#include "support/test_support.h"
#include "support/window_driver.h"
#include "ui/layout.h"
#include "ui/overview_view.h"
#include "ui/win32/main_window.h"
#include "ui/win32/native_dialogs.h"
#include "ui/win32/text.h"
#include "ui/window.h"

namespace sequora {
namespace {

using win32::Narrow;
using win32::Widen;

// Runs what is waiting in the thread's queue through the program's own message loop step.
void Pump(win32::MainWindow& w) {
  MSG msg{};
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (!win32::PreTranslate(w, msg)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
  }
}

using test::FakeDialogs;

// Every test's own working directory.
struct WorkingDirectory {
  test::TempDir dir;
  std::filesystem::path previous = std::filesystem::current_path();
  WorkingDirectory() { std::filesystem::current_path(dir.path); }
  ~WorkingDirectory() { std::filesystem::current_path(previous); }
};

// The window, shown, with recorded dialogs.
struct Harness {
  MyDict dict;
  FakeDialogs dialogs;
  std::unique_ptr<win32::MainWindow> w;

  Harness() {
    dict.RPPLastDir = "C:/start/rpp";
    dict.EXOLastDir = "C:/start/exo";
    dict.SrcLastDir = "C:/start/src";
    w = win32::CreateMainWindow(dict);
    w->dialogs = dialogs.Bind();
    ShowWindow(w->window, SW_SHOW);
    SetForegroundWindow(w->window);
    Pump(*w);
  }

  HWND Find(std::string_view name) const {
    HWND control = win32::ControlByName(*w, name);
    if (!control)
      ADD_FAILURE() << "no control " << name;
    return control;
  }
  void Click(std::string_view name) {
    SendMessageW(Find(name), BM_CLICK, 0, 0);
    Pump(*w);
  }
  void Set(std::string_view name, std::string_view text) {
    SendMessageW(Find(name), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(Widen(text).c_str()));
  }
  // A ticked box is left ticked.
  void Tick(std::string_view name) {
    if (!Checked(name))
      Click(name);
  }
  bool Checked(std::string_view name) const {
    return SendMessageW(Find(name), BM_GETCHECK, 0, 0) == BST_CHECKED;
  }
  std::string Text(std::string_view name) const { return win32::ControlText(Find(name)); }
  // Picks a listed item as a click in the list does, or types a text that is not listed.
  void Choose(std::string_view name, std::string_view text) {
    HWND chooser = Find(name);
    const std::wstring wide = Widen(text);
    const LRESULT item = SendMessageW(chooser, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                      reinterpret_cast<LPARAM>(wide.c_str()));
    const int id = GetDlgCtrlID(chooser);
    if (item != CB_ERR) {
      SendMessageW(chooser, CB_SETCURSEL, static_cast<WPARAM>(item), 0);
      SendMessageW(GetParent(chooser), WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE),
                   reinterpret_cast<LPARAM>(chooser));
    } else {
      SendMessageW(chooser, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(wide.c_str()));
      SendMessageW(GetParent(chooser), WM_COMMAND, MAKEWPARAM(id, CBN_EDITCHANGE),
                   reinterpret_cast<LPARAM>(chooser));
    }
    Pump(*w);
  }
  void Add(std::string_view effect) {
    Choose("effectChooser", effect);
    Click("AddEffect");
  }
  // The value row whose label shows the parameter, counted from the effect's first row.
  std::string ValueRow(std::string_view parameter, std::size_t from = 0) const {
    for (std::size_t n = from;; ++n) {
      const std::string prefix = "value" + std::to_string(n);
      HWND label = win32::ControlByName(*w, prefix + "Label");
      if (!label)
        return "no value row " + std::string(parameter);
      if (win32::ControlText(label) == parameter)
        return prefix;
    }
  }
  RECT Rect(std::string_view name) const {
    RECT r{};
    GetWindowRect(Find(name), &r);
    MapWindowPoints(nullptr, w->window, reinterpret_cast<POINT*>(&r), 2);
    return r;
  }
};

std::string ClassOf(HWND control) {
  wchar_t name[64] = {};
  GetClassNameW(control, name, 64);
  return Narrow(name);
}

LONG_PTR StyleOf(HWND control) {
  return GetWindowLongPtrW(control, GWL_STYLE);
}

int TextWidth(HWND control, std::string_view text) {
  HDC dc = GetDC(control);
  const HGDIOBJ old =
      SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0)));
  const std::wstring wide = Widen(text);
  SIZE size{};
  GetTextExtentPoint32W(dc, wide.c_str(), static_cast<int>(wide.size()), &size);
  SelectObject(dc, old);
  ReleaseDC(control, dc);
  return size.cx;
}

std::string Join(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines)
    text += line + "\n";
  return text;
}

// A drop of files from Explorer at a point of the window's client area: DROPFILES with the
// wide names after it, each ended by a null and the list by another. The window frees it with
// DragFinish.
HGLOBAL DropOf(const std::vector<std::string>& files, POINT at = {}) {
  std::wstring names;
  for (const std::string& file : files)
    names += Widen(file) + L'\0';
  names += L'\0';
  const std::size_t size = sizeof(DROPFILES) + names.size() * sizeof(wchar_t);
  HGLOBAL memory = GlobalAlloc(GHND, size);
  auto* drop = static_cast<DROPFILES*>(GlobalLock(memory));
  drop->pFiles = sizeof(DROPFILES);
  drop->pt = at;
  drop->fWide = TRUE;
  std::copy(names.begin(), names.end(),
            reinterpret_cast<wchar_t*>(reinterpret_cast<char*>(drop) + sizeof(DROPFILES)));
  GlobalUnlock(memory);
  return memory;
}

std::string PathText(const std::filesystem::path& path) {
  return PathToUtf8(path.lexically_normal().make_preferred());
}

const std::string kNotice =
    std::string(texts::kNoticeTitle) + "|" + std::string(texts::kSettingNotice);
const std::string kDone = std::string(texts::kDoneTitle) + "|" + std::string(texts::kDone);
const std::string kMissingInput =
    std::string(texts::kErrorTitle) + "|" + std::string(texts::kFillIn);

TEST(Win32Window, ControlsFromTheLayout) {
  WorkingDirectory cwd;
  Harness h;
  EXPECT_EQ(Narrow([&] {
              wchar_t title[64] = {};
              GetWindowTextW(h.w->window, title, 64);
              return std::wstring(title);
            }()),
            "Sequora");

  // The system's message font, on every control.
  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = sizeof metrics;
  ASSERT_TRUE(
      SystemParametersInfoForDpi(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0, h.w->dpi));
  RECT client{};
  GetClientRect(h.w->window, &client);
  const auto& controls = Controls();
  ASSERT_EQ(h.w->shown.controls.size(), controls.size());
  std::vector<RECT> placed;
  for (std::size_t i = 0; i < controls.size(); ++i) {
    const ControlSpec& spec = controls[i];
    HWND control = h.w->shown.controls[i];
    SCOPED_TRACE(spec.objectName.empty() ? spec.text : spec.objectName);
    const struct {
      ControlKind kind;
      const char* windowClass;
      LONG_PTR style;
    } kinds[] = {
        {ControlKind::Label, "Static", SS_NOPREFIX},
        {ControlKind::Entry, "Edit", ES_AUTOHSCROLL},
        {ControlKind::CheckBox, "Button", BS_AUTOCHECKBOX},
        {ControlKind::Button, "Button", BS_PUSHBUTTON},
        {ControlKind::Chooser, "ComboBox", CBS_DROPDOWN},
        {ControlKind::TextBox, "Edit", ES_MULTILINE | ES_WANTRETURN},
        {ControlKind::Report, "Edit", ES_MULTILINE | ES_READONLY | WS_VSCROLL},
        {ControlKind::Picture, "SequoraTimeline", 0},
    };
    for (const auto& kind : kinds) {
      if (kind.kind != spec.kind)
        continue;
      EXPECT_EQ(ClassOf(control), kind.windowClass);
      EXPECT_EQ(StyleOf(control) & kind.style, kind.style);
    }
    EXPECT_EQ((StyleOf(control) & WS_TABSTOP) != 0, spec.tabStop);
    if (!spec.objectName.empty()) {
      EXPECT_EQ(win32::ObjectNameOf(*h.w, control), spec.objectName);
    }
    // With no editor running, its two lines say what Sequora looks for.
    if (spec.objectName == kEditorStatusName) {
      EXPECT_EQ(win32::ControlText(control), texts::kNoEditorStatus);
    } else if (spec.objectName == kEditorProjectName) {
      EXPECT_EQ(win32::ControlText(control), texts::kNoEditorWhere);
    } else if (spec.kind == ControlKind::Label || spec.kind == ControlKind::Button ||
               spec.kind == ControlKind::CheckBox || spec.kind == ControlKind::Chooser) {
      EXPECT_EQ(win32::ControlText(control), spec.text);
    }
    if (spec.kind == ControlKind::Entry || spec.kind == ControlKind::TextBox) {
      EXPECT_EQ(win32::ControlText(control), InitialValue(*spec.field).text);
    }
    if (spec.kind == ControlKind::Report) {
      EXPECT_EQ(win32::ControlText(control), texts::kOverviewHint);
    }
    // このFPSを使う waits for a project with a frame rate, AviUtlのFPSを使う for an editor with
    // a project open.
    EXPECT_EQ(IsWindowEnabled(control) != FALSE,
              spec.handler != Handler::UseProjectFps && spec.handler != Handler::UseEditorFps);

    // Every control that shows text; the picture shows none.
    if (spec.kind != ControlKind::Picture) {
      LOGFONTW font{};
      GetObjectW(reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0)), sizeof font,
                 &font);
      EXPECT_EQ(Narrow(font.lfFaceName), Narrow(metrics.lfMessageFont.lfFaceName));
      EXPECT_EQ(font.lfHeight, metrics.lfMessageFont.lfHeight);
    }

    // Inside the window at its opening size, clear of every other control, and wide enough
    // for its whole caption.
    RECT r{};
    GetWindowRect(control, &r);
    MapWindowPoints(nullptr, h.w->window, reinterpret_cast<POINT*>(&r), 2);
    EXPECT_TRUE(r.left >= 0 && r.top >= 0 && r.right <= client.right && r.bottom <= client.bottom)
        << r.left << "," << r.top << " " << r.right << "," << r.bottom;
    for (const RECT& other : placed) {
      RECT both{};
      EXPECT_FALSE(IntersectRect(&both, &r, &other));
    }
    placed.push_back(r);
    if (spec.kind == ControlKind::Label) {
      EXPECT_GE(r.right - r.left, TextWidth(control, spec.text));
    }
    if (spec.kind == ControlKind::CheckBox) {
      EXPECT_GE(r.right - r.left,
                TextWidth(control, spec.text) + GetSystemMetricsForDpi(SM_CXMENUCHECK, h.w->dpi));
    }
  }

  HWND chooser = h.Find("effectChooser");
  std::vector<std::string> names;
  for (LRESULT i = 0; i < SendMessageW(chooser, CB_GETCOUNT, 0, 0); ++i) {
    wchar_t item[64] = {};
    SendMessageW(chooser, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(item));
    names.push_back(Narrow(item));
  }
  std::vector<std::string> expected;
  for (std::string_view name : ChoiceItems(Choices::Effects))
    expected.emplace_back(name);
  EXPECT_EQ(names, expected);
  EXPECT_EQ(names.size(), 20u);

  // Entry widths are counted in digits: every entry has the same frame around its digits.
  const int digit = TextWidth(h.Find("fps"), "0");
  const auto width = [&](std::string_view name) {
    const RECT r = h.Rect(name);
    return r.right - r.left;
  };
  const int frame = width("RPPPath") - 50 * digit;
  EXPECT_TRUE(frame > 0 && frame < 3 * digit) << frame;
  const struct {
    const char* name;
    int chars;
  } widths[] = {{"EXOPath", 50}, {"SrcPath", 50}, {"EffectFilePath", 30}, {"fps", 17},
                {"Track", 7},    {"X", 5},        {"ZCenter", 5}};
  for (const auto& row : widths) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(width(row.name) - row.chars * digit, frame);
  }

  // The overview below makes the window no wider: the columns above it set the width.
  const WindowGeometry& g = h.w->geometry;
  int left = 0;
  int centre = 0;
  for (std::size_t f = 0; f < Frames().size(); ++f) {
    if (Frames()[f].column == Column::Left)
      left = std::max(left, g.frames[f].width);
    if (Frames()[f].column == Column::Centre)
      centre = g.frames[f].width;
  }
  EXPECT_EQ(g.minimum.width, left + centre + g.effectColumn.width);

  // The option boxes keep 5 pixels around their box and caption.
  const RECT filterOnly = h.Rect("IsAddFilterAsMediaObj");
  const RECT options = h.Rect("IsAlpha");
  EXPECT_GE(options.top - filterOnly.bottom, 10);
}

TEST(Win32Window, ScriptBox) {
  WorkingDirectory cwd;
  Harness h;
  HWND box = h.Find("ScriptText");
  const auto lines = [&] { return SendMessageW(box, EM_GETLINECOUNT, 0, 0); };
  const auto scrolled = [&] {
    SendMessageW(box, EM_SETSEL, 0, -1);
    SendMessageW(box, EM_SCROLLCARET, 0, 0);
    return SendMessageW(box, EM_GETFIRSTVISIBLELINE, 0, 0) > 0;
  };
  // 50 digits fit one line, 60 wrap; 10 lines fit the box, 12 do not.
  h.Set("ScriptText", std::string(50, '0'));
  EXPECT_EQ(lines(), 1);
  h.Set("ScriptText", std::string(60, '0'));
  EXPECT_EQ(lines(), 2);
  std::string ten;
  for (int i = 0; i < 10; ++i)
    ten += i ? "\r\nline" : "line";
  h.Set("ScriptText", ten);
  EXPECT_FALSE(scrolled());
  h.Set("ScriptText", ten + "\r\nline\r\nline");
  EXPECT_TRUE(scrolled());
  EXPECT_EQ(h.Text("ScriptText"),
            "line\nline\nline\nline\nline\nline\nline\nline\nline\nline\nline\nline");
  EXPECT_EQ(StyleOf(box) & (WS_VSCROLL | WS_HSCROLL | ES_AUTOHSCROLL), 0);

  // Tab types a tab; Escape neither types nor closes the window.
  h.Set("ScriptText", "");
  SetFocus(box);
  for (WPARAM key : {WPARAM{VK_TAB}, WPARAM{'A'}, WPARAM{VK_ESCAPE}}) {
    PostMessageW(box, WM_KEYDOWN, key, 1);
    PostMessageW(box, WM_KEYUP, key, 0xC0000001);
    Pump(*h.w);
  }
  EXPECT_EQ(h.Text("ScriptText"), "\ta");
  EXPECT_EQ(GetFocus(), box);
  EXPECT_TRUE(IsWindow(h.w->window));
}

TEST(Win32Window, TabOrder) {
  WorkingDirectory cwd;
  Harness h;
  h.Add("座標");
  // The layout's own order; このFPSを使う joins it once a project has a rate.
  const std::vector<std::string> expected = test::LayoutTabOrder(h.dict, false);
  ASSERT_FALSE(expected.empty());
  // The dialog manager's order, as Tab and Shift+Tab walk it.
  for (const bool backwards : {false, true}) {
    SCOPED_TRACE(backwards ? "Shift+Tab" : "Tab");
    std::vector<std::string> order;
    HWND start = h.Find("RPPPath");
    HWND at = start;
    do {
      order.push_back(win32::ObjectNameOf(*h.w, at));
      at = GetNextDlgTabItem(h.w->window, at, backwards);
    } while (at && at != start && order.size() < 200);
    if (backwards)
      std::rotate(order.begin(), order.begin() + 1, order.end());
    if (backwards)
      std::reverse(order.begin(), order.end());
    EXPECT_EQ(order, expected);
  }

  // Real Tab and Shift+Tab keys, through the program's message loop; the report, a
  // multi-line edit control, passes Tab on.
  const auto tab = [&](bool backwards) {
    BYTE keys[256] = {};
    GetKeyboardState(keys);
    keys[VK_SHIFT] = backwards ? 0x80 : 0;
    SetKeyboardState(keys);
    PostMessageW(GetFocus(), WM_KEYDOWN, VK_TAB, 1);
    Pump(*h.w);
    keys[VK_SHIFT] = 0;
    SetKeyboardState(keys);
    return win32::ObjectNameOf(*h.w, GetFocus());
  };
  SetFocus(h.Find("SelectTextStyle"));
  EXPECT_EQ(tab(false), "overviewText");
  EXPECT_EQ(tab(false), "effect0Remove");
  EXPECT_EQ(tab(true), "overviewText");
  EXPECT_EQ(tab(true), "SelectTextStyle");

  // Enter and Escape in an entry, or in the report, do nothing, as in the Qt window.
  for (const char* name : {"ZCenter", "overviewText"}) {
    SetFocus(h.Find(name));
    for (WPARAM key : {WPARAM{VK_RETURN}, WPARAM{VK_ESCAPE}}) {
      PostMessageW(GetFocus(), WM_KEYDOWN, key, 1);
      Pump(*h.w);
    }
    EXPECT_TRUE(IsWindow(h.w->window));
    EXPECT_EQ(win32::ObjectNameOf(*h.w, GetFocus()), name);
  }
  EXPECT_EQ(h.Text("overviewText"), texts::kOverviewHint);
  EXPECT_TRUE(h.dialogs.calls.empty());
}

TEST(Win32Window, BrowseButtons) {
  WorkingDirectory cwd;
  Harness h;
  ReplaceFileAtomically("config.ini",
                        "[Directory]\r\nrppdir = C:/old\r\nexodir = C:/old\r\n"
                        "srcdir = C:/old\r\n\r\n");
  const struct {
    const char* button;
    std::string answer;
    std::string dialog;
    const char* entry;
    std::string entryText;
    std::string config;  // the remembered directories afterwards
  } rows[] = {
      {"RPPSelelctBtn", "D:\\曲🎬한\\song.rpp",
       "open||REAPERプロジェクトファイル (*.rpp)|C:/start/rpp", "RPPPath", "D:\\曲🎬한\\song.rpp",
       "D:\\曲🎬한|C:/old|C:/old"},
      {"EXOSaveBtn", "E:\\出力\\movie.EXO",
       "save|EXOファイル保存場所の選択|AviUtl オブジェクト (*.exo);;AviUtl2 オブジェクト "
       "(*.object)|C:/start/exo",
       "EXOPath", "E:\\出力\\movie.EXO", "D:\\曲🎬한|E:\\出力|C:/old"},
      {"EXOSaveBtn", "E:\\出力🎬\\movie\t1",
       "save|EXOファイル保存場所の選択|AviUtl オブジェクト (*.exo);;AviUtl2 オブジェクト "
       "(*.object)|E:\\出力",
       "EXOPath", "E:\\出力🎬\\movie.object", "D:\\曲🎬한|E:\\出力🎬|C:/old"},
      {"SelectSrc", "F:\\素材\\clip.mp4", "open||動画ファイル (*)|C:/start/src", "SrcPath",
       "F:\\素材\\clip.mp4", "D:\\曲🎬한|E:\\出力🎬|F:\\素材"},
      // A chosen folder is used at once.
      {"SelectEffConf", "G:\\fx\\effects.txt", "open||ファイル (*)|E:\\出力🎬", "EffectFilePath",
       "G:\\fx\\effects.txt", "D:\\曲🎬한|E:\\出力🎬|F:\\素材"},
      {"RPPSelelctBtn", "", "open||REAPERプロジェクトファイル (*.rpp)|D:\\曲🎬한", "RPPPath",
       "D:\\曲🎬한\\song.rpp", "D:\\曲🎬한|E:\\出力🎬|F:\\素材"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string(row.button) + " " + row.answer);
    h.dialogs.calls.clear();
    h.dialogs.answers = {row.answer};
    h.Click(row.button);
    EXPECT_EQ(h.dialogs.calls, std::vector<std::string>{row.dialog});
    EXPECT_EQ(h.Text(row.entry), row.entryText);
    MyDict remembered;
    ReadConf(remembered, "config.ini", [](const std::string&) {});
    EXPECT_EQ(remembered.RPPLastDir + "|" + remembered.EXOLastDir + "|" + remembered.SrcLastDir,
              row.config);
  }
  EXPECT_TRUE(h.dialogs.err.empty()) << Join(h.dialogs.err);
}

TEST(Win32Window, EffectRows) {
  WorkingDirectory cwd;
  Harness h;
  h.Add("座標");
  h.Add("反転");
  h.Add("透明度");

  // name, text, class: the rows as the Qt window has them.
  const struct {
    const char* name;
    const char* text;
    const char* windowClass;
  } controls[] = {
      {"effect0", "座標", "Static"},
      {"effect0Remove", "削除", "Button"},
      {"effect0Start", "始点", "Static"},
      {"effect0End", "終点", "Static"},
      {"effect0Setting", "設定", "Static"},
      {"value0Label", "X", "Static"},
      {"value0Start", "0.0", "Edit"},
      {"value0Movement", "移動なし", "ComboBox"},
      {"value0End", "", "Edit"},
      {"value0Setting", "", "Edit"},
      {"value2Label", "Z", "Static"},
      {"effect1", "反転", "Static"},
      {"check0", "上下反転", "Button"},
      {"check4", "透明度反転", "Button"},
      {"effect2", "透明度", "Static"},
      {"value3Label", "透明度", "Static"},
      {"value3Start", "0.0", "Edit"},
  };
  for (const auto& c : controls) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(h.Text(c.name), c.text);
    EXPECT_EQ(ClassOf(h.Find(c.name)), c.windowClass);
    EXPECT_EQ(GetParent(h.Find(c.name)), h.w->rowsFrame);
  }
  EXPECT_EQ(win32::ControlByName(*h.w, "value4Start"), nullptr);
  EXPECT_EQ(win32::ControlByName(*h.w, "check5"), nullptr);
  EXPECT_EQ(SendMessageW(h.Find("value0Movement"), CB_GETCOUNT, 0, 0), 15);
  // Its list, opened, has room for ten movements before it scrolls.
  RECT opened{};
  SendMessageW(h.Find("value0Movement"), CB_GETDROPPEDCONTROLRECT, 0,
               reinterpret_cast<LPARAM>(&opened));
  const auto item = SendMessageW(h.Find("value0Movement"), CB_GETITEMHEIGHT, 0, 0);
  EXPECT_GE(opened.bottom - opened.top, 10 * item);
  EXPECT_EQ((std::vector<int>{h.dict.EffCount, h.dict.EffNum, h.dict.EffCbNum, h.dict.EffCount2}),
            (std::vector<int>{3, 4, 5, 9}));

  // The grid: rows top to bottom, a check row's box at the left of column 1, value widgets
  // with room on either side.
  const auto rect = [&](const char* name) {
    RECT r{};
    GetWindowRect(h.Find(name), &r);
    MapWindowPoints(nullptr, h.w->rowsFrame, reinterpret_cast<POINT*>(&r), 2);
    return r;
  };
  EXPECT_LT(rect("effect0").bottom, rect("value0Start").top + 1);
  EXPECT_LT(rect("value0Start").bottom, rect("value1Start").top + 1);
  EXPECT_LT(rect("value2Start").bottom, rect("effect1").top + 1);
  EXPECT_LT(rect("check4").bottom, rect("effect2").top + 1);
  EXPECT_LE(rect("check0").left, rect("value0Start").left - 5);
  EXPECT_GE(rect("value0Movement").left - rect("value0Start").right, 10);
  EXPECT_EQ(rect("value0Start").right - rect("value0Start").left,
            h.Rect("X").right - h.Rect("X").left);

  // A typed name outside the catalogue adds nothing.
  h.dialogs.calls.clear();
  h.Add("ぼかし");
  EXPECT_EQ(h.dialogs.Boxes(), std::vector<std::string>{std::string(texts::kErrorTitle) + "|" +
                                                        texts::NotAddable("ぼかし")});
  EXPECT_EQ(win32::ControlByName(*h.w, "effect3"), nullptr);

  std::vector<HWND> old;
  for (const auto& group : h.w->shown.rowGroups)
    old.insert(old.end(), group.controls.begin(), group.controls.end());
  const RECT firstCaption = rect("effect0");
  h.Click("DelEffect");
  for (HWND control : old)
    EXPECT_FALSE(IsWindow(control));
  EXPECT_TRUE(h.dict.Effect.empty());
  EXPECT_EQ(win32::ControlByName(*h.w, "effect0"), nullptr);

  h.Add("透明度");
  EXPECT_EQ(h.Text("effect0"), "透明度");
  EXPECT_EQ(h.Text("value0Label"), "透明度");
  EXPECT_EQ(rect("effect0").top, firstCaption.top);
}

TEST(Win32Window, RightColumnScrolls) {
  WorkingDirectory cwd;
  Harness h;
  for (int i = 0; i < 30; ++i)
    h.Add("座標");
  MONITORINFO monitor{};
  monitor.cbSize = sizeof monitor;
  ASSERT_TRUE(GetMonitorInfoW(MonitorFromWindow(h.w->window, MONITOR_DEFAULTTONEAREST), &monitor));
  const int available = monitor.rcWork.bottom - monitor.rcWork.top;
  RECT column{};
  GetWindowRect(h.w->rowsScroll, &column);
  RECT content{};
  GetWindowRect(h.w->rowsFrame, &content);
  EXPECT_GT(content.bottom - content.top, available);
  EXPECT_LT(column.bottom - column.top, available);
  SCROLLINFO info{};
  info.cbSize = sizeof info;
  info.fMask = SIF_ALL;
  ASSERT_TRUE(GetScrollInfo(h.w->rowsScroll, SB_VERT, &info));
  EXPECT_GT(info.nMax + 1, static_cast<int>(info.nPage));
  EXPECT_EQ(info.nPos, 0);

  // The wheel turned towards the user scrolls down, over a row label too.
  SendMessageW(h.w->rowsScroll, WM_MOUSEWHEEL, MAKEWPARAM(0, -WHEEL_DELTA), 0);
  GetScrollInfo(h.w->rowsScroll, SB_VERT, &info);
  EXPECT_GT(info.nPos, 0);
  const int afterOne = info.nPos;
  SendMessageW(h.Find("value1Label"), WM_MOUSEWHEEL, MAKEWPARAM(0, -WHEEL_DELTA), 0);
  GetScrollInfo(h.w->rowsScroll, SB_VERT, &info);
  EXPECT_EQ(info.nPos, 2 * afterOne);
  SendMessageW(h.w->rowsScroll, WM_VSCROLL, SB_TOP, 0);
  GetScrollInfo(h.w->rowsScroll, SB_VERT, &info);
  EXPECT_EQ(info.nPos, 0);

  // Through the message loop the wheel goes by the pointer, not the focus: over the column it
  // scrolls it whatever has the focus, but a focused chooser under the pointer keeps it.
  const auto centre = [&](std::string_view name) {
    RECT r{};
    GetWindowRect(h.Find(name), &r);
    return MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2);
  };
  SetFocus(h.Find("RPPPath"));
  PostMessageW(GetFocus(), WM_MOUSEWHEEL, MAKEWPARAM(0, -WHEEL_DELTA), centre("value1Label"));
  Pump(*h.w);
  GetScrollInfo(h.w->rowsScroll, SB_VERT, &info);
  EXPECT_EQ(info.nPos, afterOne);
  SetFocus(h.Find("value1Movement"));
  Pump(*h.w);
  GetScrollInfo(h.w->rowsScroll, SB_VERT, &info);
  const int focused = info.nPos;
  PostMessageW(GetFocus(), WM_MOUSEWHEEL, MAKEWPARAM(0, -WHEEL_DELTA), centre("value1Movement"));
  Pump(*h.w);
  GetScrollInfo(h.w->rowsScroll, SB_VERT, &info);
  EXPECT_EQ(info.nPos, focused);
  SendMessageW(h.w->rowsScroll, WM_VSCROLL, SB_TOP, 0);

  // Focus on the last row brings it into view.
  HWND last = h.Find("value89Setting");
  SetFocus(last);
  Pump(*h.w);
  RECT shown{};
  GetWindowRect(last, &shown);
  MapWindowPoints(nullptr, h.w->rowsScroll, reinterpret_cast<POINT*>(&shown), 2);
  RECT view{};
  GetClientRect(h.w->rowsScroll, &view);
  EXPECT_TRUE(shown.top >= 0 && shown.bottom <= view.bottom) << shown.top << " " << shown.bottom;

  // The window fits the screen; clearing takes the bar away.
  RECT window{};
  GetWindowRect(h.w->window, &window);
  EXPECT_LE(window.bottom - window.top, available);
  h.Click("DelEffect");
  GetScrollInfo(h.w->rowsScroll, SB_VERT, &info);
  EXPECT_LE(info.nMax + 1, static_cast<int>(info.nPage));
  EXPECT_EQ(StyleOf(h.w->rowsScroll) & WS_VSCROLL, 0);
}

// The settings of the golden file aviutl2-video-29.97fps besides the project and the output.
void FillAviutl2At2997(Harness& h) {
  h.Set("fps", "29.97");
  h.Set("SrcPosition", "31");
  h.Set("Track", "1");
  h.Tick("NoGap");
  h.Tick("AlternateLayers");
}

// The golden object files of the headless converter's tests, made here through the window:
// the same bytes as the Linux build writes.
TEST(Win32Window, FullRunsEqualTheLinuxBuild) {
  WorkingDirectory cwd;
  const std::string goldenDir = PathText(test::DataPath("golden"));
  const auto aviutl2Notice = [](const std::string& leftOut) {
    return std::string(texts::kNoticeTitle) + "|" + std::string(texts::kAviutl2LeftOut) + leftOut;
  };
  const struct {
    const char* name;
    const char* project;
    std::function<void(Harness&)> fill;
    std::vector<std::string> boxes;
    const char* output = "out.exo";  // the name also chooses the format
  } rows[] = {
      {"example",
       "../../../examples/example.rpp",
       [](Harness& h) {
         h.Set("fps", "30");
         h.Set("SrcPath", "C:\\素材\\clip.mp4");
         h.Tick("IsFlipHEvenObj");
         h.Add("座標");
         h.Set("value0Start", "0");
         h.Choose("value0Movement", "直線移動");
         h.Set("value0End", "100");
         h.Add("反転");
         h.Tick("check0");
         h.Set("ScriptText", "obj.alpha = 0.5");
       },
       {kNotice, kDone}},
      {"plain-10fps", "two-tracks.rpp", [](Harness& h) { h.Set("fps", "10"); }, {kDone}},
      {"no-gap-alternate-track-2-1",
       "two-tracks.rpp",
       [](Harness& h) {
         h.Set("fps", "10");
         h.Set("Track", "2,1");
         for (const char* box : {"NoGap", "AlternateLayers", "IsExSet", "IsLoop", "IsAlpha",
                                 "clipping", "PlaceAsImage"})
           h.Tick(box);
         h.Set("SrcPosition", "3");
         h.Set("XRotation", "45.5");
       },
       {kDone}},
      {"filter-only-effect-file",
       "two-tracks.rpp",
       [&](Harness& h) {
         h.Set("fps", "29.97");
         h.Tick("IsAddFilterAsMediaObj");
         h.Tick("IsFlipHEvenObj");
         h.Set("EffectFilePath", goldenDir + "\\effects.txt");
         // Typed on two lines: the box's CR LF reaches the conversion as LF.
         h.Set("ScriptText", "a\r\n🎬");
         h.Add("色ずれ");
         const std::string row = h.ValueRow("ずれ幅");
         h.Set(row + "Start", "5");
         h.Choose(row + "Movement", "反復移動");
         h.Set(row + "End", "10");
         h.Set(row + "Setting", "2");
       },
       {kNotice, kDone}},
      {"aviutl2-video-30fps",
       "../../../examples/example.rpp",
       [](Harness& h) {
         h.Set("fps", "30");
         h.Set("SrcPath", "C:\\素材\\clip 🎬.mp4");
         h.Set("SrcPosition", "31");
         for (const char* box : {"IsFlipHEvenObj", "IsLoop", "clipping"})
           h.Tick(box);
         h.Add("座標");
         h.Set("value0Start", "0");
         h.Choose("value0Movement", "直線移動");
         h.Set("value0End", "100");
         h.Set("value1Start", "-50");
         h.Choose("value1Movement", "反復移動");
         h.Set("value1End", "50");
         h.Set("value1Setting", "5");
         h.Set("value2Start", "1");
         h.Choose("value2Movement", "加減速移動");
         h.Set("value2End", "2");
         h.Add("反転");
         h.Tick("check0");
         h.Add("色調補正");
         h.Set(h.ValueRow("ｺﾝﾄﾗｽﾄ", 3) + "Start", "120");
         h.Add("縁取り");
         h.Set(h.ValueRow("color", 3) + "Start", "FF8000");
         h.Add("アニメーション効果");
         h.Set("ScriptText", "obj.alpha = 0.5\r\n-- \\ 🎬");
       },
       {aviutl2Notice(
            "「上のオブジェクトでクリッピング」、効果「座標」の「Z」の移動方法「加減速移動」、"
            "効果「アニメーション効果」"),
        kDone},
       "出力🎬.object"},
      {"aviutl2-video-29.97fps", "two-tracks.rpp", FillAviutl2At2997, {kDone}, "out.object"},
      {"aviutl2-image-effect-file",
       "two-tracks.rpp",
       [&](Harness& h) {
         h.Set("fps", "10");
         for (const char* box : {"PlaceAsImage", "IsExSet", "IsFlipHEvenObj"})
           h.Tick(box);
         h.Set("XRotation", "45.5");
         h.Set("ZCenter", "-3");
         h.Set("Size", "80");
         h.Set("EffectFilePath", goldenDir + "\\effects-aviutl2.txt");
         h.Add("マスク");
         const std::string row = h.ValueRow("サイズ");
         h.Set(row + "Start", "50");
         h.Choose(row + "Movement", "ランダム");
         h.Set(row + "End", "150");
       },
       {aviutl2Notice("効果「マスク」の「type」、効果「マスク」の「mode」"), kDone},
       "OUT.Object"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    Harness h;
    const std::filesystem::path out = PathFromUtf8("出力🎬한") / PathFromUtf8(row.output);
    std::filesystem::create_directories(out.parent_path());
    h.Set("RPPPath", goldenDir + "\\" + row.project);
    h.Set("EXOPath", PathText(std::filesystem::current_path() / out));
    row.fill(h);
    h.Click("Run");
    EXPECT_EQ(h.dialogs.Boxes(), row.boxes);
    EXPECT_TRUE(h.dialogs.err.empty()) << Join(h.dialogs.err);
    const bool aviutl2 = std::string_view(row.output).ends_with("bject");
    const std::string expected = test::ReadAll(
        test::DataPath(std::string("golden/") + row.name + (aviutl2 ? ".object" : ".exo")));
    ASSERT_FALSE(expected.empty());
    EXPECT_TRUE(test::ReadAll(out) == expected) << "the object file differs from the golden file";
    std::filesystem::remove(out);
  }
}

TEST(Win32Window, FailedRunKeepsTheOldFile) {
  WorkingDirectory cwd;
  const std::string project = PathText(test::DataPath("golden/two-tracks.rpp"));
  const struct {
    const char* name;
    const char* entry;
    const char* text;
    const char* named;  // what the messages must name
  } rows[] = {
      {"missing effect file", "EffectFilePath", "無い🎬.txt", "無い🎬.txt"},
      {"unencodable source path", "SrcPath", "C:\\한\\①.mp4", "①"},
      {"missing project", "RPPPath", "gone🎬.rpp", "gone🎬.rpp"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    ReplaceFileAtomically(PathFromUtf8("old🎬.exo"), "old bytes");
    Harness h;
    h.Set("RPPPath", project);
    h.Set("EXOPath", "old🎬.exo");
    h.Set(row.entry, row.text);
    h.Click("Run");
    const std::vector<std::string> boxes = h.dialogs.Boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(boxes[0].starts_with(std::string(texts::kErrorTitle) + "|" +
                                     texts::HandlerFailure(texts::kCannotConvert, "")))
        << boxes[0];
    EXPECT_NE(boxes[0].find(row.named), std::string::npos) << boxes[0];
    ASSERT_EQ(h.dialogs.err.size(), 1u);
    EXPECT_TRUE(h.dialogs.err[0].starts_with("Run: " + std::string(texts::kCannotConvert) + ": "))
        << h.dialogs.err[0];
    EXPECT_EQ(test::ReadAll(PathFromUtf8("old🎬.exo")), "old bytes");
    // The window stays usable: the next run converts.
    h.Set(row.entry, row.entry == std::string("RPPPath") ? project.c_str() : "");
    h.dialogs.calls.clear();
    h.Click("Run");
    EXPECT_EQ(h.dialogs.Boxes(), std::vector<std::string>{kDone});
  }
}

TEST(Win32Window, RequiredFields) {
  WorkingDirectory cwd;
  Harness h;
  h.Set("fps", "");
  h.Click("Run");
  EXPECT_EQ(h.dialogs.Boxes(), std::vector<std::string>{kMissingInput});
  // The window was copied before the check stopped the run.
  EXPECT_EQ(h.dict.fps, "");
}

// The rules of drops are tested on the window layer; here, that the entry under the drop is
// the one that gets it.
TEST(Win32Window, DroppedFiles) {
  WorkingDirectory cwd;
  Harness h;
  const auto centre = [&](std::string_view name) {
    const RECT r = h.Rect(name);
    return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  };
  const auto texts = [&] {
    return h.Text("RPPPath") + "|" + h.Text("EXOPath") + "|" + h.Text("SrcPath") + "|" +
           h.Text("EffectFilePath") + "|" + h.Text("X");
  };
  const struct {
    const char* name;
    std::vector<std::string> files;
    const char* over;  // nullptr: a corner of the window, on no control
    std::string after;
  } rows[] = {
      {"a project", {"Z:\\曲🎬한\\Song.RPP"}, nullptr, "Z:\\曲🎬한\\Song.RPP||||0.0"},
      {"no project", {"Z:\\素材\\clip.mp4"}, nullptr, "Z:\\曲🎬한\\Song.RPP||||0.0"},
      {"the first project among other files",
       {"Z:\\素材\\clip.mp4", "Z:\\b\\first.rpp", "Z:\\c\\second.rpp"},
       nullptr,
       "Z:\\b\\first.rpp||||0.0"},
      {"a project on the source entry", {"Z:\\a\\take.rpp"}, "SrcPath", "Z:\\a\\take.rpp||||0.0"},
      {"a clip on the source entry",
       {"Z:\\素材\\clip.mp4"},
       "SrcPath",
       "Z:\\a\\take.rpp||Z:\\素材\\clip.mp4||0.0"},
      {"an object file on the output entry",
       {"Z:\\出力\\old.EXO"},
       "EXOPath",
       "Z:\\a\\take.rpp|Z:\\出力\\old.EXO|Z:\\素材\\clip.mp4||0.0"},
      {"a clip on the output entry",
       {"Z:\\素材\\b.mp4"},
       "EXOPath",
       "Z:\\a\\take.rpp|Z:\\出力\\old.EXO|Z:\\素材\\clip.mp4||0.0"},
      {"an effect file on its entry",
       {"Z:\\fx\\効果.txt"},
       "EffectFilePath",
       "Z:\\a\\take.rpp|Z:\\出力\\old.EXO|Z:\\素材\\clip.mp4|Z:\\fx\\効果.txt|0.0"},
      {"a clip on a drawing entry",
       {"Z:\\素材\\b.mp4"},
       "X",
       "Z:\\a\\take.rpp|Z:\\出力\\old.EXO|Z:\\素材\\clip.mp4|Z:\\fx\\効果.txt|0.0"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const POINT at = row.over ? centre(row.over) : POINT{1, 1};
    PostMessageW(h.w->window, WM_DROPFILES, reinterpret_cast<WPARAM>(DropOf(row.files, at)), 0);
    Pump(*h.w);
    EXPECT_EQ(texts(), row.after);
  }
  EXPECT_NE(GetWindowLongPtrW(h.w->window, GWL_EXSTYLE) & WS_EX_ACCEPTFILES, 0);
  // The dropped project's folder is remembered like a browsed one.
  EXPECT_EQ(h.dict.RPPLastDir, "Z:\\a");
}

// The small button of a caption row removes that effect alone: the rows below move up with
// what was typed into them, the focus goes to the button now in its place.
TEST(Win32Window, RemoveOneEffect) {
  WorkingDirectory cwd;
  Harness h;
  h.Add("座標");
  h.Add("反転");
  h.Add("透明度");
  h.Set("value3Start", "9");
  h.Tick("check1");
  // Where a row stands among the rows; the column itself moves as it shrinks.
  const auto inRows = [&](std::string_view name) {
    RECT r{};
    GetWindowRect(h.Find(name), &r);
    MapWindowPoints(nullptr, h.w->rowsFrame, reinterpret_cast<POINT*>(&r), 2);
    return r;
  };
  const RECT first = inRows("effect0");
  const RECT button = h.Rect("effect0Remove");
  const RECT plus = h.Rect("AddEffect");
  EXPECT_LT(button.right - button.left, plus.right - plus.left);
  EXPECT_NE(StyleOf(h.Find("effect0Remove")) & WS_TABSTOP, 0);
  h.Click("effect0Remove");

  EXPECT_EQ(h.Text("effect0"), "反転");
  EXPECT_EQ(h.Text("effect1"), "透明度");
  EXPECT_EQ(win32::ControlByName(*h.w, "effect2"), nullptr);
  EXPECT_TRUE(h.Checked("check1"));
  EXPECT_FALSE(h.Checked("check0"));
  EXPECT_EQ(h.Text("value0Label"), "透明度");
  EXPECT_EQ(h.Text("value0Start"), "9");
  EXPECT_EQ(win32::ControlByName(*h.w, "value1Start"), nullptr);
  EXPECT_EQ(inRows("effect0").top, first.top);
  EXPECT_EQ((std::vector<int>{h.dict.EffCount, h.dict.EffNum, h.dict.EffCbNum, h.dict.EffCount2}),
            (std::vector<int>{2, 1, 5, 6}));
  EXPECT_EQ(GetFocus(), h.Find("effect0Remove"));

  h.Click("effect1Remove");
  EXPECT_EQ(h.dict.Effect.size(), 1u);
  EXPECT_EQ(GetFocus(), h.Find("effect0Remove"));
  h.Click("effect0Remove");
  EXPECT_TRUE(h.dict.Effect.empty());
  HWND focus = GetFocus();
  EXPECT_TRUE(focus == h.Find("effectChooser") || GetParent(focus) == h.Find("effectChooser"));
  EXPECT_TRUE(h.dialogs.calls.empty());
}

// After 効果のクリア, or the last effect removed, the window is as small as at the start; a
// maximised one stays as it is.
TEST(Win32Window, ShrinksWhenRowsGo) {
  WorkingDirectory cwd;
  Harness h;
  const auto size = [&] {
    RECT r{};
    GetWindowRect(h.w->window, &r);
    return std::pair{r.right - r.left, r.bottom - r.top};
  };
  const auto empty = size();
  for (const char* name : {"色調補正", "マスク", "ディスプレイスメントマップ"})
    h.Add(name);
  const auto full = size();
  EXPECT_GT(full.first, empty.first);
  EXPECT_GT(full.second, empty.second);
  h.Click("DelEffect");
  EXPECT_EQ(size(), empty);
  h.Add("マスク");
  h.Add("座標");
  h.Click("effect0Remove");
  h.Click("effect0Remove");
  EXPECT_EQ(size(), empty);

  ShowWindow(h.w->window, SW_MAXIMIZE);
  Pump(*h.w);
  const auto maximised = size();
  h.Add("マスク");
  h.Click("DelEffect");
  EXPECT_EQ(size(), maximised);
}

// "値を入力して実行" keeps its box; the focus goes to the first empty field a run needs, also
// in the effect rows, scrolled into view.
TEST(Win32Window, FocusGoesToWhatIsMissing) {
  WorkingDirectory cwd;
  Harness h;
  h.Click("Run");
  EXPECT_EQ(h.dialogs.Boxes(), std::vector<std::string>{kMissingInput});
  EXPECT_EQ(GetFocus(), h.Find("RPPPath"));
  h.Set("RPPPath", "a.rpp");
  h.Set("EXOPath", "a.exo");
  h.Set("fps", "");
  h.Click("Run");
  EXPECT_EQ(GetFocus(), h.Find("fps"));
  h.Set("fps", "29.97");
  for (int i = 0; i < 6; ++i)
    h.Add("座標");
  h.Choose("value16Movement", "直線移動");
  h.dialogs.calls.clear();
  h.Click("Run");
  EXPECT_EQ(h.dialogs.Boxes(), std::vector<std::string>{kMissingInput});
  HWND end = h.Find("value16End");
  EXPECT_EQ(GetFocus(), end);
  RECT shown{};
  GetWindowRect(end, &shown);
  MapWindowPoints(nullptr, h.w->rowsScroll, reinterpret_cast<POINT*>(&shown), 2);
  RECT view{};
  GetClientRect(h.w->rowsScroll, &view);
  EXPECT_TRUE(shown.top >= 0 && shown.bottom <= view.bottom) << shown.top << " " << shown.bottom;
}

// FPS and トラック take what users type whole; a text the window puts into an entry or a
// chooser shows its start, as クロマキー's colour does.
TEST(Win32Window, TextsShowTheirStart) {
  WorkingDirectory cwd;
  Harness h;
  for (const auto& [name, text] : {std::pair{"fps", "23.976"}, std::pair{"Track", "1,3,5,7"}}) {
    SCOPED_TRACE(name);
    HWND entry = h.Find(name);
    RECT client{};
    GetClientRect(entry, &client);
    EXPECT_LT(TextWidth(entry, text), client.right - 2 * MulDiv(2, static_cast<int>(h.w->dpi), 96));
  }
  h.Add("クロマキー");
  HWND colour = h.Find("value3Start");
  EXPECT_EQ(h.Text("value3Start"), "cf010008b3fe");
  RECT client{};
  GetClientRect(colour, &client);
  EXPECT_GT(TextWidth(colour, "cf010008b3fe"), client.right);
  // The character at the entry's left edge is the first.
  const LRESULT at = SendMessageW(colour, EM_CHARFROMPOS, 0, MAKELPARAM(4, client.bottom / 2));
  EXPECT_EQ(LOWORD(at), 0);

  h.w->state.rows.values[0].movement = "スクリプト(終了値,15@スクリプト名,)";
  win32::ShowState(*h.w);
  DWORD from = 1, to = 1;
  SendMessageW(h.Find("value0Movement"), CB_GETEDITSEL, reinterpret_cast<WPARAM>(&from),
               reinterpret_cast<LPARAM>(&to));
  EXPECT_EQ(from, 0u);
  EXPECT_EQ(to, 0u);
}

// The five larger effects: the window fits the screen, every control of the left and centre
// columns inside it; a movement chooser is 14 digits wide, its open list as wide as its
// longest item; the right column scrolls both ways where it must.
TEST(Win32Window, FitsTheScreen) {
  WorkingDirectory cwd;
  Harness h;
  for (const char* name :
       {"ディスプレイスメントマップ", "マスク", "アニメーション効果", "クロマキー", "色調補正"})
    h.Add(name);
  MONITORINFO monitor{};
  monitor.cbSize = sizeof monitor;
  ASSERT_TRUE(GetMonitorInfoW(MonitorFromWindow(h.w->window, MONITOR_DEFAULTTONEAREST), &monitor));
  RECT window{};
  GetWindowRect(h.w->window, &window);
  EXPECT_LE(window.right - window.left, monitor.rcWork.right - monitor.rcWork.left);
  EXPECT_LE(window.bottom - window.top, monitor.rcWork.bottom - monitor.rcWork.top);
  RECT client{};
  GetClientRect(h.w->window, &client);
  for (HWND control : h.w->shown.controls) {
    RECT r{};
    GetWindowRect(control, &r);
    MapWindowPoints(nullptr, h.w->window, reinterpret_cast<POINT*>(&r), 2);
    EXPECT_TRUE(r.left >= 0 && r.right <= client.right && r.bottom <= client.bottom)
        << win32::ObjectNameOf(*h.w, control);
  }

  HWND movement = h.Find("value0Movement");
  int widest = 0;
  for (std::string_view item : ChoiceItems(Choices::Movements))
    widest = std::max(widest, TextWidth(movement, item));
  RECT closed{};
  GetWindowRect(movement, &closed);
  EXPECT_LT(closed.right - closed.left, widest);
  EXPECT_GT(closed.right - closed.left, TextWidth(movement, std::string(14, '0')));
  EXPECT_GE(SendMessageW(movement, CB_GETDROPPEDWIDTH, 0, 0), widest);

  // Every row can be reached: the last one's setting entry, by the bars.
  SCROLLINFO info{};
  info.cbSize = sizeof info;
  info.fMask = SIF_ALL;
  SendMessageW(h.w->rowsScroll, WM_VSCROLL, SB_BOTTOM, 0);
  SendMessageW(h.w->rowsScroll, WM_HSCROLL, SB_RIGHT, 0);
  RECT view{};
  GetClientRect(h.w->rowsScroll, &view);
  RECT last{};
  GetWindowRect(h.Find("value40Setting"), &last);
  MapWindowPoints(nullptr, h.w->rowsScroll, reinterpret_cast<POINT*>(&last), 2);
  EXPECT_TRUE(last.left >= 0 && last.right <= view.right && last.bottom <= view.bottom)
      << last.left << "," << last.top << " " << last.right << "," << last.bottom << " in "
      << view.right << "x" << view.bottom;
  EXPECT_EQ(GetScrollInfo(h.w->rowsScroll, SB_HORZ, &info) &&
                info.nMax + 1 > static_cast<int>(info.nPage),
            h.w->geometry.effectColumnScrollsX);
  std::printf("screen %ldx%ld, window %ldx%ld, right column scrolls%s%s\n",
              monitor.rcWork.right - monitor.rcWork.left,
              monitor.rcWork.bottom - monitor.rcWork.top, window.right - window.left,
              window.bottom - window.top, h.w->geometry.effectColumnScrolls ? " down" : "",
              h.w->geometry.effectColumnScrollsX ? " across" : "");
}

// Moved to a monitor of 144 DPI, the window takes the message font of that DPI and lays
// itself out anew.
TEST(Win32Window, DpiChange) {
  WorkingDirectory cwd;
  Harness h;
  h.Add("座標");
  const RECT before = h.Rect("RPPPath");
  RECT window{};
  GetWindowRect(h.w->window, &window);
  RECT suggested{window.left, window.top, window.left + (window.right - window.left) * 3 / 2,
                 window.top + (window.bottom - window.top) * 3 / 2};
  SendMessageW(h.w->window, WM_DPICHANGED, MAKEWPARAM(144, 144),
               reinterpret_cast<LPARAM>(&suggested));
  EXPECT_EQ(h.w->dpi, 144u);
  const RECT after = h.Rect("RPPPath");
  const int widthBefore = before.right - before.left;
  const int widthAfter = after.right - after.left;
  EXPECT_GT(widthAfter, widthBefore * 13 / 10);
  EXPECT_LT(widthAfter, widthBefore * 17 / 10);
  RECT client{};
  GetClientRect(h.w->window, &client);
  // The right column is inside too; on a screen too narrow for the larger window it scrolls.
  for (const char* name : {"Run", "ZCenter", "PlaceAsImage", "effectScroll"}) {
    SCOPED_TRACE(name);
    RECT r{};
    GetWindowRect(h.Find(name), &r);
    MapWindowPoints(nullptr, h.w->window, reinterpret_cast<POINT*>(&r), 2);
    EXPECT_TRUE(r.right <= client.right && r.bottom <= client.bottom);
  }
}

// A user at the platform's save dialog titled kSaveTitle, played from another thread.
const std::wstring kSaveTitle = L"EXOファイル保存場所の選択";

// A visible window of this process with that title: the dialog, which has a file name box,
// or the question, which has none. Returns the box in *edit.
HWND FindSaveWindow(bool dialog, HWND* edit) {
  struct Search {
    bool dialog;
    HWND found;
    HWND edit;
  } search{dialog, nullptr, nullptr};
  EnumWindows(
      [](HWND window, LPARAM data) -> BOOL {
        auto* s = reinterpret_cast<Search*>(data);
        DWORD process = 0;
        GetWindowThreadProcessId(window, &process);
        wchar_t text[128] = {};
        GetWindowTextW(window, text, 128);
        if (process != GetCurrentProcessId() || !IsWindowVisible(window) || kSaveTitle != text)
          return TRUE;
        HWND box = nullptr;
        EnumChildWindows(
            window,
            [](HWND child, LPARAM found) -> BOOL {
              if (lstrcmpiW(Widen(ClassOf(child)).c_str(), L"Edit") != 0 || !IsWindowVisible(child))
                return TRUE;
              *reinterpret_cast<HWND*>(found) = child;
              return FALSE;
            },
            reinterpret_cast<LPARAM>(&box));
        if ((box != nullptr) != s->dialog)
          return TRUE;
        s->found = window;
        s->edit = box;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&search));
  if (edit)
    *edit = search.edit;
  return search.found;
}

HWND WaitForSaveWindow(bool dialog, HWND* edit) {
  HWND found = nullptr;
  for (int i = 0; i < 200 && !found; ++i, Sleep(50))
    found = FindSaveWindow(dialog, edit);
  return found;
}

// The dialog's file type chooser: the visible combo box that lists the types.
HWND FileTypeChooser(HWND dialog) {
  HWND chooser = nullptr;
  EnumChildWindows(
      dialog,
      [](HWND child, LPARAM found) -> BOOL {
        if (ClassOf(child) != "ComboBox" || !IsWindowVisible(child) ||
            SendMessageW(child, CB_GETCOUNT, 0, 0) < 2)
          return TRUE;
        *reinterpret_cast<HWND*>(found) = child;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&chooser));
  return chooser;
}

// What the user does: the file type chosen, from 0, before the name is typed, and the answer
// to the question about replacing a file (0: no question expected).
struct SaveDialogSteps {
  std::size_t type;
  std::wstring typed;
  int answer;
};

// What the user saw: the question's text, and whether "no" brought the dialog back with the
// same file type.
struct SaveDialogSeen {
  std::wstring asked;
  bool again = false;
  bool sameType = false;
};

SaveDialogSeen PlaySaveDialog(const SaveDialogSteps& steps) {
  SaveDialogSeen seen;
  HWND box = nullptr;
  HWND dialog = WaitForSaveWindow(true, &box);
  if (!dialog)
    return seen;
  if (steps.type != 0) {
    HWND chooser = FileTypeChooser(dialog);
    if (!chooser)
      return seen;
    SendMessageW(chooser, CB_SETCURSEL, steps.type, 0);
    SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(chooser), CBN_SELCHANGE),
                 reinterpret_cast<LPARAM>(chooser));
  }
  SendMessageW(box, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(steps.typed.c_str()));
  PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
  if (steps.answer == 0)
    return seen;
  HWND question = WaitForSaveWindow(false, nullptr);
  if (!question)
    return seen;
  // The message box's text is its static control's.
  EnumChildWindows(
      question,
      [](HWND child, LPARAM text) -> BOOL {
        wchar_t line[512] = {};
        GetWindowTextW(child, line, 512);
        if (wcsstr(line, L"置き換えますか"))
          *reinterpret_cast<std::wstring*>(text) = line;
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&seen.asked));
  PostMessageW(question, WM_COMMAND, MAKEWPARAM(steps.answer, BN_CLICKED), 0);
  if (steps.answer != IDNO)
    return seen;
  dialog = WaitForSaveWindow(true, &box);
  seen.again = dialog != nullptr;
  if (!dialog)
    return seen;
  HWND chooser = FileTypeChooser(dialog);
  seen.sameType =
      chooser && SendMessageW(chooser, CB_GETCURSEL, 0, 0) == static_cast<LRESULT>(steps.type);
  PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
  return seen;
}

// The behaviours written once for every renderer, on this one, each in a window and a working
// directory of its own.
TEST(Win32Window, SharedBehaviours) {
  for (const test::SharedBehaviour& behaviour : test::SharedBehaviours()) {
    SCOPED_TRACE(behaviour.name);
    WorkingDirectory cwd;
    Harness h;
    test::WindowDriver driver(h.dialogs);
    driver.exists = [&](std::string_view name) {
      return win32::ControlByName(*h.w, name) != nullptr;
    };
    driver.click = [&](std::string_view name) { h.Click(name); };
    driver.set = [&](std::string_view name, std::string_view text) { h.Set(name, text); };
    driver.tick = [&](std::string_view name, bool ticked) {
      if (h.Checked(name) != ticked)
        h.Click(name);
    };
    driver.choose = [&](std::string_view name, std::string_view text) { h.Choose(name, text); };
    driver.text = [&](std::string_view name) { return h.Text(name); };
    driver.ticked = [&](std::string_view name) { return h.Checked(name); };
    behaviour.run(driver, [](const std::string& what) { ADD_FAILURE() << what; });
  }
}

// The file types of the output's dialog: AviUtl's, then AviUtl2's.
std::span<const FileFilter> ObjectTypes() {
  for (const BrowseSpec& spec : BrowseButtons())
    if (spec.handler == Handler::EXOSaveBtn)
      return spec.types;
  return {};
}

// The platform's save dialog, driven from another thread as a user would: a name typed into
// it gets the extension of the file type chosen (".exo", or ".object" for the second type)
// before the question about replacing a file, so that it asks about the file that will be
// written; a name ending in .EXO or .object keeps it whatever the type; "no" goes back to the
// dialog with the same name and type.
TEST(Win32Window, SaveDialogAddsTheSuffix) {
  WorkingDirectory cwd;
  for (const char* taken : {"taken.exo", "taken.take.exo", "kept.EXO", "taken.object"})
    ReplaceFileAtomically(PathFromUtf8(taken), "old");
  const std::string dir = PathToUtf8(std::filesystem::current_path());
  const struct {
    const char* name;
    std::size_t type;
    std::wstring typed;
    int answer;  // to the question about replacing; 0: no question
    std::string path;
    std::string asked;  // the file the question named
  } rows[] = {
      {"a bare name", 0, L"movie", 0, "movie.exo", ""},
      {"the suffix in capitals", 0, L"out.EXO", 0, "out.EXO", ""},
      {"another dot", 0, L"my.take", 0, "my.take.exo", ""},
      {"an existing file, replaced", 0, L"taken", IDYES, "taken.exo", "taken.exo"},
      {"another dot, an existing file", 0, L"taken.take", IDYES, "taken.take.exo",
       "taken.take.exo"},
      {"an existing file in capitals", 0, L"kept.EXO", IDYES, "kept.EXO", "kept.EXO"},
      {"an existing file, kept", 0, L"taken", IDNO, "", "taken.exo"},
      {"a bare name as AviUtl2's", 1, L"movie", 0, "movie.object", ""},
      {"another dot as AviUtl2's", 1, L"my.take", 0, "my.take.object", ""},
      {"an .exo as AviUtl2's keeps its own", 1, L"out.Exo", 0, "out.Exo", ""},
      {"an .object as AviUtl's keeps its own", 0, L"out.OBJECT", 0, "out.OBJECT", ""},
      {"an existing file as AviUtl2's, replaced", 1, L"taken", IDYES, "taken.object",
       "taken.object"},
      {"an existing file as AviUtl2's, kept", 1, L"taken", IDNO, "", "taken.object"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    SaveDialogSeen seen;
    std::thread playing([&] { seen = PlaySaveDialog({row.type, row.typed, row.answer}); });
    const HWND owner = nullptr;
    const SaveChoice choice =
        ChooseFileToWrite(win32::NativeDialogs(&owner), Narrow(kSaveTitle), ObjectTypes(), dir);
    playing.join();
    EXPECT_EQ(choice.path, row.path.empty() ? "" : dir + "\\" + row.path);
    if (!row.path.empty()) {
      EXPECT_EQ(choice.type, row.type);
    }
    EXPECT_EQ(Narrow(seen.asked),
              row.asked.empty() ? "" : texts::ReplaceExisting(dir + "\\" + row.asked));
    EXPECT_EQ(seen.again, row.answer == IDNO);
    EXPECT_EQ(seen.sameType, row.answer == IDNO);
  }
  EXPECT_EQ(test::ReadAll(PathFromUtf8("taken.exo")), "old");
  EXPECT_EQ(test::ReadAll(PathFromUtf8("taken.object")), "old");
}

// The window's own save button, AviUtl2's file type chosen in the platform's dialog and a bare
// name typed: the entry gets the .object name, and the run writes the headless converter's
// golden file.
TEST(Win32Window, FullRunChosenForAviutl2) {
  WorkingDirectory cwd;
  Harness h;
  h.w->dialogs.saveFile = win32::NativeDialogs(&h.w->window).saveFile;
  h.dict.EXOLastDir = PathToUtf8(std::filesystem::current_path());
  std::thread playing([] { PlaySaveDialog({1, L"出力🎬", 0}); });
  h.Click("EXOSaveBtn");
  playing.join();
  const std::filesystem::path out = std::filesystem::current_path() / PathFromUtf8("出力🎬.object");
  EXPECT_EQ(h.Text("EXOPath"), PathToUtf8(out));
  h.Set("RPPPath", PathText(test::DataPath("golden/two-tracks.rpp")));
  FillAviutl2At2997(h);
  h.Click("Run");
  EXPECT_EQ(h.dialogs.Boxes(), std::vector<std::string>{kDone});
  EXPECT_TRUE(h.dialogs.err.empty()) << Join(h.dialogs.err);
  const std::string expected =
      test::ReadAll(test::DataPath("golden/aviutl2-video-29.97fps.object"));
  ASSERT_FALSE(expected.empty());
  EXPECT_TRUE(test::ReadAll(out) == expected) << "the object file differs from the golden file";
}

// Two tracks; the first holds items at 1.5 s (0.5 s long) and 3 s (1 s long), the second one
// at 0 s (2 s long): at 60 frames a second frames 1 to 240 on two layers. extra goes after the
// project's first line.
std::string Project(std::string_view extra = "") {
  return "<REAPER_PROJECT 0.1 \"7.0\" 1700000000\r\n" + std::string(extra) +
         "  <TRACK {A}\r\n"
         "    <ITEM\r\n      POSITION 1.5\r\n      SNAPOFFS 0\r\n      LENGTH 0.5\r\n    >\r\n"
         "    <ITEM\r\n      POSITION 3\r\n      SNAPOFFS 0\r\n      LENGTH 1\r\n"
         "      MUTE 1 0\r\n    >\r\n"
         "  >\r\n"
         "  <TRACK {B}\r\n"
         "    <ITEM\r\n      POSITION 0\r\n      SNAPOFFS 0\r\n      LENGTH 2\r\n    >\r\n"
         "  >\r\n>\r\n";
}

// The pixels of the picture in a colour, painted into memory as PrintWindow would have it.
int PicturePixels(HWND picture, Colour colour) {
  RECT client{};
  GetClientRect(picture, &client);
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = client.right;
  info.bmiHeader.biHeight = -client.bottom;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  const HGDIOBJ previous = SelectObject(dc, bitmap);
  SendMessageW(picture, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT);
  GdiFlush();
  const auto* pixels = static_cast<const std::uint32_t*>(bits);
  const std::uint32_t wanted =
      (std::uint32_t{colour.red} << 16) | (std::uint32_t{colour.green} << 8) | colour.blue;
  int count = 0;
  for (long i = 0; i < client.right * client.bottom; ++i)
    count += (pixels[i] & 0xFFFFFF) == wanted ? 1 : 0;
  SelectObject(dc, previous);
  DeleteObject(bitmap);
  DeleteDC(dc);
  return count;
}

// The overview area after a project is browsed, dropped, checked and converted: the report
// shows the window layer's text, the picture paints its bars, no box comes but the run's.
TEST(Win32Window, OverviewArea) {
  WorkingDirectory cwd;
  ReplaceFileAtomically("song.rpp", Project());
  const std::string path = PathText(std::filesystem::current_path() / "song.rpp");
  Harness h;
  HWND picture = h.Find("overviewPicture");
  const std::string figures =
      "オブジェクト 3個、レイヤ 2まで、フレーム 1〜240 (4.000秒)\n"
      "ミュートしたアイテム 1個、プロジェクトのFPS 不明";
  EXPECT_EQ(PicturePixels(picture, kObjectBar), 0);
  EXPECT_GT(PicturePixels(picture, kPictureBackground), 0);

  h.dialogs.answers = {path};
  h.Click("RPPSelelctBtn");
  EXPECT_EQ(h.Text("overviewText"), "実行すると: " + figures);
  EXPECT_GT(PicturePixels(picture, kObjectBar), 0);

  h.dialogs.answers = {PathText(std::filesystem::current_path() / "gone.rpp")};
  h.Click("RPPSelelctBtn");
  EXPECT_TRUE(h.Text("overviewText").starts_with("実行できません: ")) << h.Text("overviewText");
  EXPECT_EQ(PicturePixels(picture, kObjectBar), 0);

  PostMessageW(h.w->window, WM_DROPFILES, reinterpret_cast<WPARAM>(DropOf({path}, {1, 1})), 0);
  Pump(*h.w);
  EXPECT_EQ(h.Text("overviewText"), "実行すると: " + figures);
  EXPECT_GT(PicturePixels(picture, kObjectBar), 0);

  // 確認 names what a run lacks and puts the cursor there.
  h.Click("Check");
  EXPECT_EQ(h.Text("overviewText"), "実行できません: 値を入力して実行\n実行すると: " + figures);
  EXPECT_EQ(GetFocus(), h.Find("EXOPath"));
  h.Set("EXOPath", "out.exo");
  h.Click("Check");
  EXPECT_EQ(h.Text("overviewText"), "実行すると: " + figures);
  EXPECT_FALSE(std::filesystem::exists("out.exo"));
  EXPECT_EQ(h.dialogs.Boxes(), std::vector<std::string>{});

  h.Click("Run");
  EXPECT_EQ(h.Text("overviewText"), "書き出しました: " + figures);
  EXPECT_TRUE(std::filesystem::exists("out.exo"));
  EXPECT_EQ(h.dialogs.Boxes(), std::vector<std::string>{kDone});
  EXPECT_GT(PicturePixels(picture, kObjectBar), 0);
  EXPECT_TRUE(h.dialogs.err.empty()) << Join(h.dialogs.err);
}

// このFPSを使う can be pressed once the project's rate is known, joins the Tab order after the
// report and takes the rate into the FPS entry; ミュートしたアイテムを除く, in the Tab order after
// 画像として配置(β), reaches the check and the run.
TEST(Win32Window, UseProjectFpsAndSkipMuted) {
  WorkingDirectory cwd;
  ReplaceFileAtomically("song.rpp", Project("  TIMEMODE 1 5 -1 30 0 0 -1\r\n"));
  Harness h;
  HWND use = h.Find("UseProjectFps");
  EXPECT_EQ(GetNextDlgTabItem(h.w->window, h.Find("PlaceAsImage"), FALSE), h.Find("SkipMuted"));
  EXPECT_EQ(GetNextDlgTabItem(h.w->window, h.Find("SkipMuted"), FALSE), h.Find("SrcPath"));
  EXPECT_EQ(GetNextDlgTabItem(h.w->window, h.Find("ScriptText"), FALSE), h.Find("Check"));
  EXPECT_EQ(GetNextDlgTabItem(h.w->window, h.Find("Check"), FALSE), h.Find("Run"));
  h.Set("RPPPath", "song.rpp");
  h.Set("EXOPath", "out.exo");
  EXPECT_FALSE(IsWindowEnabled(use));
  h.Click("Check");
  EXPECT_TRUE(IsWindowEnabled(use));
  EXPECT_NE(h.Text("overviewText")
                .find("ミュートしたアイテム 1個、プロジェクトのFPS 30 (FPS欄と違います)"),
            std::string::npos)
      << h.Text("overviewText");

  // Tab from the report reaches the button, and the keyboard presses it.
  SetFocus(h.Find("overviewText"));
  PostMessageW(GetFocus(), WM_KEYDOWN, VK_TAB, 1);
  Pump(*h.w);
  EXPECT_EQ(GetFocus(), use);
  h.Click("UseProjectFps");
  EXPECT_EQ(h.Text("fps"), "30");
  EXPECT_TRUE(h.Text("overviewText").ends_with("ミュートしたアイテム 1個、プロジェクトのFPS 30"))
      << h.Text("overviewText");
  EXPECT_TRUE(h.Text("overviewText").starts_with("実行すると: オブジェクト 3個、"));

  h.Tick("SkipMuted");
  h.Click("Check");
  EXPECT_TRUE(h.Text("overviewText").starts_with("実行すると: オブジェクト 2個、"))
      << h.Text("overviewText");
  EXPECT_NE(h.Text("overviewText").find("ミュートしたアイテム 1個 (除きます)、"),
            std::string::npos);
  h.Click("Run");
  EXPECT_NE(h.Text("overviewText").find("ミュートしたアイテム 1個 (除きました)、"),
            std::string::npos);
  const std::string written = test::ReadAll("out.exo");
  EXPECT_NE(written.find("\r\n[1]\r\n"), std::string::npos);
  EXPECT_EQ(written.find("\r\n[2]\r\n"), std::string::npos);
}

// What the window shows of a running editor: read when it opens and whenever it is activated
// again, its exact frame rate in FPS without a press while FPS is not typed by hand, and the
// overview's warning while a rate typed by hand differs.
TEST(Win32Window, ShowsTheRunningEditor) {
  WorkingDirectory cwd;
  ReplaceFileAtomically("song.rpp", Project());
  auto editor = test::StartStandInEditor({L"--api", L"3", L"--rate", L"30000", L"--scale", L"1001",
                                          L"--project", L"C:\\動画🎬\\曲.aup2"});
  Harness h;
  HWND use = h.Find("UseEditorFps");
  EXPECT_EQ(h.Text("editorStatus"), "AviUtl2: 1920×1080 29.97fps");
  EXPECT_EQ(h.Text("editorProject"), "曲.aup2");
  EXPECT_TRUE(IsWindowEnabled(use));
  EXPECT_EQ(h.Text("fps"), "29.97002997002997");
  // Shown whole: the entry's text fits its width.
  {
    HWND fps = h.Find("fps");
    RECT inside{};
    SendMessageW(fps, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&inside));
    HDC dc = GetDC(fps);
    const HGDIOBJ previous =
        SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(fps, WM_GETFONT, 0, 0)));
    SIZE text{};
    const std::wstring shown = Widen(h.Text("fps"));
    GetTextExtentPoint32W(dc, shown.c_str(), static_cast<int>(shown.size()), &text);
    SelectObject(dc, previous);
    ReleaseDC(fps, dc);
    EXPECT_LE(text.cx, inside.right - inside.left);
  }
  // Beside 実行 in the Tab order.
  EXPECT_EQ(GetNextDlgTabItem(h.w->window, h.Find("Run"), FALSE), h.Find("SendToEditor"));

  h.Set("RPPPath", "song.rpp");
  h.Set("EXOPath", "out.object");
  h.Set("fps", "60");
  h.Click("Check");
  EXPECT_NE(h.Text("overviewText")
                .find("\n注意: " +
                      texts::FpsDiffersFromEditor("60", "AviUtl2", "29.97002997002997") + "\n"),
            std::string::npos)
      << h.Text("overviewText");
  // Typed by hand, it stays when the window is active again.
  SendMessageW(h.w->window, WM_ACTIVATE, WA_ACTIVE, 0);
  Pump(*h.w);
  EXPECT_EQ(h.Text("fps"), "60");
  h.Click("UseEditorFps");
  EXPECT_EQ(h.Text("fps"), "29.97002997002997");
  EXPECT_EQ(h.Text("overviewText").find("注意: FPS欄"), std::string::npos);

  // Another project in another editor, seen once the window is active again.
  editor->Stop();
  editor = test::StartStandInEditor({L"--api", L"2", L"--no-project"});
  SendMessageW(h.w->window, WM_ACTIVATE, WA_ACTIVE, 0);
  Pump(*h.w);
  EXPECT_EQ(h.Text("editorStatus"), "AviUtl");
  EXPECT_EQ(h.Text("editorProject"), "プロジェクトが開かれていません");
  EXPECT_FALSE(IsWindowEnabled(use));
  editor->Stop();
  SendMessageW(h.w->window, WM_ACTIVATE, WA_CLICKACTIVE, 0);
  Pump(*h.w);
  // None: the status says what Sequora looks for.
  EXPECT_EQ(h.Text("editorStatus"), texts::kNoEditorStatus);
  EXPECT_EQ(h.Text("editorProject"), texts::kNoEditorWhere);
  EXPECT_EQ(h.dialogs.Boxes(), std::vector<std::string>{});
  EXPECT_TRUE(h.dialogs.err.empty()) << Join(h.dialogs.err);
}

// AviUtlに送る writes as 実行 does and hands the file to the editor: the request as the
// stand-in received it, and one box for how it went.
TEST(Win32Window, SendsTheFileWritten) {
  WorkingDirectory cwd;
  ReplaceFileAtomically("song.rpp", Project());
  const test::TempDir record;
  auto editor =
      test::StartStandInEditor({L"--api", L"3", L"--record", Widen(PathText(record.path))});
  Harness h;
  std::filesystem::create_directories(PathFromUtf8("出力🎬"));
  const std::string out =
      PathText(std::filesystem::current_path() / PathFromUtf8("出力🎬\\曲.object"));
  h.Set("RPPPath", "song.rpp");
  h.Set("EXOPath", out);
  h.Click("SendToEditor");
  EXPECT_TRUE(std::filesystem::exists(PathFromUtf8(out)));
  const std::vector<test::RecordedRequest> requests = test::ReadRecordedRequests(record.path);
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].kind, 2u);
  EXPECT_EQ(requests[0].bytes,
            R"({"layer":0,"frameAdvance":0,"margin":-1,"files":[)" + JsonString(out) + "]}");
  // The window's own handle goes with the request, as the sender.
  EXPECT_EQ(std::stoull(requests[0].senderHex, nullptr, 16),
            static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(h.w->window)));
  EXPECT_EQ(h.dialogs.Boxes(),
            std::vector<std::string>{"AviUtlに送る|AviUtl2 に送りました: " + out +
                                     " (編集カーソルの位置、選択中のレイヤ)。置けなかったときの理由"
                                     "は AviUtl2 のログに出ます (こちらには伝わりません)"});
  EXPECT_TRUE(h.Text("overviewText").starts_with("書き出しました (AviUtl2 の .object): "))
      << h.Text("overviewText");

  // An .exo for AviUtl2: neither written nor sent, and the box names the file to write instead.
  h.dialogs.calls.clear();
  h.Set("EXOPath", "out.exo");
  h.Click("SendToEditor");
  EXPECT_FALSE(std::filesystem::exists("out.exo"));
  EXPECT_EQ(test::ReadRecordedRequests(record.path).size(), 1u);
  EXPECT_EQ(h.dialogs.Boxes(),
            std::vector<std::string>{"エラー|" +
                                     texts::EditorTakesOther("AviUtl2", ".object", "out.object")});
}

// A rate typed by hand that differs from the editor's project is asked about before anything
// is written; answered no, the file is made at the rate typed.
TEST(Win32Window, SendAsksWhenTheRatesDiffer) {
  WorkingDirectory cwd;
  ReplaceFileAtomically("song.rpp", Project());
  const test::TempDir record;
  auto editor = test::StartStandInEditor({L"--api", L"3", L"--rate", L"30000", L"--scale", L"1001",
                                          L"--record", Widen(PathText(record.path))});
  Harness h;
  h.Set("RPPPath", "song.rpp");
  h.Set("EXOPath", PathText(std::filesystem::current_path() / "out.object"));
  h.Set("fps", "30");
  h.dialogs.answers = {"cancel"};
  h.Click("SendToEditor");
  EXPECT_EQ(h.dialogs.calls,
            std::vector<std::string>{"ask3|AviUtlに送る|" +
                                     texts::SendAtWhichFps("30", "AviUtl2", "29.97002997002997")});
  EXPECT_FALSE(std::filesystem::exists("out.object"));
  h.dialogs.calls.clear();
  h.dialogs.answers = {"no"};
  h.Click("SendToEditor");
  EXPECT_EQ(h.Text("fps"), "30");
  EXPECT_EQ(h.dict.fps, "30");
  EXPECT_TRUE(std::filesystem::exists("out.object"));
  EXPECT_EQ(test::ReadRecordedRequests(record.path).size(), 1u);
}

// What the window was like while a send waited: seen by a timer, which runs only while the
// window goes on dispatching messages.
struct SeenWhileWaiting {
  win32::MainWindow* w = nullptr;
  int ticks = 0;
  bool enabled = true;
  bool waiting = false;
  std::string status;
};
SeenWhileWaiting g_whileWaiting;

void CALLBACK LookWhileWaiting(HWND, UINT, UINT_PTR, DWORD) {
  SeenWhileWaiting& seen = g_whileWaiting;
  if (!seen.w || !seen.w->handling)
    return;
  ++seen.ticks;
  seen.enabled = IsWindowEnabled(seen.w->window) != FALSE;
  seen.waiting = seen.w->waiting;
  seen.status = win32::ControlText(win32::ControlByName(*seen.w, kEditorStatusName));
}

// An editor that answers late holds the window no longer than the link's time, and meanwhile
// the window keeps dispatching, its input off, saying what it waits for.
TEST(Win32Window, SendWaitsNoLongerThanItsTime) {
  WorkingDirectory cwd;
  ReplaceFileAtomically("song.rpp", Project());
  auto editor = test::StartStandInEditor({L"--api", L"3", L"--delay", L"4000"});
  Harness h;
  h.w->state.editor = win32::WaitingEditorLink(*h.w, win32::NativeEditorLink(&h.w->window, 800));
  h.Set("RPPPath", "song.rpp");
  h.Set("fps", "30");
  h.Set("EXOPath", PathText(std::filesystem::current_path() / "out.object"));
  g_whileWaiting = SeenWhileWaiting{};
  g_whileWaiting.w = h.w.get();
  const UINT_PTR timer = SetTimer(nullptr, 0, 50, LookWhileWaiting);
  const ULONGLONG start = GetTickCount64();
  h.Click("SendToEditor");
  const ULONGLONG held = GetTickCount64() - start;
  KillTimer(nullptr, timer);
  // A correctness bound, not a speed target: well short of the editor's answer.
  EXPECT_LT(held, 3000u);
  EXPECT_GT(g_whileWaiting.ticks, 0) << "the window stopped dispatching while it waited";
  EXPECT_FALSE(g_whileWaiting.enabled);
  EXPECT_TRUE(g_whileWaiting.waiting);
  EXPECT_EQ(g_whileWaiting.status, texts::kWaitingForEditor);
  g_whileWaiting = SeenWhileWaiting{};
  EXPECT_NE(IsWindowEnabled(h.w->window), FALSE);
  EXPECT_FALSE(h.w->waiting);
  EXPECT_EQ(h.dialogs.Boxes(),
            std::vector<std::string>{"エラー|" + texts::EditorNoAnswer("AviUtl2", "0.8")});
}

}  // namespace
}  // namespace sequora

int main(int argc, char** argv) {
  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES};
  InitCommonControlsEx(&controls);
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
