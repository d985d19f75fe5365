// The job file's reader: JSON read by its parser's events into a document, then each key
// checked against the settings fields and the effect catalogue.
#include <algorithm>
#include <cstddef>
#include <nlohmann/json.hpp>
#include <set>
#include <stdexcept>
#include <utility>

#include "cli/job.h"
#include "conversion/messages.h"
#include "conversion/paths.h"
#include "effects/catalogue.h"
#include "service/fields.h"

namespace sequora {

namespace {

// Keeps the keys in file order, so that the first offending key in the file is the one named.
using Json = nlohmann::ordered_json;

std::string JoinKey(const std::string& parent, std::string_view key) {
  return parent.empty() ? std::string(key) : parent + "." + std::string(key);
}

[[noreturn]] void Fail(std::string_view label, std::string_view keyPath, std::string_view problem) {
  throw std::runtime_error(texts::JobKeyProblem(label, keyPath, problem));
}

// "（N行目、M文字目）" of the byte at position (counted from 1, as the parser counts what it
// has read), lines ending at LF and characters counted as UTF-8 lead bytes.
std::string WhereInText(std::string_view bytes, std::size_t position) {
  const std::size_t at = std::min(position == 0 ? 0 : position - 1, bytes.size());
  const std::string_view before = bytes.substr(0, at);
  const std::size_t line = static_cast<std::size_t>(std::count(before.begin(), before.end(), '\n'));
  // npos + 1 is 0: the first line starts the text.
  const std::size_t lineStart = before.rfind('\n') + 1;
  std::size_t column = 1;
  for (const char c : before.substr(lineStart))
    column += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
  return texts::LineColumn(line + 1, column);
}

// What the parser found wrong, in words; its error ids and texts are those of nlohmann/json.
std::string JsonProblem(const nlohmann::detail::exception& error) {
  if (error.id == 406)
    return std::string(texts::kJsonNumberRange);
  // The first whose words the parser's text holds; "unexpected end" before "end".
  static constexpr std::pair<std::string_view, std::string_view> kReasons[] = {
      {"ill-formed UTF-8", texts::kJsonNotUtf8},
      {"surrogate", texts::kJsonBadSurrogates},
      {"control character", texts::kJsonControlCharacter},
      {"unexpected end of input", texts::kJsonEndsEarly},
      {"expected end of input", texts::kJsonMoreAfterValue},
      {"missing closing quote", texts::kJsonNoClosingQuote},
  };
  const std::string_view what = error.what();
  for (const auto& [words, reason] : kReasons)
    if (what.find(words) != std::string_view::npos)
      return std::string(reason);
  return std::string(texts::kJsonMalformed);
}

// No job needs more: its containers nest five deep (the job, "Effect", an effect, "params",
// a value).
constexpr std::size_t kMaxDepth = 16;

// Builds the document from the parser's events and refuses on the way what no job holds:
// a key written twice (nlohmann would keep the last without a word, and a job that says one
// thing twice is more likely a slip than an intent) and nesting deeper than any job has.
// nlohmann's own builders cost time with the square of a list's length (the end
// of every object scans its parent) and of an object's keys (each is looked for among those
// before it); this one only appends. The key path is put together for a message only: kept
// for every level, it would cost memory with the square of the depth.
struct JobDocument {
  struct Frame {
    Json* container;
    std::set<std::string> keys;
    std::string lastKey;
  };

  std::string label;
  Json root;
  std::vector<Frame> frames;

  // The key path of the value being read in the innermost container.
  std::string CurrentPath() const {
    std::string path;
    for (const Frame& frame : frames) {
      if (frame.container->is_object())
        path = JoinKey(path, frame.lastKey);
      else
        path += "[" + std::to_string(frame.container->size() - 1) + "]";
    }
    return path;
  }

