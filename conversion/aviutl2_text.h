#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "conversion/effect_import.h"
#include "conversion/exo_text.h"
#include "conversion/items.h"
#include "conversion/settings.h"

namespace sequora {

struct Following;

// Pieces of an AviUtl2 object file (.object): UTF-8 without a byte-order mark, CR LF, objects
// [n] with their sections [n.k] that begin with "effect.name=". Like the .exo's pieces they
// are appended in place and every line is preceded by its line break. docs/aviutl2.md gives
// the evidence for each form.

// "\n[n]\nlayer=\nframe=S,E" with slots for the object's index, layer and frames, which the
// .exo counts from 1 and AviUtl2 from 0; a text object's whole header.
void AppendAviutl2Placement(ObjectTemplate& object);
// The same and "\ngroup=1": a media object's header.
void AppendAviutl2ObjectHeader(ObjectTemplate& object);

// Seconds with three decimals, as AviUtl2 writes media positions: 1.001, 0.000.
std::string SecondsText(double seconds);

// Where a video starts playing, in seconds: srcPosition is the frame typed into 再生位置 (the
// first frame is 1) at the frame rate fps, a usable FrameRate's. Throws std::runtime_error
// when srcPosition, named, is not a finite number of at least 1.
double PlaybackStartSeconds(std::string_view srcPosition, double fps);

// AviUtl2's 再生位置 of a video object at placement that starts playing at startSeconds:
// "start,end,再生範囲,0", the end being how far rate (1 = as recorded) plays it in the object's
// time. Throws std::runtime_error when a time is beyond what a double holds.
std::string PlaybackRange(double startSeconds, const Placement& placement, double fps, double rate);

// The 再生速度 of a video that does not follow its item.
std::string Aviutl2PlainSpeed(const MyDict& dict);

// The source of media mode. A video: 動画ファイル with a slot for the playback range, then
// speed, file and loop, without sound as in an .exo; the drawing section that follows is
// 映像再生. The speed and the file are slots when objects follow their items
// (following.playback, following.files).
void AppendAviutl2Video(ObjectTemplate& object, const MyDict& dict, const Following& following);
// An image (画像として配置): 画像ファイル with the file alone (a slot with following.files);
// 標準描画 follows.
void AppendAviutl2Image(ObjectTemplate& object, const MyDict& dict, const Following& following);

// 合成モード's label for the .exo's blend number, for the numbers whose label is known.
std::optional<std::string_view> BlendLabel(int blend);

// The one drawing section of AviUtl2 (映像再生 after a video, 標準描画 after an image), fed
// from either drawing of the window: 回転 is Z軸回転, the extended items come with 拡張描画.
// 合成モード is written only for a blend with a known label.
void AppendAviutl2Drawing(std::string& text, const MyDict& dict, bool image);

// An effect section's body: "effect.name=" and the section's items in order.
void AppendAviutl2Effect(std::string& text, const EffectChoice& section);

// The horizontal flip of every other object.
void AppendAviutl2Flip(std::string& text);

// The script text on one line, as AviUtl2 writes text: a backslash as \\ and a line break
// (LF, CR LF or a lone CR) as \n.
std::string Aviutl2ScriptText(std::string_view script);
// スクリプト制御 with a script already escaped by Aviutl2ScriptText.
void AppendAviutl2Script(std::string& text, std::string_view escaped);

// Whether AviUtl2 reads text as a number, as its own files write them: an optional minus,
// ASCII digits, and optionally a point and more digits ("-12.50", "100", "0.000").
bool IsAviutl2Number(std::string_view text);

// Why this conversion cannot be written as an .object at all, or nothing: AviUtl2 refuses a
// whole file for one value it cannot read, so a drawing value written that is not a number
// (IsAviutl2Number) is refused, named.
std::optional<std::string> Aviutl2Refusal(const MyDict& dict);

// The window's settings that an .object cannot carry although they would change the
// result, each described for the user: AviUtl2 then uses its default.
std::vector<std::string> Aviutl2LeftOutSettings(const MyDict& dict, const WindowInputs& inputs);

// An effect file for an .object: UTF-8 of AviUtl2 sections ("effect.name="). A byte-order
// mark at the start is skipped. Throws std::runtime_error, naming label, for a file in the
// .exo's words ("_name=") or bytes that are not UTF-8, which would be written as U+FFFD.
EffectFile ParseAviutl2EffectFile(std::string_view bytes, std::string_view label);
// The same for the file at path; throws std::runtime_error too when it cannot be read.
EffectFile ReadAviutl2EffectFile(const std::string& path);

// Appends UTF-8 text with every LF written as CR LF.
void AppendCrLf(std::string& out, std::string_view text);

}  // namespace sequora
