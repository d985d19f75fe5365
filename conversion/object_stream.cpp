#include "conversion/object_stream.h"

#include <algorithm>
#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>
#include <utility>

#include "conversion/effect_import.h"

namespace sequora {

// The order of the objects, what they share, their console lines and their failures.
struct ObjectStream::State {
  State(const Conversion& c, const Console& k, std::vector<ObjectSink> s, bool defer,
        TakeFileLookUp takeFiles)
      : conversion(c),
        console(k),
        sinks(std::move(s)),
        deferred(defer),
        values(c, std::move(takeFiles)) {
    if (WantsTexts(conversion.inputs))
      textStyle = conversion.format->readTextStyle(conversion.inputs.TextStyleFile);
  }

  const Conversion& conversion;
  // A copy: a console is often made for the call, and it is used until Finish.
  const Console console;
  const std::vector<ObjectSink> sinks;
  const bool deferred;
  const bool hasScript = !conversion.inputs.ScriptText.empty();
  ObjectValueMaker values;
  // Read at the first object, so that a project without items never needs them.
  std::optional<EffectFile> effectFile;
  std::string script;  // as the file holds it (the format's scriptText)
  // What every object shares, once the first has read the effect file and the script.
  std::optional<ObjectShape> shape;
  std::size_t count = 0;  // objects made so far
  // The item that waits for the one after it, which its placement may look at.
  std::optional<MediaItem> waiting;
  // Deferred: the first failure, and how many objects have had their say without saying it.
  std::exception_ptr failure;
  std::size_t unsaid = 0;
  // Text objects: how they look, their words, and the last layer a media object took.
  std::optional<TextStyle> textStyle;
  std::vector<TextItem> texts;
  std::int64_t lastMediaLayer = 0;

  // The console lines and boxes of one object.
  void Say() const {
    if (effectFile)
      WarnAboutEffectFile(*effectFile, console);
    if (hasScript)
      console.out(conversion.inputs.ScriptText);
  }

  void Make(const MediaItem& item, const MediaItem* next) {
    const ObjectValues& object = values.Next(item, next);
    ++count;
    lastMediaLayer = std::max(lastMediaLayer, object.placement.layer);
    const WindowInputs& inputs = conversion.inputs;
    if (!inputs.EffectFilePath.empty() && !effectFile)
      effectFile = conversion.format->readEffectFile(inputs.EffectFilePath);
    if (deferred)
      ++unsaid;
    else
      Say();
    if (!shape) {
      if (hasScript)
        script = conversion.format->scriptText(inputs.ScriptText);
      shape.emplace(ObjectShape{conversion.dict, inputs, conversion.following,
                                effectFile ? &*effectFile : nullptr, script});
    }
    for (const ObjectSink& sink : sinks)
      sink.take(*shape, object);
  }

  // The text objects after every media object, in time order, on layers of their own.
  void MakeTexts() {
    if (texts.empty())
      return;
    const double fps = conversion.frameRate.Fps();
    std::stable_sort(texts.begin(), texts.end(),
                     [](const TextItem& a, const TextItem& b) { return a.start < b.start; });
    std::vector<TextTime> times;
    times.reserve(texts.size());
    for (const TextItem& text : texts)
      times.push_back({text.start, text.end});
    const std::vector<Placement> placements = PlaceTexts(times, fps, lastMediaLayer + 1);
    const ObjectShape textShape{
        conversion.dict, conversion.inputs, conversion.following, nullptr, {}, &*textStyle};
    for (std::size_t i = 0; i < texts.size(); ++i) {
      const ObjectValues& object = values.NextText(texts[i].text, placements[i], texts[i].start);
      ++count;
      for (const ObjectSink& sink : sinks)
        sink.take(textShape, object);
    }
    texts.clear();
  }

  void Add(const MediaItem& item) {
    if (waiting)
      MakeOrKeepFailure(*waiting, &item);
    waiting = item;
  }

  // Deferred, a failure stops the objects but not the items, which are passed over.
  void MakeOrKeepFailure(const MediaItem& item, const MediaItem* next) {
    if (!deferred) {
      Make(item, next);
      return;
    }
    if (failure)
      return;
    try {
      Make(item, next);
    } catch (const std::exception&) {
      failure = std::current_exception();
    }
  }
};

ObjectStream::ObjectStream(const Conversion& conversion, const Console& console,
                           std::vector<ObjectSink> sinks, bool deferred, TakeFileLookUp takeFiles)
    : state((CheckWritable(*conversion.format, conversion.dict),
             std::make_unique<State>(conversion, console, std::move(sinks), deferred,
                                     std::move(takeFiles)))) {}

ObjectStream::~ObjectStream() = default;

void ObjectStream::Add(const MediaItem& item) {
  State& s = *state;
  if (!s.conversion.following.playback) {
    s.Add(item);
    return;
  }
  // Each part of what the item plays is an object of its own. Deferred, an item after a
  // failure is not cut either: it is passed over.
  if (s.deferred && s.failure)
    return;
  try {
    for (const MediaItem& part : s.values.Parts(item))
      s.Add(part);
  } catch (const std::exception&) {
    if (!s.deferred)
      throw;
    s.failure = std::current_exception();
  }
}

void ObjectStream::AddTexts(std::vector<TextItem> texts) {
  State& s = *state;
  if (!s.textStyle)
    return;
  for (TextItem& text : texts)
    s.texts.push_back(std::move(text));
}

std::size_t ObjectStream::TextsCut() const {
  return state->values.textsCut;
}

const FollowCounts& ObjectStream::Followed() const {
  return state->values.Followed();
}

void ObjectStream::Finish() {
  State& s = *state;
  if (s.waiting)
    s.MakeOrKeepFailure(*s.waiting, nullptr);
  s.waiting.reset();
  for (; s.unsaid > 0; --s.unsaid)
    s.Say();
  if (s.failure)
    std::rethrow_exception(s.failure);
  s.MakeTexts();
  for (const ObjectSink& sink : s.sinks)
    if (sink.finish)
      sink.finish(s.count);
}

void WriteObjectFile(const Conversion& conversion, const std::vector<MediaItem>& items,
                     const Console& console, const std::function<bool(std::string_view)>& write) {
  ObjectStream objects(conversion, console, {ObjectFileSink(*conversion.format, write)});
  for (const MediaItem& item : items)
    objects.Add(item);
  objects.Finish();
}

std::string BuildObjectFile(const Conversion& conversion, const std::vector<MediaItem>& items,
                            const Console& console) {
  std::string bytes;
  WriteObjectFile(conversion, items, console, [&](std::string_view piece) {
    bytes += piece;
    return true;
  });
  return bytes;
}

}  // namespace sequora