  // Puts a value where the parser stands. Containers already open never grow while a value
  // inside them is read, so the pointers of the frames stay valid.
  Json& Place(Json value) {
    if (frames.empty()) {
      root = std::move(value);
      return root;
    }
    Json& container = *frames.back().container;
    if (container.is_object()) {
      auto& members = container.get_ref<Json::object_t&>();
      // The keys of the frame are distinct, so the member is appended without a search.
      members.emplace_back(frames.back().lastKey, std::move(value));
      return members.back().second;
    }
    auto& elements = container.get_ref<Json::array_t&>();
    elements.push_back(std::move(value));
    return elements.back();
  }

  bool Open(Json empty) {
    Json& container = Place(std::move(empty));
    if (frames.size() == kMaxDepth) {
      Fail(label, CurrentPath(), texts::TooDeep(kMaxDepth));
    }
    frames.push_back(Frame{&container, {}, {}});
    return true;
  }

  bool Close() {
    frames.pop_back();
    return true;
  }

  // The parser's events.
  bool null() { return Place(nullptr), true; }
  bool boolean(bool value) { return Place(value), true; }
  bool number_integer(Json::number_integer_t value) { return Place(value), true; }
  bool number_unsigned(Json::number_unsigned_t value) { return Place(value), true; }
  bool number_float(Json::number_float_t value, const std::string&) { return Place(value), true; }
  bool string(std::string& value) { return Place(value), true; }
  bool binary(Json::binary_t& value) { return Place(Json::binary(value)), true; }
  bool start_object(std::size_t) { return Open(Json::object()); }
  bool end_object() { return Close(); }
  bool start_array(std::size_t) { return Open(Json::array()); }
  bool end_array() { return Close(); }

  bool key(std::string& key) {
    Frame& frame = frames.back();
    frame.lastKey = key;
    if (!frame.keys.insert(key).second)
      Fail(label, CurrentPath(), texts::kJobKeyTwice);
    return true;
  }

  // The parser's own text is English and quotes raw bytes: the reason is said in Japanese
  // instead, with where it was found.
  [[noreturn]] bool parse_error(std::size_t position, const std::string&,
                                const nlohmann::detail::exception& error) {
    throw std::runtime_error(
        texts::JobNotJson(label, JsonProblem(error) + WhereInText(bytes, position)));
  }

  std::string_view bytes;
};

// Reads the values of one job file and reports the first thing wrong with its key path.
struct JobReader {
  std::string_view label;
  const std::filesystem::path& jobDir;
  Job job;

  const std::string& String(const Json& value, const std::string& keyPath) const {
    if (!value.is_string())
      Fail(label, keyPath, texts::kJobNotAString);
    return value.get_ref<const std::string&>();
  }

  bool Boolean(const Json& value, const std::string& keyPath) const {
    if (!value.is_boolean())
      Fail(label, keyPath, texts::kJobNotABoolean);
    return value.get<bool>();
  }

  // Empty stays empty so that the run still reports a missing path; a relative path means
  // the same file wherever the converter is started from.
  std::string Resolve(const std::string& text) const { return ResolveFrom(jobDir, text); }

