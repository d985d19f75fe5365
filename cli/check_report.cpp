// sequora-cli --check's report: a JSON line per job.
#include "cli/check_report.h"

#include <exception>
#include <filesystem>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <utility>

#include "cli/job.h"
#include "cli/job_editor.h"
#include "conversion/failure.h"
#include "conversion/frame_rate.h"
#include "conversion/messages.h"
#include "conversion/object_format.h"
#include "conversion/overview.h"
#include "conversion/paths.h"
#include "conversion/text_codec.h"
#include "service/run.h"

namespace sequora {

namespace {

using Json = nlohmann::ordered_json;

// What --check says of a running editor.
Json EditorJson(const EditorLook& look) {
  Json out = Json::object();
  const bool seen = look.seen == EditorSeen::Seen;
  const EditorBlock& b = look.block;
  out["name"] = seen ? Json(std::string(EditorName(EditorOf(b)))) : Json(nullptr);
  out["answered"] = seen;
  out["project_open"] = seen && b.width != 0;
  const std::optional<double> fps = EditorProjectFps(look);
  out["fps"] = fps ? Json(*fps) : Json(nullptr);
  out["fps_text"] = fps ? Json(FrameRateText(*fps)) : Json(nullptr);
  out["video_rate"] = b.videoRate;
  out["video_scale"] = b.videoScale;
  out["width"] = b.width;
  out["height"] = b.height;
  out["project"] = Utf16ToUtf8(b.projectPath);
  out["api"] = b.apiVersion;
  return out;
}

}  // namespace

std::string CheckReport(const std::string& given, int& status, const EditorLink& link) {
  std::optional<Overview> overview;
  std::string error;
  // Known once the job is read: the output's name says it.
  std::optional<std::string> format;
  bool following = false;
  bool wantsTexts = false;
  EditorSeenOnce editor{link, std::nullopt};
  try {
    const std::filesystem::path jobPath = PathFromUtf8(given);
    Job job = ParseJob(ReadFileBytes(jobPath, texts::kJobFile), jobPath.parent_path(),
                       PathToUtf8(jobPath));
    format = std::string(FormatForOutput(job.dict.EXOPath).name);
    following = FollowsItems(job.inputs);
    wantsTexts = WantsTexts(job.inputs);
    TakeEditorFps(job.dict, editor);
    // As when converting, the job's own file is kept too.
    const KeptFile jobFile[] = {{PathToUtf8(jobPath), std::string(texts::kJobFile)}};
    overview = CheckConversion(job.dict, job.trackText, job.rows, job.inputs, jobFile);
    // Only where an editor can be seen, so that a line is the same on every system without one.
    if (CanReachEditor(link)) {
      if (const std::optional<double> editorFps =
              FpsDiffersFromEditor(editor.Look(), ReadFrameRate(job.dict.fps)))
        overview->warnings.push_back(texts::CheckedFpsDiffersFromEditor(
            job.dict.fps, EditorName(EditorOf(editor.Look().block)), FrameRateText(*editorFps)));
    }
  } catch (const std::exception& e) {
    error = FailureText(e);
  }
  status = overview ? 0 : 1;
  Json out = Json::object();
  out["job"] = given;
  out["ok"] = overview.has_value();
  out["error"] = overview ? Json(nullptr) : Json(error);
  out["objects"] = overview ? Json(overview->objects) : Json(nullptr);
  out["layers"] = overview ? Json(overview->layers) : Json(nullptr);
  out["first_frame"] =
      overview && overview->firstFrame ? Json(*overview->firstFrame) : Json(nullptr);
  out["last_frame"] = overview && overview->lastFrame ? Json(*overview->lastFrame) : Json(nullptr);
  out["shorter_than_a_frame"] = overview ? Json(overview->shorterThanAFrame) : Json(nullptr);
  out["muted"] = overview ? Json(overview->muted) : Json(nullptr);
  out["project_fps"] =
      overview && overview->projectFps ? Json(*overview->projectFps) : Json(nullptr);
  out["missing_tracks"] = overview ? Json(overview->missingTracks) : Json::array();
  out["warnings"] = overview ? Json(overview->warnings) : Json::array();
  out["format"] = format ? Json(*format) : Json(nullptr);
  // Only where an editor runs, so that a line is the same on every system without one.
  if (CanReachEditor(link) && editor.Look().seen != EditorSeen::None)
    out["editor"] = EditorJson(editor.Look());
  if (following) {
    Json follow(nullptr);
    if (overview && overview->follow) {
      const FollowCounts& f = *overview->follow;
      follow = Json::object();
      follow["followed"] = f.followed;
      follow["reversed"] = f.reversed;
      follow["reversed_forwards"] = f.reversedForwards;
      follow["stretch_markers"] = f.stretchMarkers;
      follow["without_file"] = f.withoutFile;
      follow["own_files"] = f.ownFiles;
      follow["missing_files"] = f.missingFiles;
      follow["repeats"] = f.repeats;
      follow["loops_whole"] = f.loopsWhole;
      follow["start_later"] = f.startLater;
      follow["before_source"] = f.beforeSource;
      follow["pictures"] = f.pictures;
      follow["unwritable_files"] = f.unwritableFiles;
    }
    out["follow"] = std::move(follow);
  }
  // Only when text objects are asked for, so that other lines stay as they were.
  if (wantsTexts) {
    out["texts"] = overview ? Json(overview->texts) : Json(nullptr);
    out["text_layers"] = overview ? Json(overview->textLayers) : Json(nullptr);
  }
  return out.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

int ListReport(const std::string& given, const Console& console) {
  Overview overview;
  try {
    const std::filesystem::path jobPath = PathFromUtf8(given);
    Job job = ParseJob(ReadFileBytes(jobPath, texts::kJobFile), jobPath.parent_path(),
                       PathToUtf8(jobPath));
    const KeptFile jobFile[] = {{PathToUtf8(jobPath), std::string(texts::kJobFile)}};
    overview = CheckConversion(job.dict, job.trackText, job.rows, job.inputs, jobFile,
                               std::numeric_limits<std::size_t>::max());
  } catch (const std::exception& e) {
    console.err(given + ": " + FailureText(e));
    return 1;
  }
  const auto text = [](std::string_view value, bool shown) {
    return shown ? Json(std::string(value)) : Json(nullptr);
  };
  for (const ListedObject& o : overview.listed) {
    Json line = Json::object();
    line["object"] = o.index;
    line["layer"] = o.placement.layer;
    line["start"] = o.placement.start;
    line["end"] = o.placement.end;
    line["kind"] = std::string(o.kind);
    line["file"] = text(o.file, o.kind != "filter" && o.kind != "text");
    line["position"] = text(o.position, o.kind == "video");
    line["speed"] = text(o.speed, o.kind == "video");
    line["loop"] = o.loop;
    line["follows"] = o.follows;
    line["why_not"] = text(o.whyNot, !o.follows);
    line["text"] = text(o.text, o.kind == "text");
    console.out(line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
  }
  return 0;
}

}  // namespace sequora
