/*
 * Gathers the settings of one conversion, and what is derived from them, into a single Conversion.
 */
#include "conversion/conversion.h"

#include <utility>

#include "conversion/messages.h"

namespace sequora {

// asked records the bare request, the other two what can be done: FollowItems with PlaceAsImage
// gives asked true but playback false.
Following FollowingOf(const MyDict& dict, const WindowInputs& inputs) {
  const bool filterOnly = dict.IsAddFilterAsMediaObj == "1";
  return {.asked = inputs.FollowItems || inputs.ItemVideoFiles,
          .playback = inputs.FollowItems && !inputs.PlaceAsImage && !filterOnly,
          .files = inputs.ItemVideoFiles && !filterOnly};
}

Conversion MakeConversion(const ObjectFormat& format, MyDict dict, WindowInputs inputs,
                          std::span<const KeptFile> alsoKept,
                          const std::vector<std::string>& composedLeftOut) {
  Conversion c;
  // Only the address is kept, so the format must outlive the Conversion, as the static one of
  // Aviutl2Format does.
  c.format = &format;
  c.frameRate = ReadFrameRate(dict.fps);
  c.following = FollowingOf(dict, inputs);
  c.kept = {{dict.RPPPath, std::string(texts::kProjectFile)},
            {inputs.EffectFilePath, std::string(texts::kEffectFile)}};
  // A style file is the user's own copy from the editor: never written over.
  if (WantsTexts(inputs) && !inputs.TextStyleFile.empty())
    c.kept.push_back({inputs.TextStyleFile, std::string(texts::kTextStyleFile)});
  c.kept.insert(c.kept.end(), alsoKept.begin(), alsoKept.end());
  c.leftOut = format.leftOut(dict, inputs);
  c.leftOut.insert(c.leftOut.end(), composedLeftOut.begin(), composedLeftOut.end());
  // The moves come last because the steps above still read dict and inputs.
  c.dict = std::move(dict);
  c.inputs = std::move(inputs);
  return c;
}

}  // namespace sequora