  void ReadTop(const std::string& key, const Json& value);
  void ReadEffects(const Json& value, const std::string& keyPath);
  void ReadEffect(const Json& value, const std::string& keyPath);
  void ReadValueParam(ValueRow& row, const Json& value, const std::string& keyPath) const;
};

void JobReader::ReadTop(const std::string& key, const Json& value) {
  if (const SettingField* field = FindFieldByKey(key)) {
    FieldValue given;
    if (IsCheck(*field)) {
      given.checked = Boolean(value, key);
    } else {
      given.text = String(value, key);
      if (field->jobPath)
        given.text = Resolve(given.text);
    }
    StoreField(*field, given, job.dict, job.trackText, job.inputs);
  } else if (key == "Effect") {
    ReadEffects(value, key);
  } else {
    Fail(label, key, texts::kJobUnknownKey);
  }
}

void JobReader::ReadEffects(const Json& value, const std::string& keyPath) {
  if (!value.is_array())
    Fail(label, keyPath, texts::kJobNotAnArray);
  for (std::size_t i = 0; i < value.size(); ++i)
    ReadEffect(value[i], keyPath + "[" + std::to_string(i) + "]");
}

// Adds the effect as "+" does, then puts the given parameters into its fresh rows.
void JobReader::ReadEffect(const Json& value, const std::string& keyPath) {
  if (!value.is_object())
    Fail(label, keyPath, texts::kJobNotAnEffect);
  for (const auto& item : value.items())
    if (item.key() != "name" && item.key() != "params")
      Fail(label, JoinKey(keyPath, item.key()), texts::kJobUnknownKey);
  auto nameIt = value.find("name");
  if (nameIt == value.end())
    Fail(label, JoinKey(keyPath, "name"), texts::kJobNoEffectName);
  const std::string& name = String(*nameIt, JoinKey(keyPath, "name"));
  const EffectEntry* effect = FindEffect(name);
  if (effect == nullptr)
    Fail(label, JoinKey(keyPath, "name"), texts::EffectNotListed(name));

  const std::size_t firstValue = job.rows.values.size();
  const std::size_t firstCheck = job.rows.checks.size();
  AppendEffect(job.dict, job.rows, name);

  auto paramsIt = value.find("params");
  if (paramsIt == value.end())
    return;
  const std::string paramsPath = JoinKey(keyPath, "params");
  if (!paramsIt->is_object())
    Fail(label, paramsPath, texts::kJobNotAnObject);
  for (const auto& item : paramsIt->items()) {
    const std::string paramPath = JoinKey(paramsPath, item.key());
    std::size_t valueIndex = firstValue;
    std::size_t checkIndex = firstCheck;
    const EffectParam* found = nullptr;
    for (const EffectParam& param : effect->params) {
      if (param.name == item.key()) {
        found = &param;
        break;
      }
      ++(param.isCheck ? checkIndex : valueIndex);
    }
    if (found == nullptr)
      Fail(label, paramPath, texts::ParamNotInEffect(name));
    if (found->isCheck) {
      if (!item.value().is_boolean())
        Fail(label, paramPath, texts::kJobCheckNotABoolean);
      job.rows.checks[checkIndex] = item.value().get<bool>();
    } else {
      ReadValueParam(job.rows.values[valueIndex], item.value(), paramPath);
    }
  }
}

void JobReader::ReadValueParam(ValueRow& row, const Json& value, const std::string& keyPath) const {
  if (!value.is_object())
    Fail(label, keyPath, texts::kJobValueNotAnObject);
  for (const auto& item : value.items()) {
    const std::string path = JoinKey(keyPath, item.key());
    if (item.key() == "start") {
      row.start = String(item.value(), path);
    } else if (item.key() == "movement") {
      const std::string& movement = String(item.value(), path);
      if (FindMovement(movement) == nullptr)
        Fail(label, path, texts::MovementNotListed(movement));
      row.movement = movement;
    } else if (item.key() == "end") {
      row.end = String(item.value(), path);
    } else if (item.key() == "setting") {
      row.setting = String(item.value(), path);
    } else {
      Fail(label, path, texts::kJobUnknownKey);
    }
  }
}

}  // namespace

Job ParseJob(std::string_view bytes, const std::filesystem::path& jobDir, std::string_view label) {
  // Notepad and PowerShell save UTF-16 with a mark when asked for "Unicode".
  if (bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF"))
    throw std::runtime_error(texts::JobInUtf16(label));
  constexpr std::string_view kBom = "\xEF\xBB\xBF";
  if (bytes.substr(0, kBom.size()) == kBom)
    bytes.remove_prefix(kBom.size());
  // The JSON parser skips a mark at its own start too, which would let a second one pass.
  if (bytes.substr(0, kBom.size()) == kBom)
    throw std::runtime_error(texts::JobNotJson(label, texts::kJobTwoBoms));

  JobDocument document{std::string(label), {}, {}, bytes};
  Json::sax_parse(bytes.begin(), bytes.end(), &document);
  const Json& root = document.root;
  if (!root.is_object())
    throw std::runtime_error(texts::JobNotAnObject(label));

  JobReader reader{label, jobDir, {}};
  for (const auto& item : root.items())
    reader.ReadTop(item.key(), item.value());
  return std::move(reader.job);
}

}  // namespace sequora
