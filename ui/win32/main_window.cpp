#include "ui/win32/main_window.h"

// windows.h first: the others need its types.
#include <windows.h>
//
#include <commctrl.h>
#include <shellapi.h>
#include <windowsx.h>

#include <algorithm>
#include <cstdio>
#include <exception>
#include <optional>
#include <stdexcept>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

#include "conversion/console.h"
#include "conversion/messages.h"
#include "conversion/paths.h"
#include "service/win32/editor_link.h"
#include "ui/overview_view.h"
#include "ui/win32/native_dialogs.h"
#include "ui/win32/text.h"

namespace sequora::win32 {

namespace {

constexpr wchar_t kWindowClass[] = L"SequoraMainWindow";
constexpr wchar_t kScrollClass[] = L"SequoraEffectScroll";
constexpr wchar_t kRowsClass[] = L"SequoraEffectRows";
constexpr wchar_t kPictureClass[] = L"SequoraTimeline";
// Control IDs stay clear of IDOK and IDCANCEL, which Enter and Escape send.
constexpr int kFirstControlId = 100;
constexpr int kFirstRowControlId = 10000;
// Posted by a button of the effect rows with its control ID: the press runs once the button's
// own click is over, as the press may destroy the button.
constexpr UINT kRowButtonPressed = WM_APP + 1;
// One line of the right column's scroll bar and of the mouse wheel, in pixels at 96 DPI.
constexpr int kScrollLine = 20;
// The chooser lists show this many items before they scroll, as Qt's do.
constexpr int kVisibleChoices = 10;
// Room between an entry's frame and its text, at 96 DPI.
constexpr int kEntryMargin = 2;
// The icon in the program's resources (app/windows/sequora.rc.in).
constexpr int kIconResource = 1;

// Why the last Windows call failed, in the system's words.
std::string LastError() {
  const DWORD code = GetLastError();
  return WindowsReason(code) + " (" + std::to_string(code) + ")";
}

MainWindow* WindowOf(HWND hwnd) {
  return reinterpret_cast<MainWindow*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
}

int Scale(const MainWindow& w, int pixels) {
  return MulDiv(pixels, static_cast<int>(w.dpi), USER_DEFAULT_SCREEN_DPI);
}

// Pixels at 96 DPI that cover the given device pixels.
int Unscale(const MainWindow& w, int pixels) {
  const int dpi = static_cast<int>(w.dpi);
  return (pixels * USER_DEFAULT_SCREEN_DPI + dpi - 1) / dpi;
}

// A rectangle of the layout in device pixels; neighbours stay neighbours.
RECT ToDevice(const MainWindow& w, const Rect& r) {
  return {Scale(w, r.x), Scale(w, r.y), Scale(w, r.x + r.width), Scale(w, r.y + r.height)};
}

std::wstring WindowText(HWND control) {
  std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(control)) + 1, L'\0');
  const int length = GetWindowTextW(control, text.data(), static_cast<int>(text.size()));
  text.resize(static_cast<std::size_t>(std::max(length, 0)));
  return text;
}

bool IsClass(HWND control, const wchar_t* name) {
  wchar_t found[32] = {};
  GetClassNameW(control, found, 32);
  return lstrcmpiW(found, name) == 0;
}

bool IsMultiLineEdit(HWND control) {
  return IsClass(control, WC_EDITW) && (GetWindowLongPtrW(control, GWL_STYLE) & ES_MULTILINE);
}

// The script box holds CR LF; the state, like the Qt box, LF. A lone CR pasted in is a line
// break too.
std::string FromBoxText(std::wstring_view text) {
  std::wstring lines;
  lines.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == L'\r') {
      lines += L'\n';
      if (i + 1 < text.size() && text[i + 1] == L'\n')
        ++i;
    } else {
      lines += text[i];
    }
  }
  return Narrow(lines);
}

std::wstring ToBoxText(std::string_view text) {
  std::wstring lines;
  for (wchar_t c : Widen(text)) {
    if (c == L'\n')
      lines += L'\r';
    lines += c;
  }
  return lines;
}

// The script box: Tab types a tab, as in the Qt window; Shift+Tab and Ctrl+Tab leave the box.
// Escape does nothing: a multi-line edit control would close the window.
LRESULT CALLBACK ScriptBoxProc(HWND box, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR id,
                               DWORD_PTR) {
  const bool modified = (GetKeyState(VK_SHIFT) & 0x8000) || (GetKeyState(VK_CONTROL) & 0x8000);
  switch (message) {
    case WM_GETDLGCODE: {
      LRESULT code = DefSubclassProc(box, message, wParam, lParam);
      const auto* key = reinterpret_cast<const MSG*>(lParam);
      if (key && key->message == WM_KEYDOWN && key->wParam == VK_TAB) {
        if (modified)
          code &= ~static_cast<LRESULT>(DLGC_WANTALLKEYS | DLGC_WANTTAB);
        else
          code |= DLGC_WANTTAB;
      }
      return code;
    }
    case WM_KEYDOWN:
      if (wParam == VK_TAB && !modified) {
        SendMessageW(box, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(L"\t"));
        return 0;
      }
      if (wParam == VK_ESCAPE)
        return 0;
      break;
    case WM_CHAR:
      // The tab was typed on WM_KEYDOWN.
      if (wParam == L'\t' || wParam == VK_ESCAPE)
        return 0;
      break;
    case WM_NCDESTROY:
      RemoveWindowSubclass(box, ScriptBoxProc, id);
      break;
    default:
      break;
  }
  return DefSubclassProc(box, message, wParam, lParam);
}

// The overview's report: Tab, Return and Escape belong to the window, as for a single-line
// entry; a multi-line edit control would keep them (and close the window on Escape).
LRESULT CALLBACK ReportProc(HWND box, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR id,
                            DWORD_PTR) {
  if (message == WM_GETDLGCODE)
    return DefSubclassProc(box, message, wParam, lParam) &
           ~static_cast<LRESULT>(DLGC_WANTALLKEYS | DLGC_WANTTAB);
  if (message == WM_NCDESTROY)
    RemoveWindowSubclass(box, ReportProc, id);
  return DefSubclassProc(box, message, wParam, lParam);
}

