#pragma once

#include <span>
#include <string>
#include <vector>

#include "conversion/frame_rate.h"
#include "conversion/object_format.h"
#include "conversion/settings.h"

namespace sequora {

// What the objects follow of their items, decided once for a conversion: the stream, both
// formats' object parts and the overview read these and never the settings behind them.
struct Following {
  // The job asks to follow the items in some way: the takes are read, and the overview and
  // sequora-cli --check report what was followed.
  bool asked = false;
  // A video object's 再生位置 and 再生速度 come from its item's take: a filter object plays
  // nothing, an image has no time.
  bool playback = false;
  // An object's file is its take's own picture: a filter object shows none.
  bool files = false;
};

Following FollowingOf(const MyDict& dict, const WindowInputs& inputs);

// A file that the object file must never replace, and what the user calls it.
struct KeptFile {
  std::string path;  // UTF-8
  std::string what;  // e.g. texts::kJobFile
};

// A conversion made ready before its first object: everything that is decided once. The
// window, the headless converter, --check, the overview and the benchmarks all hand this on;
// nothing downstream reads the frame rate or chooses the format again.
struct Conversion {
  // Chosen once, from the output's name (FormatForOutput).
  const ObjectFormat* format = nullptr;
  // The settings, dict.Effect composed in the format's words.
  MyDict dict;
  WindowInputs inputs;
  FrameRate frameRate;
  Following following;
  // The files the output must not replace: the project, the effect file, the text objects'
  // style file when texts are made, then those the caller named (the job file).
  std::vector<KeptFile> kept;
  // What the format could not carry although it would change the result, each described for
  // the user: the settings it has no form for, then what the composition of the effects left
  // out. One 注意 names them after writing (LeftOutNotice).
  std::vector<std::string> leftOut;
};

// The conversion of dict (its effects composed in format's words) and inputs. composedLeftOut
// is what the composition of the effects left out.
Conversion MakeConversion(const ObjectFormat& format, MyDict dict, WindowInputs inputs,
                          std::span<const KeptFile> alsoKept = {},
                          const std::vector<std::string>& composedLeftOut = {});

}  // namespace sequora
