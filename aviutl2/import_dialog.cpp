/*
 * Builds a modal options dialog from the shared field table and runs its own message loop until a
 * button, the close box or a quit message ends it. Control ids computed from the fields link the
 * steps that create the controls, type a script's answers in and read the values back. The window
 * procedure reaches the caller's settings through a Dialog on the stack of AskImportSettings, so
 * that object has to outlive the window. The settings are written only on IDOK, while the controls
 * still exist.
 */
#include "aviutl2/import_dialog.h"

#include <algorithm>
#include <stdexcept>
#include <string_view>
#include <tuple>

#include "conversion/messages.h"
#include "service/fields.h"
#include "ui/win32/text.h"

namespace sequora::aviutl2 {

namespace {

using win32::Narrow;
using win32::Widen;

constexpr wchar_t kClassName[] = L"SequoraImportDialog";
// Both ids lie below kFieldIdBase and above IDOK and IDCANCEL (1 and 2), so they meet neither a
// field's id nor a button's.
constexpr int kTempoId = 90;
constexpr int kMarkersId = 91;
constexpr int kFieldIdBase = 100;
constexpr UINT_PTR kHoldTimer = 1;

// This module's own instance: the plug-in's, not the host's program.
HINSTANCE ThisModule() {
  HMODULE module = nullptr;
  // The lookup goes by an address inside this module. The reference count is left alone, so no
  // FreeLibrary is owed.
  GetModuleHandleExW(
      GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
      reinterpret_cast<LPCWSTR>(&ThisModule), &module);
  return module;
}

// The fields the dialog asks: everything of the window but what AviUtl2 answers itself.
bool Asked(const SettingField& field) {
  // Build, ReadBack and TypeIn share this test. If ReadBack accepted a field that Build had
  // skipped, it would store the empty text of a control that does not exist.
  return field.inWindow && field.field != Field::RPPPath && field.field != Field::EXOPath &&
         field.field != Field::fps;
}

// A field whose enum value is 3 gets id 103. The id depends on the enum and not on the table's
// order.
int FieldId(const SettingField& field) {
  return kFieldIdBase + static_cast<int>(field.field);
}

// The field's kind decides which member pointer is valid to follow. Flags are kept as text in
// dict, where only "1" counts as ticked; options are real booleans in inputs.
FieldValue ValueOf(const SettingField& field, const ImportSettings& settings) {
  FieldValue value;
  switch (field.kind) {
    case FieldKind::Text:
      value.text = settings.dict.*field.setting;
      break;
    case FieldKind::Flag:
      value.checked = settings.dict.*field.setting == "1";
      break;
    case FieldKind::Option:
      value.checked = settings.inputs.*field.option;
      break;
    case FieldKind::InputText:
      value.text = settings.inputs.*field.input;
      break;
    case FieldKind::Track:
      value.text = settings.trackText;
      break;
  }
  return value;
}

// Shared by AskImportSettings and DialogProc through the window's user data. It owns nothing by
// itself: settings and script are the caller's, and AskImportSettings deletes the font.
struct Dialog {
  ImportSettings* settings = nullptr;
  const DialogScript* script = nullptr;
  HFONT font = nullptr;
  bool done = false;
  bool accepted = false;
};

std::string TextOf(HWND control) {
  const int length = GetWindowTextLengthW(control);
  // One place more than the length, for the terminator that GetWindowTextW writes: five characters
  // need a buffer of six, and the resize below cuts it back to five.
  std::wstring text(static_cast<std::size_t>(std::max(length, 0)) + 1, L'\0');
  const int got = GetWindowTextW(control, text.data(), length + 1);
  text.resize(static_cast<std::size_t>(std::max(got, 0)));
  return Narrow(text);
}

bool Ticked(HWND window, int id) {
  return SendDlgItemMessageW(window, id, BM_GETCHECK, 0, 0) == BST_CHECKED;
}

void Tick(HWND window, int id, bool ticked) {
  SendDlgItemMessageW(window, id, BM_SETCHECK, ticked ? BST_CHECKED : BST_UNCHECKED, 0);
}

// The controls into the settings, as the run button copies the window.
void ReadBack(HWND window, ImportSettings& settings) {
  for (const SettingField& field : SettingFields()) {
    if (!Asked(field))
      continue;
    FieldValue value;
    if (IsCheck(field))
      value.checked = Ticked(window, FieldId(field));
    else
      value.text = TextOf(GetDlgItem(window, FieldId(field)));
    // Only asked fields are stored, so the project path and frame rate in settings stay as the
    // caller set them.
    StoreField(field, value, settings.dict, settings.trackText, settings.inputs);
  }
  settings.tempo = Ticked(window, kTempoId);
  settings.markers = Ticked(window, kMarkersId);
}

// The answers of a script typed in as a user would.
void TypeIn(HWND window, const DialogScript& script) {
  // Needs the controls Build made. Keys that name no asked field are skipped, and for a check box
  // every value but "1" clears the tick.
  for (const auto& [key, value] : script.values) {
    int id = 0;
    bool check = false;
    if (key == "tempo" || key == "markers") {
      id = key == "tempo" ? kTempoId : kMarkersId;
      check = true;
    } else if (const SettingField* field = FindFieldByKey(key); field && Asked(*field)) {
      id = FieldId(*field);
      check = IsCheck(*field);
    } else {
      continue;
    }
    if (check)
      Tick(window, id, value == "1");
    else
      SetDlgItemTextW(window, id, Widen(value).c_str());
  }
}

LRESULT CALLBACK DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // Null until WM_NCCREATE has stored the pointer. Some messages arrive before that, hence the
  // null tests below.
  auto* dialog = reinterpret_cast<Dialog*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  switch (message) {
    case WM_NCCREATE: {
      const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
      // Then on to DefWindowProcW, whose result for this message lets the creation continue.
      SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
      break;
    }
    case WM_COMMAND:
      if (dialog != nullptr && (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL)) {
        // IsDialogMessageW also turns Enter and Esc into these commands, so keys and buttons share
        // this path.
        if (LOWORD(wParam) == IDOK) {
          ReadBack(window, *dialog->settings);
          dialog->accepted = true;
        }
        dialog->done = true;
        return 0;
      }
      break;
    case WM_TIMER:
      if (dialog != nullptr && wParam == kHoldTimer && dialog->script != nullptr) {
        // A window timer repeats until killed; the script's button is to be pressed once.
        KillTimer(window, kHoldTimer);
        PostMessageW(window, WM_COMMAND, dialog->script->ok ? IDOK : IDCANCEL, 0);
        return 0;
      }
      break;
    // Not passed on, because DefWindowProcW would destroy the window here. The loop ends instead,
    // with accepted still false, and AskImportSettings destroys the window after enabling the
    // owner.
    case WM_CLOSE:
      if (dialog != nullptr)
        dialog->done = true;
      return 0;
    default:
      break;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

// The caller deletes the font. A null result is allowed: Control then leaves the system's default
// font in place.
HFONT MessageFont() {
  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = sizeof metrics;
  if (SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0))
    return CreateFontIndirectW(&metrics.lfMessageFont);
  return nullptr;
}

HWND Control(HWND parent, HFONT font, const wchar_t* kind, std::string_view text, DWORD style,
             int id, RECT at) {
  // The string_view makes this a comparison of characters; comparing the two pointers would depend
  // on how literals are merged.
  HWND control = CreateWindowExW(
      kind == std::wstring_view(L"EDIT") ? WS_EX_CLIENTEDGE : 0, kind, Widen(text).c_str(),
      WS_CHILD | WS_VISIBLE | style, at.left, at.top, at.right - at.left, at.bottom - at.top,
      parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), ThisModule(), nullptr);
  if (control == nullptr)
    throw std::runtime_error(texts::CannotCreateControl(text, std::to_string(GetLastError())));
  if (font != nullptr)
    SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  return control;
}

// The controls in two columns: the entries with their labels on the left, the check boxes on the
// right, the facts above them and the buttons below.
void Build(HWND window, HFONT font, const DialogFacts& facts, const ImportSettings& settings) {
  constexpr int kMargin = 12;
  constexpr int kRow = 26;
  constexpr int kLabel = 170;
  constexpr int kEntry = 300;
  // 12 + 170 + 300 + 24 puts the check boxes at x = 506, clear of the entries that end at 482.
  constexpr int kChecks = kMargin + kLabel + kEntry + 24;
  constexpr int kCheckWidth = 330;
  int y = kMargin;
  // Captures y by reference, so each label lands on the row current at the call.
  const auto label = [&](std::string_view text, int x, int width) {
    Control(window, font, L"STATIC", text, SS_LEFT | SS_NOPREFIX, -1,
            {x, y + 3, x + width, y + kRow - 4});
  };
  label(".RPP : " + facts.project, kMargin, kChecks + kCheckWidth - kMargin);
  y += kRow;
  label("FPS : ", kMargin, kLabel);
  // Carries id -1 and no field id, so neither ReadBack nor TypeIn touches it.
  Control(window, font, L"EDIT", facts.fps, ES_AUTOHSCROLL | ES_READONLY, -1,
          {kMargin + kLabel, y, kMargin + kLabel + 120, y + kRow - 4});
  label(texts::kHostFps, kMargin + kLabel + 128, 260);
  y += kRow;
  label("挿入位置 : " + texts::InsertionPoint(facts.layer, facts.frame), kMargin,
        kChecks + kCheckWidth - kMargin);
  y += kRow + 6;
  const int top = y;
  // The columns start level but advance separately, 26 pixels for an entry and 22 for a check box.
  int checkY = top;
  for (const SettingField& field : SettingFields()) {
    if (!Asked(field))
      continue;
    const FieldValue value = ValueOf(field, settings);
    if (IsCheck(field)) {
      HWND box =
          Control(window, font, L"BUTTON", field.caption, BS_AUTOCHECKBOX | WS_TABSTOP,
                  FieldId(field), {kChecks, checkY, kChecks + kCheckWidth, checkY + kRow - 4});
      SendMessageW(box, BM_SETCHECK, value.checked ? BST_CHECKED : BST_UNCHECKED, 0);
      checkY += kRow - 4;
      continue;
    }
    label(field.caption, kMargin, kLabel);
    Control(window, font, L"EDIT", value.text, ES_AUTOHSCROLL | WS_TABSTOP, FieldId(field),
            {kMargin + kLabel, y, kMargin + kLabel + kEntry, y + kRow - 4});
    y += kRow;
  }
  checkY += 8;
  for (const auto& [id, caption, ticked] :
       {std::tuple{kTempoId, texts::kTempoOption, settings.tempo},
        std::tuple{kMarkersId, texts::kMarkersOption, settings.markers}}) {
    HWND box = Control(window, font, L"BUTTON", caption, BS_AUTOCHECKBOX | WS_TABSTOP, id,
                       {kChecks, checkY, kChecks + kCheckWidth, checkY + kRow - 4});
    SendMessageW(box, BM_SETCHECK, ticked ? BST_CHECKED : BST_UNCHECKED, 0);
    checkY += kRow - 4;
  }
  // The longer column decides where the rows below begin.
  y = std::max(y, checkY) + 8;
  label(texts::kNoEffectRows, kMargin, kChecks + kCheckWidth - kMargin);
  y += kRow + 4;
  const int right = kChecks + kCheckWidth;
  Control(window, font, L"BUTTON", texts::kCancelButton, BS_PUSHBUTTON | WS_TABSTOP, IDCANCEL,
          {right - 100, y, right, y + 28});
  Control(window, font, L"BUTTON", texts::kImportButton, BS_DEFPUSHBUTTON | WS_TABSTOP, IDOK,
          {right - 210, y, right - 110, y + 28});
  y += 28 + kMargin;
  // The layout is in client coordinates; the frame and caption are added here to get the window's
  // outer size. The position is left for Centre.
  RECT frame{0, 0, right + kMargin, y};
  AdjustWindowRectEx(&frame, static_cast<DWORD>(GetWindowLongPtrW(window, GWL_STYLE)), FALSE,
                     static_cast<DWORD>(GetWindowLongPtrW(window, GWL_EXSTYLE)));
  SetWindowPos(window, nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// Centred over the owner, or the screen's work area without one.
void Centre(HWND window, HWND owner) {
  RECT area{};
  if (owner == nullptr || !GetWindowRect(owner, &area))
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
  RECT own{};
  // Read after Build has set the final size; before that it would be the provisional 400 by 300.
  GetWindowRect(window, &own);
  const int width = own.right - own.left;
  const int height = own.bottom - own.top;
  // An owner from 100 to 1100 and a dialog 800 wide give (100 + 1100 - 800) / 2 = 200. Negative
  // results become 0.
  SetWindowPos(window, nullptr, std::max(0L, (area.left + area.right - width) / 2),
               std::max(0L, (area.top + area.bottom - height) / 2), 0, 0,
               SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// The class lives while the dialog does: a plug-in may be unloaded and loaded again at another
// address, and a class left behind would point at code that is gone.
struct WindowClass {
  HINSTANCE instance = ThisModule();
  WindowClass() {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = DialogProc;
    wc.hInstance = instance;
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    // Windows takes a system colour as a class brush in the form of its index plus one.
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    wc.lpszClassName = kClassName;
    if (RegisterClassExW(&wc) == 0)
      throw std::runtime_error(texts::CannotRegisterWindowClass(std::to_string(GetLastError())));
  }
  // Unregistering fails while a window of the class exists, so the window has to be destroyed
  // first.
  ~WindowClass() { UnregisterClassW(kClassName, instance); }
  WindowClass(const WindowClass&) = delete;
  WindowClass& operator=(const WindowClass&) = delete;
};

}  // namespace

bool AskImportSettings(HWND owner, const DialogFacts& facts, ImportSettings& settings,
                       const DialogScript* script) {
  // Declared first so that it is destroyed last, after the window is gone on every path,
  // exceptions included.
  const WindowClass windowClass;
  Dialog dialog{&settings, script, MessageFont(), false, false};
  HWND window = CreateWindowExW(WS_EX_DLGMODALFRAME, kClassName, Widen(texts::kImportTitle).c_str(),
                                WS_POPUP | WS_CAPTION | WS_SYSMENU, CW_USEDEFAULT, CW_USEDEFAULT,
                                400, 300, owner, nullptr, windowClass.instance, &dialog);
  if (window == nullptr) {
    if (dialog.font != nullptr)
      DeleteObject(dialog.font);
    throw std::runtime_error(texts::CannotCreateWindow(std::to_string(GetLastError())));
  }
  // Remembered so that an owner that was already disabled is not enabled at the end.
  const bool ownerWasEnabled = owner != nullptr && IsWindowEnabled(owner);
  try {
    Build(window, dialog.font, facts, settings);
  } catch (...) {
    DestroyWindow(window);
    if (dialog.font != nullptr)
      DeleteObject(dialog.font);
    throw;
  }
  Centre(window, owner);
  // Comes after Build, whose failure thus leaves the owner enabled.
  if (ownerWasEnabled)
    EnableWindow(owner, FALSE);
  ShowWindow(window, SW_SHOW);
  SetFocus(GetDlgItem(window, IDOK));
  if (script != nullptr) {
    TypeIn(window, *script);
    if (script->holdMilliseconds > 0)
      SetTimer(window, kHoldTimer, script->holdMilliseconds, nullptr);
    else
      PostMessageW(window, WM_COMMAND, script->ok ? IDOK : IDCANCEL, 0);
  }
  MSG msg{};
  // DialogProc sets done during dispatch. The null window filter takes in all of this thread's
  // messages, so its other windows keep being served.
  while (!dialog.done) {
    const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
    if (got == 0) {
      // The host is quitting: its message goes back for its own loop, and nothing is inserted.
      PostQuitMessage(static_cast<int>(msg.wParam));
      break;
    }
    if (got == -1)
      break;
    // Handles Tab, Enter and Esc. A message it has consumed must not be dispatched again.
    if (!IsDialogMessageW(window, &msg)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
  }
  if (ownerWasEnabled) {
    // Enabled before the dialog is destroyed; otherwise Windows could find the owner disabled and
    // activate some other program's window.
    EnableWindow(owner, TRUE);
    SetActiveWindow(owner);
  }
  DestroyWindow(window);
  // Deleted only now that the controls using it are gone.
  if (dialog.font != nullptr)
    DeleteObject(dialog.font);
  return dialog.accepted;
}

}  // namespace sequora::aviutl2