void SetEntryMargins(const MainWindow& w, HWND control) {
  const int margin = Scale(w, kEntryMargin);
  SendMessageW(control, EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, MAKELPARAM(margin, margin));
}

int TextWidth(HDC dc, std::string_view text);

// The open list of a chooser is as wide as its longest item, also where the closed box is
// narrower.
void FitChoicesWidth(const MainWindow& w, HWND chooser, const ControlSpec& spec) {
  HDC dc = GetDC(chooser);
  const HGDIOBJ previous = SelectObject(dc, w.font);
  int widest = 0;
  for (std::string_view item : ChoiceItems(spec.choices))
    widest = std::max(widest, TextWidth(dc, item));
  SelectObject(dc, previous);
  ReleaseDC(chooser, dc);
  const int width = widest + GetSystemMetricsForDpi(SM_CXVSCROLL, w.dpi) + Scale(w, 12);
  SendMessageW(chooser, CB_SETDROPPEDWIDTH, static_cast<WPARAM>(width), 0);
}

// A font change makes edit controls take the font's own margins again.
void ApplyFont(const MainWindow& w, HWND control, const ControlSpec& spec) {
  SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(w.font), TRUE);
  if (spec.kind == ControlKind::Entry || spec.kind == ControlKind::TextBox ||
      spec.kind == ControlKind::Report)
    SetEntryMargins(w, control);
  if (spec.kind == ControlKind::Chooser)
    FitChoicesWidth(w, control, spec);
}

HWND CreateControl(MainWindow& w, HWND parent, const ControlSpec& spec, int id) {
  // Every control a group of its own: the arrow keys do not wander from a box to a label.
  DWORD style = WS_CHILD | WS_VISIBLE | WS_GROUP | (spec.tabStop ? WS_TABSTOP : 0);
  DWORD exStyle = 0;
  const wchar_t* className = WC_STATICW;
  std::wstring caption;
  switch (spec.kind) {
    case ControlKind::Label:
      // Never wrapped: the layout gives every label its whole text's width, or a width of its
      // own beyond which the text ends in "...". A label as tall as its row shows its text in
      // the middle, as Qt's do.
      style |= SS_LEFTNOWORDWRAP | SS_NOPREFIX | SS_CENTERIMAGE |
               (spec.widthChars > 0 ? SS_ENDELLIPSIS : 0);
      caption = Widen(spec.text);
      break;
    case ControlKind::Entry:
      className = WC_EDITW;
      style |= ES_AUTOHSCROLL;
      exStyle = WS_EX_CLIENTEDGE;
      break;
    case ControlKind::CheckBox:
      className = WC_BUTTONW;
      // BS_NOTIFY: the right column scrolls to a box that gets the focus.
      style |= BS_AUTOCHECKBOX | BS_NOTIFY;
      caption = Widen(spec.text);
      break;
    case ControlKind::Button:
      className = WC_BUTTONW;
      style |= BS_PUSHBUTTON;
      caption = Widen(spec.text);
      break;
    case ControlKind::Chooser:
      className = WC_COMBOBOXW;
      style |= CBS_DROPDOWN | CBS_AUTOHSCROLL | WS_VSCROLL;
      break;
    case ControlKind::TextBox:
      className = WC_EDITW;
      // Without a horizontal scroll style the text wraps at the box's width.
      style |= ES_MULTILINE | ES_WANTRETURN | ES_AUTOVSCROLL;
      exStyle = WS_EX_CLIENTEDGE;
      break;
    case ControlKind::Report:
      className = WC_EDITW;
      style |= ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL | WS_VSCROLL;
      exStyle = WS_EX_CLIENTEDGE;
      break;
    case ControlKind::Picture:
      className = kPictureClass;
      break;
  }
  HWND control =
      CreateWindowExW(exStyle, className, caption.c_str(), style, 0, 0, 0, 0, parent,
                      reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleW(nullptr),
                      spec.kind == ControlKind::Picture ? &w : nullptr);
  if (!control)
    throw std::runtime_error(texts::CannotCreateControl(spec.objectName, LastError()));
  if (spec.kind == ControlKind::Chooser) {
    for (std::string_view item : ChoiceItems(spec.choices))
      SendMessageW(control, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Widen(item).c_str()));
    SendMessageW(control, CB_SETMINVISIBLE, kVisibleChoices, 0);
  }
  ApplyFont(w, control, spec);
  if (spec.kind == ControlKind::TextBox)
    SetWindowSubclass(control, ScriptBoxProc, 1, 0);
  if (spec.kind == ControlKind::Report)
    SetWindowSubclass(control, ReportProc, 1, 0);
  return control;
}

// What the natural sizes are measured with.
struct Metrics {
  HDC dc = nullptr;
  TEXTMETRICW text{};
  int digit = 0;
  int edgeX = 0;
  int edgeY = 0;
  int checkBox = 0;
  int scrollBar = 0;
  int chooserHeight = 0;
};

int TextWidth(HDC dc, std::string_view text) {
  const std::wstring wide = Widen(text);
  SIZE size{};
  GetTextExtentPoint32W(dc, wide.c_str(), static_cast<int>(wide.size()), &size);
  return size.cx;
}

