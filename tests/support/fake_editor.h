#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "service/editor.h"

// A running editor as the tests play it, for the window's handlers and the job runner.
namespace sequora::test {

// What an editor with its drop extension of API version api shows: a project of width (0: none
// open) at rate/scale, saved as project (empty: unsaved).
inline EditorLook Running(std::int32_t api, std::int32_t width = 1920, std::int32_t rate = 30,
                          std::int32_t scale = 1, std::u16string project = u"C:\\動画\\曲.aup2") {
  EditorLook look;
  look.seen = EditorSeen::Seen;
  look.block.window = 0x1234;
  look.block.width = width;
  look.block.height = width == 0 ? 0 : 1080;
  look.block.videoRate = rate;
  look.block.videoScale = scale;
  look.block.apiVersion = api;
  look.block.projectPath = std::move(project);
  return look;
}

// Plays the editor: shows what it is told and records what it is sent.
struct FakeEditor {
  EditorLook look;
  EditorAnswer answer = EditorAnswer::Accepted;
  std::vector<EditorRequest> requests;

  EditorLink Link() {
    EditorLink link;
    link.timeoutMs = 5000;
    link.look = [this] { return look; };
    link.send = [this](const EditorBlock&, const EditorRequest& request) {
      requests.push_back(request);
      return answer;
    };
    return link;
  }
};

}  // namespace sequora::test
