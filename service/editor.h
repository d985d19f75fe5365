#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "conversion/editor_link.h"
#include "conversion/frame_rate.h"

// The running editor as the window and the headless converter see it: what it has open, and
// handing it the file just written. The Windows programs reach it through its drop extension
// (ui/win32/editor_link.h); elsewhere there is no link and nothing of this is shown.
namespace sequora {

// Whether the programs of this build can reach a running editor: only the Windows ones, through
// its drop extension (ui/win32/editor_link.h); the window offers the editor where they can.
#ifdef _WIN32
inline constexpr bool kEditorLinkBuilt = true;
#else
inline constexpr bool kEditorLinkBuilt = false;
#endif

enum class EditorSeen {
  None,  // no editor with the interface runs
  Busy,  // one runs, but its block stayed locked while we waited
  Seen,
};

struct EditorLook {
  EditorSeen seen = EditorSeen::None;
  EditorBlock block;  // when Seen
  bool operator==(const EditorLook&) const = default;
};

enum class EditorAnswer {
  Accepted,
  Refused,   // the extension answered that it could not read the request
  NoAnswer,  // not within the link's time, or the editor went away
};

// How a program reaches the editor. Both functions are empty where it cannot.
struct EditorLink {
  // What runs now; it waits for the block no longer than a moment.
  std::function<EditorLook()> look;
  // Hands the request to the extension's window named in the block and waits for the answer
  // no longer than timeoutMs.
  std::function<EditorAnswer(const EditorBlock& block, const EditorRequest& request)> send;
  int timeoutMs = 0;
};

bool CanReachEditor(const EditorLink& link);

// What the window shows of the editor, in two lines: the editor and its project's size and rate
// ("AviUtl2: 1920×1080 30fps"), then the project's name ("曲.aup2") or
// "プロジェクトが開かれていません"; when none runs, that Sequora looks for one and where the
// extension is to be had.
struct EditorStatus {
  std::string editor;
  std::string project;
  bool operator==(const EditorStatus&) const = default;
};
EditorStatus EditorStatusOf(const EditorLook& look);

// The open project's frame rate; nothing when no editor runs or it has no project open.
std::optional<double> EditorProjectFps(const EditorLook& look);

// The editor's project's frame rate when the FPS entry reads as another rate; nothing when they
// agree, when no editor with a project open was seen, or when the entry reads as no number (the
// conversion says so in its own words).
std::optional<double> FpsDiffersFromEditor(const EditorLook& look, const FrameRate& entry);

enum class SendOutcome {
  Sent,
  NoEditor,
  NoProject,
  WrongFormat,  // an .exo for AviUtl2, an .object for AviUtl 1.x
  Unopenable,   // a path the editor cannot open
  Refused,
  NoAnswer,  // the block stayed locked, or the request got no answer in time
};

struct SendReport {
  SendOutcome outcome = SendOutcome::NoEditor;
  // One line for the user, in Japanese.
  std::string text;
  // The editor looked at before sending (the window shows it).
  EditorLook seen;
};

// Why the file at path could not be sent to the editor seen, as far as that is known before the
// file is written: no editor, a locked block, no project, a format the editor does not take, a
// path it cannot open. Nothing when it can be sent. An empty path checks the editor alone.
// Sending checks it again, since the editor may have changed in between.
std::optional<SendReport> SendRefusal(const EditorLook& seen, const std::string& path);

// Hands the written object file (path, UTF-8, made absolute here) to the running editor at
// its edit cursor, after checking that the editor takes the file's format and can open its
// path.
SendReport SendToEditor(const EditorLink& link, const std::string& path);

}  // namespace sequora