// A control's natural size in device pixels, in the manner of the Windows controls.
Size NaturalSize(const MainWindow& w, const Metrics& m, const ControlSpec& spec) {
  const int lineHeight = m.text.tmHeight;
  switch (spec.kind) {
    case ControlKind::Label:
      if (spec.widthChars > 0)
        return {spec.widthChars * m.digit, lineHeight};
      // One pixel more: scaled layouts round, and a cut last pixel would clip a glyph.
      return {TextWidth(m.dc, spec.text) + 1, lineHeight};
    case ControlKind::Entry:
      return {spec.widthChars * m.digit + 2 * Scale(w, kEntryMargin) + 2 * m.edgeX + 1,
              lineHeight + 2 * m.edgeY + Scale(w, 4)};
    case ControlKind::CheckBox: {
      const int padding = 2 * Scale(w, spec.padding);
      return {m.checkBox + Scale(w, 6) + TextWidth(m.dc, spec.text) + Scale(w, 2) + padding,
              std::max(m.checkBox, lineHeight) + Scale(w, 2) + padding};
    }
    case ControlKind::Button:
      if (spec.compact)
        return {TextWidth(m.dc, spec.text) + Scale(w, 12), lineHeight + Scale(w, 6)};
      return {std::max(Scale(w, 75), TextWidth(m.dc, spec.text) + Scale(w, 20)),
              std::max(Scale(w, 23), lineHeight + Scale(w, 8))};
    case ControlKind::Chooser: {
      // Like Qt's: the digits asked for, or as wide as its longest item.
      int widest = spec.widthChars * m.digit;
      if (spec.widthChars == 0) {
        widest = TextWidth(m.dc, spec.text);
        for (std::string_view item : ChoiceItems(spec.choices))
          widest = std::max(widest, TextWidth(m.dc, item));
      }
      return {widest + m.scrollBar + 2 * m.edgeX + Scale(w, 8), m.chooserHeight};
    }
    case ControlKind::TextBox:
    case ControlKind::Report: {
      // A multi-line edit keeps a pixel beside its margins and above its text; two are given
      // at each side so that a line of widthChars digits never wraps. The report's scroll bar
      // takes its room from the text.
      const int bar = spec.kind == ControlKind::Report ? m.scrollBar : 0;
      return {spec.widthChars * m.digit + 2 * Scale(w, kEntryMargin + 2) + 2 * m.edgeX + 1 + bar,
              spec.heightLines * lineHeight + 2 * m.edgeY + Scale(w, 2)};
    }
    case ControlKind::Picture:
      return {spec.widthChars * m.digit, spec.heightLines * lineHeight};
  }
  return {};
}

// The bars as the layout has them: each takes room from the other direction, which the
// window's own state would settle only after the other bar had come or gone.
void UpdateScrollBars(MainWindow& w) {
  const RECT content =
      ToDevice(w, {0, 0, w.geometry.effectContent.width, w.geometry.effectContent.height});
  const RECT column = ToDevice(w, w.geometry.effectColumn);
  const int across =
      w.geometry.effectColumnScrollsX ? GetSystemMetricsForDpi(SM_CYHSCROLL, w.dpi) : 0;
  const int down = w.geometry.effectColumnScrolls ? GetSystemMetricsForDpi(SM_CXVSCROLL, w.dpi) : 0;
  const int pageHeight = std::max<int>(column.bottom - column.top - across, 0);
  const int pageWidth = std::max<int>(column.right - column.left - down, 0);
  w.scrollPosition = std::clamp(w.scrollPosition, 0, std::max<int>(content.bottom - pageHeight, 0));
  w.scrollPositionX = std::clamp(w.scrollPositionX, 0, std::max<int>(content.right - pageWidth, 0));
  for (const auto& [bar, size, page, position] :
       {std::tuple{SB_VERT, content.bottom, pageHeight, w.scrollPosition},
        std::tuple{SB_HORZ, content.right, pageWidth, w.scrollPositionX}}) {
    SCROLLINFO info{};
    info.cbSize = sizeof info;
    info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    info.nMin = 0;
    info.nMax = size - 1;
    info.nPage = static_cast<UINT>(page);
    info.nPos = position;
    SetScrollInfo(w.rowsScroll, bar, &info, TRUE);
  }
  SetWindowPos(w.rowsFrame, nullptr, -w.scrollPositionX, -w.scrollPosition, content.right,
               content.bottom, SWP_NOZORDER | SWP_NOACTIVATE);
}

void ScrollRowsTo(MainWindow& w, int position) {
  w.scrollPosition = position;
  UpdateScrollBars(w);
}

void ScrollRowsToX(MainWindow& w, int position) {
  w.scrollPositionX = position;
  UpdateScrollBars(w);
}

// Keyboard focus on a row that is scrolled away brings it into view.
void EnsureVisible(MainWindow& w, HWND control) {
  RECT r{};
  GetWindowRect(control, &r);
  MapWindowPoints(nullptr, w.rowsFrame, reinterpret_cast<POINT*>(&r), 2);
  RECT view{};
  GetClientRect(w.rowsScroll, &view);
  if (r.top < w.scrollPosition)
    ScrollRowsTo(w, r.top);
  else if (r.bottom > w.scrollPosition + view.bottom)
    ScrollRowsTo(w, r.bottom - view.bottom);
  if (r.left < w.scrollPositionX)
    ScrollRowsToX(w, r.left);
  else if (r.right > w.scrollPositionX + view.right)
    ScrollRowsToX(w, r.right - view.right);
}

void ScrollByWheel(MainWindow& w, int delta) {
  UINT lines = 3;
  SystemParametersInfoW(SPI_GETWHEELSCROLLLINES, 0, &lines, 0);
  RECT view{};
  GetClientRect(w.rowsScroll, &view);
  const int perNotch = lines == WHEEL_PAGESCROLL
                           ? std::max<int>(view.bottom, 1)
                           : std::max(static_cast<int>(lines) * Scale(w, kScrollLine), 1);
  // High-resolution wheels send parts of a notch; the rest is kept for the next message.
  const long long total = static_cast<long long>(w.wheelRemainder) + delta;
  const auto pixels = static_cast<int>(total * perNotch / WHEEL_DELTA);
  w.wheelRemainder =
      static_cast<int>(total - static_cast<long long>(pixels) * WHEEL_DELTA / perNotch);
  if (pixels != 0)
    ScrollRowsTo(w, w.scrollPosition - pixels);
}

void UpdateFont(MainWindow& w) {
  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = sizeof metrics;
  if (!SystemParametersInfoForDpi(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0, w.dpi)) {
    SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
    metrics.lfMessageFont.lfHeight = MulDiv(metrics.lfMessageFont.lfHeight, static_cast<int>(w.dpi),
                                            static_cast<int>(GetDpiForSystem()));
  }
  HFONT font = CreateFontIndirectW(&metrics.lfMessageFont);
  if (!font)
    return;
  HFONT old = w.font;
  w.font = font;
  ForEachControl(w.shown,
                 [&](const ControlSpec& spec, HWND control, bool) { ApplyFont(w, control, spec); });
  if (old)
    DeleteObject(old);
}

void Place(HDWP& batch, const MainWindow& w, HWND control, const ControlSpec& spec, RECT r) {
  if (spec.padding > 0) {
    // The padding belongs to the control's room; the native box is drawn inside it.
    InflateRect(&r, -Scale(w, spec.padding), -Scale(w, spec.padding));
  }
  int height = r.bottom - r.top;
  if (spec.kind == ControlKind::Chooser) {
    // A drop-down's height includes its open list; the closed box keeps its own height.
    const auto item = static_cast<int>(SendMessageW(control, CB_GETITEMHEIGHT, 0, 0));
    height += kVisibleChoices * std::max(item, 1) + 2;
  }
  constexpr UINT flags = SWP_NOZORDER | SWP_NOACTIVATE;
  if (batch)
    batch = DeferWindowPos(batch, control, nullptr, r.left, r.top, r.right - r.left, height, flags);
  if (!batch)
    SetWindowPos(control, nullptr, r.left, r.top, r.right - r.left, height, flags);
}

// The client size that the window needs, in device pixels.
SIZE MinimumClient(const MainWindow& w) {
  const RECT r = ToDevice(w, {0, 0, w.geometry.minimum.width, w.geometry.minimum.height});
  return {r.right, r.bottom};
}

SIZE FrameFor(const MainWindow& w, SIZE client) {
  RECT r{0, 0, client.cx, client.cy};
  AdjustWindowRectExForDpi(&r, static_cast<DWORD>(GetWindowLongPtrW(w.window, GWL_STYLE)), FALSE,
                           static_cast<DWORD>(GetWindowLongPtrW(w.window, GWL_EXSTYLE)), w.dpi);
  return {r.right - r.left, r.bottom - r.top};
}

// Lays the controls out for the client area and grows the window when its contents need
// more room, as a Qt window does when its layout's minimum grows.
void LayOut(MainWindow& w) {
  if (!w.window || w.shown.controls.empty())
    return;
  Metrics m;
  m.dc = GetDC(w.window);
  const HGDIOBJ previous = SelectObject(m.dc, w.font);
  GetTextMetricsW(m.dc, &m.text);
  m.digit = TextWidth(m.dc, "0");
  m.edgeX = GetSystemMetricsForDpi(SM_CXEDGE, w.dpi);
  m.edgeY = GetSystemMetricsForDpi(SM_CYEDGE, w.dpi);
  m.checkBox = GetSystemMetricsForDpi(SM_CXMENUCHECK, w.dpi);
  m.scrollBar = GetSystemMetricsForDpi(SM_CXVSCROLL, w.dpi);
  // A closed drop-down is as tall as the system makes it for the font; every one is the same.
  m.chooserHeight = m.text.tmHeight + Scale(w, 8);
  const auto& controls = Controls();
  for (std::size_t i = 0; i < controls.size(); ++i) {
    if (controls[i].kind == ControlKind::Chooser) {
      RECT chooser{};
      GetWindowRect(w.shown.controls[i], &chooser);
      m.chooserHeight = chooser.bottom - chooser.top;
      break;
    }
  }

  const MeasureControl measure = [&](const ControlSpec& spec) {
    const Size natural = NaturalSize(w, m, spec);
    return Size{Unscale(w, natural.width), Unscale(w, natural.height)};
  };
  std::optional<Size> screen;
  MONITORINFO monitor{};
  monitor.cbSize = sizeof monitor;
  if (GetMonitorInfoW(MonitorFromWindow(w.window, MONITOR_DEFAULTTONEAREST), &monitor))
    screen = Size{Unscale(w, monitor.rcWork.right - monitor.rcWork.left),
                  Unscale(w, monitor.rcWork.bottom - monitor.rcWork.top)};
  RECT client{};
  GetClientRect(w.window, &client);
  std::vector<EffectGroupLayout> groups;
  for (const RowGroup<HWND>& group : w.shown.rowGroups)
    groups.push_back({{}, group.specs});
  w.geometry = LayOutWindow(groups, measure, screen, Unscale(w, m.scrollBar),
                            {client.right * USER_DEFAULT_SCREEN_DPI / static_cast<int>(w.dpi),
                             client.bottom * USER_DEFAULT_SCREEN_DPI / static_cast<int>(w.dpi)});
  SelectObject(m.dc, previous);
  ReleaseDC(w.window, m.dc);

  HDWP batch = BeginDeferWindowPos(static_cast<int>(w.shown.controls.size()) + 1);
  for (std::size_t i = 0; i < w.shown.controls.size(); ++i)
    Place(batch, w, w.shown.controls[i], controls[i], ToDevice(w, w.geometry.controls[i]));
  const RECT column = ToDevice(w, w.geometry.effectColumn);
  if (batch)
    batch = DeferWindowPos(batch, w.rowsScroll, nullptr, column.left, column.top,
                           column.right - column.left, column.bottom - column.top,
                           SWP_NOZORDER | SWP_NOACTIVATE);
  if (batch)
    EndDeferWindowPos(batch);
  else
    SetWindowPos(w.rowsScroll, nullptr, column.left, column.top, column.right - column.left,
                 column.bottom - column.top, SWP_NOZORDER | SWP_NOACTIVATE);

  // A batch holds siblings only: the rows, children of their frame, have one of their own.
  int rowCount = 0;
  for (const auto& group : w.shown.rowGroups)
    rowCount += static_cast<int>(group.controls.size());
  HDWP rows = rowCount > 0 ? BeginDeferWindowPos(rowCount) : nullptr;
  for (std::size_t g = 0; g < w.shown.rowGroups.size(); ++g)
    for (std::size_t i = 0; i < w.shown.rowGroups[g].controls.size(); ++i)
      Place(rows, w, w.shown.rowGroups[g].controls[i], w.shown.rowGroups[g].specs[i],
            ToDevice(w, w.geometry.effectRows[g][i]));
  if (rows)
    EndDeferWindowPos(rows);
  UpdateScrollBars(w);

  const SIZE need = MinimumClient(w);
  if (client.right < need.cx || client.bottom < need.cy) {
    const SIZE frame =
        FrameFor(w, {std::max(client.right, need.cx), std::max(client.bottom, need.cy)});
    SetWindowPos(w.window, nullptr, 0, 0, frame.cx, frame.cy,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
}

// A text the window puts in is read from its start, whatever the control's width.
void SetControlText(HWND control, const ControlSpec& spec, const std::string& text) {
  switch (spec.kind) {
    case ControlKind::Report:
      SetWindowTextW(control, ToBoxText(text).c_str());
      return;
    case ControlKind::Chooser: {
      // A listed text also selects its item, as Qt's setCurrentText does.
      const std::wstring wanted = Widen(text);
      const LRESULT item = SendMessageW(control, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                        reinterpret_cast<LPARAM>(wanted.c_str()));
      SendMessageW(control, CB_SETCURSEL, static_cast<WPARAM>(item), 0);
      if (item == CB_ERR)
        SetWindowTextW(control, wanted.c_str());
      SendMessageW(control, CB_SETEDITSEL, 0, MAKELPARAM(0, 0));
      return;
    }
    default: {
      const std::wstring wanted = spec.kind == ControlKind::TextBox ? ToBoxText(text) : Widen(text);
      SetWindowTextW(control, wanted.c_str());
      SendMessageW(control, EM_SETSEL, 0, 0);
      SendMessageW(control, EM_SCROLLCARET, 0, 0);
    }
  }
}

// What the window loop asks of Windows.
Renderer<HWND> Win32Renderer(MainWindow& w) {
  Renderer<HWND> r;
  r.text = [](HWND control) { return ControlText(control); };
  r.ticked = [](HWND control) { return SendMessageW(control, BM_GETCHECK, 0, 0) == BST_CHECKED; };
  r.setText = SetControlText;
  r.setTicked = [](HWND control, bool ticked) {
    SendMessageW(control, BM_SETCHECK, ticked ? BST_CHECKED : BST_UNCHECKED, 0);
  };
  r.enable = [](HWND control, bool enabled) {
    if ((IsWindowEnabled(control) != FALSE) != enabled)
      EnableWindow(control, enabled ? TRUE : FALSE);
  };
  r.repaint = [](HWND control) { InvalidateRect(control, nullptr, TRUE); };
  r.createRowControl = [&w](const ControlSpec& spec) {
    int id = kFirstRowControlId;
    for (const auto& group : w.shown.rowGroups)
      id += static_cast<int>(group.controls.size());
    return CreateControl(w, w.rowsFrame, spec, id);
  };
  // A button's press runs once its own click is over (kRowButtonPressed), so no row control is
  // destroyed while it handles a message.
  r.destroyRowControl = [](HWND control) { DestroyWindow(control); };
  r.rowsChanged = [&w] {
    LayOut(w);
    // The size the contents need, smaller as well as larger, unless the user maximised it.
    if (!IsZoomed(w.window)) {
      const SIZE frame = FrameFor(w, MinimumClient(w));
      SetWindowPos(w.window, nullptr, 0, 0, frame.cx, frame.cy,
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    // Controls moved aside by wider labels leave their old picture behind where no window
    // repaints it (a drop-down's arrow over the next column's caption): Windows repaints only
    // what a move uncovers in the parent, not the copied bits of siblings and their frames.
    RedrawWindow(w.window, nullptr, nullptr,
                 RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
  };
  r.focus = [&w](HWND control, bool inRows) {
    if (inRows)
      EnsureVisible(w, control);
    SetFocus(control);
    w.lastFocus = control;
  };
  return r;
}

std::vector<std::string> DroppedFiles(HDROP drop) {
  std::vector<std::string> paths;
  const UINT count = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
  for (UINT i = 0; i < count; ++i) {
    std::wstring path(DragQueryFileW(drop, i, nullptr, 0) + 1, L'\0');
    const UINT length = DragQueryFileW(drop, i, path.data(), static_cast<UINT>(path.size()));
    path.resize(length);
    paths.push_back(Narrow(path));
  }
  return paths;
}

HWND FirstTabStop(const MainWindow& w) {
  const auto& controls = Controls();
  for (std::size_t i = 0; i < controls.size(); ++i)
    if (controls[i].tabStop)
      return w.shown.controls[i];
  return nullptr;
}

LRESULT CALLBACK MainWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    return DefWindowProcW(hwnd, message, wParam, lParam);
  }
  MainWindow* w = WindowOf(hwnd);
  if (!w)
    return DefWindowProcW(hwnd, message, wParam, lParam);
  switch (message) {
    case WM_COMMAND: {
      const int id = LOWORD(wParam);
      const auto& controls = Controls();
      if (HIWORD(wParam) == BN_CLICKED && id >= kFirstControlId &&
          id < kFirstControlId + static_cast<int>(controls.size())) {
        const Handler handler = controls[static_cast<std::size_t>(id - kFirstControlId)].handler;
        if (handler != Handler::None)
          Press(*w, handler);
      }
      // Enter and Escape (IDOK, IDCANCEL) do nothing, as in the Qt window.
      return 0;
    }
    case kRowButtonPressed:
      for (std::size_t g = 0; g < w->shown.rowGroups.size(); ++g) {
        for (std::size_t i = 0; i < w->shown.rowGroups[g].controls.size(); ++i) {
          const ControlSpec& spec = w->shown.rowGroups[g].specs[i];
          if (GetDlgCtrlID(w->shown.rowGroups[g].controls[i]) == static_cast<int>(wParam) &&
              spec.handler != Handler::None) {
            const ControlSpec button = spec;
            Press(*w, button);
            return 0;
          }
        }
      }
      return 0;
    case WM_DROPFILES: {
      const auto drop = reinterpret_cast<HDROP>(wParam);
      POINT at{};
      DragQueryPoint(drop, &at);
      Drop(*w, DroppedFiles(drop), at);
      DragFinish(drop);
      return 0;
    }
    case WM_SIZE:
      WindowStep(w->dialogs, [&] { LayOut(*w); });
      return 0;
    case WM_GETMINMAXINFO: {
      if (w->shown.controls.empty())
        break;
      const SIZE frame = FrameFor(*w, MinimumClient(*w));
      auto* info = reinterpret_cast<MINMAXINFO*>(lParam);
      info->ptMinTrackSize = {frame.cx, frame.cy};
      return 0;
    }
    case WM_DPICHANGED: {
      w->dpi = HIWORD(wParam);
      UpdateFont(*w);
      const auto* suggested = reinterpret_cast<const RECT*>(lParam);
      SetWindowPos(hwnd, nullptr, suggested->left, suggested->top,
                   suggested->right - suggested->left, suggested->bottom - suggested->top,
                   SWP_NOZORDER | SWP_NOACTIVATE);
      WindowStep(w->dialogs, [&] { LayOut(*w); });
      return 0;
    }
    case WM_SETTINGCHANGE:
      if (wParam == SPI_SETNONCLIENTMETRICS) {
        UpdateFont(*w);
        WindowStep(w->dialogs, [&] { LayOut(*w); });
      }
      break;
    case WM_ACTIVATE:
      // Like a dialog, the window gives the focus back to the control that had it.
      if (LOWORD(wParam) == WA_INACTIVE) {
        HWND focus = GetFocus();
        if (focus && IsChild(hwnd, focus))
          w->lastFocus = focus;
      } else if (!HIWORD(wParam)) {
        SetFocus(w->lastFocus && IsWindow(w->lastFocus) ? w->lastFocus : FirstTabStop(*w));
        // The user may have opened, saved or closed a project in the editor meanwhile.
        LookAgain(*w);
      }
      return 0;
    case WM_SETFOCUS:
      SetFocus(w->lastFocus && IsWindow(w->lastFocus) ? w->lastFocus : FirstTabStop(*w));
      return 0;
    case WM_SETCURSOR:
      if (w->waiting) {
        SetCursor(LoadCursorW(nullptr, IDC_WAIT));
        return TRUE;
      }
      break;
    case WM_CLOSE:
      DestroyWindow(hwnd);
      return 0;
    case WM_NCDESTROY:
      SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
      w->window = nullptr;
      break;
    default:
      break;
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

// "effectScroll": the scroll bar and the wheel move "effectRows" inside it.
LRESULT CALLBACK ScrollProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  MainWindow* w = WindowOf(hwnd);
  if (w && (message == WM_VSCROLL || message == WM_HSCROLL)) {
    const bool vertical = message == WM_VSCROLL;
    SCROLLINFO info{};
    info.cbSize = sizeof info;
    info.fMask = SIF_ALL;
    GetScrollInfo(hwnd, vertical ? SB_VERT : SB_HORZ, &info);
    const int line = Scale(*w, kScrollLine);
    const int page = static_cast<int>(info.nPage);
    int position = vertical ? w->scrollPosition : w->scrollPositionX;
    switch (LOWORD(wParam)) {
      case SB_LINEUP:
        position -= line;
        break;
      case SB_LINEDOWN:
        position += line;
        break;
      case SB_PAGEUP:
        position -= page;
        break;
      case SB_PAGEDOWN:
        position += page;
        break;
      case SB_THUMBTRACK:
      case SB_THUMBPOSITION:
        position = info.nTrackPos;
        break;
      case SB_TOP:
        position = 0;
        break;
      case SB_BOTTOM:
        position = info.nMax;
        break;
      default:
        break;
    }
    if (vertical)
      ScrollRowsTo(*w, position);
    else
      ScrollRowsToX(*w, position);
    return 0;
  }
  if (w && message == WM_MOUSEWHEEL) {
    ScrollByWheel(*w, GET_WHEEL_DELTA_WPARAM(wParam));
    return 0;
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

// "effectRows": a control that gets the keyboard focus is scrolled into view.
LRESULT CALLBACK RowsProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  MainWindow* w = WindowOf(hwnd);
  if (w && message == WM_COMMAND) {
    const UINT code = HIWORD(wParam);
    if (code == EN_SETFOCUS || code == CBN_SETFOCUS || code == BN_SETFOCUS)
      EnsureVisible(*w, reinterpret_cast<HWND>(lParam));
    if (code == BN_CLICKED)
      PostMessageW(w->window, kRowButtonPressed, LOWORD(wParam), 0);
    return 0;
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

// The timeline picture: the rectangles of the window layer, for its size in device pixels.
void PaintPicture(const MainWindow& w, HWND picture, HDC dc) {
  RECT client{};
  GetClientRect(picture, &client);
  const Overview* overview = w.state.overview ? &*w.state.overview : nullptr;
  const HGDIOBJ previous = SelectObject(dc, GetStockObject(DC_BRUSH));
  for (const PaintRect& r : TimelinePicture(overview, {client.right, client.bottom})) {
    SetDCBrushColor(dc, RGB(r.colour.red, r.colour.green, r.colour.blue));
    const RECT area{r.rect.x, r.rect.y, r.rect.x + r.rect.width, r.rect.y + r.rect.height};
    FillRect(dc, &area, static_cast<HBRUSH>(GetStockObject(DC_BRUSH)));
  }
  SelectObject(dc, previous);
}

// Painted on the screen, and into a given device context for WM_PRINTCLIENT (PrintWindow).
LRESULT CALLBACK PictureProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  const MainWindow* w = WindowOf(hwnd);
  if (w && message == WM_PAINT) {
    PAINTSTRUCT paint{};
    HDC dc = BeginPaint(hwnd, &paint);
    PaintPicture(*w, hwnd, dc);
    EndPaint(hwnd, &paint);
    return 0;
  }
  if (w && message == WM_PRINTCLIENT) {
    PaintPicture(*w, hwnd, reinterpret_cast<HDC>(wParam));
    return 0;
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

void RegisterClasses() {
  static const bool registered = [] {
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSEXW main{};
    main.cbSize = sizeof main;
    main.lpfnWndProc = MainWindowProc;
    main.hInstance = instance;
    main.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    main.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
    main.lpszClassName = kWindowClass;
    main.hIcon = static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(kIconResource),
                                               IMAGE_ICON, 0, 0, LR_DEFAULTSIZE | LR_SHARED));
    main.hIconSm = static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(kIconResource),
                                                 IMAGE_ICON, GetSystemMetrics(SM_CXSMICON),
                                                 GetSystemMetrics(SM_CYSMICON), LR_SHARED));
    WNDCLASSEXW scroll = main;
    scroll.lpfnWndProc = ScrollProc;
    scroll.lpszClassName = kScrollClass;
    scroll.hIcon = nullptr;
    scroll.hIconSm = nullptr;
    WNDCLASSEXW rows = scroll;
    rows.lpfnWndProc = RowsProc;
    rows.lpszClassName = kRowsClass;
    WNDCLASSEXW picture = scroll;
    picture.lpfnWndProc = PictureProc;
    picture.lpszClassName = kPictureClass;
    return RegisterClassExW(&main) && RegisterClassExW(&scroll) && RegisterClassExW(&rows) &&
           RegisterClassExW(&picture);
  }();
  if (!registered)
    throw std::runtime_error(texts::CannotRegisterWindowClass(LastError()));
}

}  // namespace

Dialogs NativeDialogs(const HWND* owner) {
  Dialogs dialogs;
  dialogs.showInfo = [owner](const std::string& title, const std::string& text) {
    ShowMessageBox(*owner, title, text);
  };
  dialogs.openFile = [owner](const std::string& title, const FileFilter& filter,
                             const std::string& dir) {
    return OpenFileDialog(*owner, title, filter.name, filter.pattern, dir);
  };
  dialogs.saveFile = [owner](const std::string& title, std::span<const FileFilter> types,
                             const std::string& dir, const std::string& name, std::size_t type) {
    return SaveFileDialog(*owner, title, types, dir, name, type);
  };
  dialogs.ask = [owner](const std::string& title, const std::string& text) {
    return AskYesNo(*owner, title, text);
  };
  dialogs.askOrCancel = [owner](const std::string& title, const std::string& text) {
    return AskYesNoCancel(*owner, title, text);
  };
  dialogs.out = [](const std::string& text) { WriteConsoleLine(stdout, text); };
  dialogs.err = [](const std::string& text) { WriteConsoleLine(stderr, text); };
  return dialogs;
}

MainWindow::~MainWindow() {
  if (window)
    DestroyWindow(window);
  if (font)
    DeleteObject(font);
}

std::unique_ptr<MainWindow> CreateMainWindow(MyDict& dict) {
  RegisterClasses();
  auto w = std::make_unique<MainWindow>(dict);
  w->dialogs = NativeDialogs(&w->window);
  w->state.editor = WaitingEditorLink(*w, NativeEditorLink(&w->window));
  w->renderer = Win32Renderer(*w);
  const HINSTANCE instance = GetModuleHandleW(nullptr);
  // WS_CLIPCHILDREN: resizing repaints the background around the controls, not over them.
  w->window = CreateWindowExW(0, kWindowClass, Widen(kWindowTitle).c_str(),
                              WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, CW_USEDEFAULT, CW_USEDEFAULT,
                              CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, instance, w.get());
  if (!w->window)
    throw std::runtime_error(texts::CannotCreateWindow(LastError()));
  w->dpi = GetDpiForWindow(w->window);
  UpdateFont(*w);

  const auto& controls = Controls();
  for (std::size_t i = 0; i < controls.size(); ++i)
    w->shown.controls.push_back(
        CreateControl(*w, w->window, controls[i], kFirstControlId + static_cast<int>(i)));
  // After every other control, so that Tab reaches the effect rows last.
  w->rowsScroll = CreateWindowExW(WS_EX_CONTROLPARENT, kScrollClass, L"",
                                  WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_HSCROLL | WS_CLIPCHILDREN,
                                  0, 0, 0, 0, w->window, nullptr, instance, w.get());
  w->rowsFrame =
      CreateWindowExW(WS_EX_CONTROLPARENT, kRowsClass, L"", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN,
                      0, 0, 0, 0, w->rowsScroll, nullptr, instance, w.get());
  if (!w->rowsScroll || !w->rowsFrame)
    throw std::runtime_error(texts::CannotCreateEffectColumn(LastError()));

  LookAtEditor(w->state, w->dialogs);
  ShowState(*w);
  LayOut(*w);
  // Opens at the size its contents need.
  const SIZE frame = FrameFor(*w, MinimumClient(*w));
  SetWindowPos(w->window, nullptr, 0, 0, frame.cx, frame.cy,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  DragAcceptFiles(w->window, TRUE);
  w->lastFocus = FirstTabStop(*w);
  return w;
}

bool PreTranslate(MainWindow& w, MSG& msg) {
  if (!w.window)
    return false;
  if (msg.message == WM_MOUSEWHEEL) {
    // The wheel scrolls the right column wherever the pointer is over it, as in Qt; only a
    // chooser that has the focus keeps the wheel for its list, as everywhere in Windows.
    const POINT at{GET_X_LPARAM(msg.lParam), GET_Y_LPARAM(msg.lParam)};
    HWND under = WindowFromPoint(at);
    if (under && (under == w.rowsScroll || IsChild(w.rowsScroll, under))) {
      HWND focus = GetFocus();
      HWND chooser = focus && IsClass(GetParent(focus), WC_COMBOBOXW) ? GetParent(focus) : focus;
      const bool chooserKeepsWheel = chooser && IsClass(chooser, WC_COMBOBOXW) &&
                                     (under == chooser || IsChild(chooser, under));
      if (!chooserKeepsWheel) {
        ScrollByWheel(w, GET_WHEEL_DELTA_WPARAM(msg.wParam));
        return true;
      }
    }
  }
  return IsDialogMessageW(w.window, &msg) != FALSE;
}

int RunMessageLoop(MainWindow& w) {
  MSG msg{};
  while (w.window) {
    const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
    if (got == 0)
      return static_cast<int>(msg.wParam);
    if (got == -1)
      return 1;
    if (!PreTranslate(w, msg)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
  }
  return 0;
}

void ShowState(MainWindow& w) {
  sequora::ShowState(w.renderer, w.shown, w.state);
}

namespace {

// One event's step. A modal box or dialog of a handler lets other messages in, among them the
// activation that looks at the editor again: the step in progress owns the state till it ends.
template <typename Work>
void Step(MainWindow& w, Work&& work) {
  const bool outer = !std::exchange(w.handling, true);
  Handle(w.renderer, w.shown, w.state, w.dialogs, std::forward<Work>(work));
  if (outer)
    w.handling = false;
}

}  // namespace

void Press(MainWindow& w, Handler handler) {
  Step(w, [&] { Press(handler, w.state, w.dialogs); });
}

void Press(MainWindow& w, const ControlSpec& button) {
  Step(w, [&] { Press(button, w.state, w.dialogs); });
}

EditorLink WaitingEditorLink(MainWindow& w, EditorLink link) {
  if (!link.send)
    return link;
  link.send = [&w, send = std::move(link.send)](const EditorBlock& block,
                                                const EditorRequest& request) {
    // The answer may take the link's whole time; a window that stops painting for seconds
    // looks hung. A thread waits for it while this one goes on dispatching, the window's input
    // off, so that no other step starts in the middle of this one.
    HANDLE done = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (!done)
      return send(block, request);
    HWND status = ControlByName(w, kEditorStatusName);
    const std::wstring before = status ? WindowText(status) : std::wstring();
    if (status)
      SetWindowTextW(status, Widen(texts::kWaitingForEditor).c_str());
    const HWND focus = GetFocus();
    EnableWindow(w.window, FALSE);
    w.waiting = true;
    SetCursor(LoadCursorW(nullptr, IDC_WAIT));
    EditorAnswer answer = EditorAnswer::NoAnswer;
    std::exception_ptr failure;
    std::thread waiter([&] {
      try {
        answer = send(block, request);
      } catch (...) {
        failure = std::current_exception();
      }
      SetEvent(done);
    });
    std::optional<int> quit;
    while (MsgWaitForMultipleObjects(1, &done, FALSE, INFINITE, QS_ALLINPUT) == WAIT_OBJECT_0 + 1) {
      MSG msg{};
      while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
          quit = static_cast<int>(msg.wParam);
          continue;
        }
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
      }
    }
    waiter.join();
    CloseHandle(done);
    w.waiting = false;
    // The box that tells the answer comes next: the line says again what the editor has open.
    if (status)
      SetWindowTextW(status, before.c_str());
    EnableWindow(w.window, TRUE);
    if (focus && IsWindow(focus))
      SetFocus(focus);
    // Until the pointer next moves and the control under it sets its own.
    SetCursor(LoadCursorW(nullptr, IDC_ARROW));
    if (quit)
      PostQuitMessage(*quit);
    if (failure)
      std::rethrow_exception(failure);
    return answer;
  };
  return link;
}

void LookAgain(MainWindow& w) {
  if (!w.handling)
    Press(w, Handler::LookAtEditor);
}

void Drop(MainWindow& w, const std::vector<std::string>& paths, POINT at) {
  // The entry under the drop, if it is one: a direct child of the window.
  std::optional<Field> over;
  HWND under = ChildWindowFromPointEx(w.window, at, CWP_SKIPINVISIBLE | CWP_SKIPTRANSPARENT);
  const auto& controls = Controls();
  for (std::size_t i = 0; i < w.shown.controls.size(); ++i)
    if (w.shown.controls[i] == under && controls[i].kind == ControlKind::Entry)
      over = controls[i].field;
  Step(w, [&] { DropFiles(w.state, w.dialogs, paths, over); });
}

HWND ControlByName(const MainWindow& w, std::string_view objectName) {
  if (objectName == kEffectColumn.scrollName)
    return w.rowsScroll;
  if (objectName == kEffectColumn.frameName)
    return w.rowsFrame;
  HWND found = nullptr;
  ForEachControl(w.shown, [&](const ControlSpec& spec, HWND control, bool) {
    if (!found && spec.objectName == objectName)
      found = control;
  });
  return found;
}

std::string ObjectNameOf(const MainWindow& w, HWND control) {
  std::string name;
  ForEachControl(w.shown, [&](const ControlSpec& spec, HWND shown, bool) {
    if (name.empty() && shown == control)
      name = spec.objectName;
  });
  return name;
}

std::string ControlText(HWND control) {
  const std::wstring text = WindowText(control);
  return IsMultiLineEdit(control) ? FromBoxText(text) : Narrow(text);
}

}  // namespace sequora::win32
