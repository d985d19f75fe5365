#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "conversion/settings.h"

// The settings fields: every value the user sets in the window or in a job file, told once.
// The window creates and binds its entries and check boxes from this table, the run button
// copies through it, the job reader reads its keys through it and `sequora-cli --help` lists
// it. Glossary of the names (they are the job keys and, but for two, the object names):
//   RPPPath / EXOPath   the REAPER project read and the AviUtl object file (.exo) written
//   fps, SrcPosition    frame rate of the AviUtl project, playback start of the source clip
//   SrcPath, Track      the source clip written into every object, the track numbers taken
//   Is..., clipping     check boxes whose "1"/"0" the conversion writes or obeys
//   PlaceAsImage, AlternateLayers, NoGap   check boxes the conversion reads from the window
//   SkipMuted           leaves muted items out before placement
//   FollowItems         each object plays from its take's offset, at its rate and direction
//   ItemVideoFiles      each object shows its take's own picture file
//   RegionTexts, NoteTexts, TakeNameTexts   text objects of regions, empty items' notes, takes
//   TextStyleFile       a text object copied from AviUtl or AviUtl2 that the texts look like
//   X ... ZCenter       the drawing section's values
//   EffectFile, Script  the effect file imported and the script-control text
namespace sequora {

// Where a field's value goes when the run button copies the window (or a job is read).
enum class FieldKind {
  Text,       // an entry; its exact text into a MyDict text member
  Flag,       // a check box; "1" or "0" into a MyDict text member
  Option,     // a check box; into a bool of WindowInputs
  InputText,  // an entry or the script box; into a text of WindowInputs
  Track,      // the track entry; its text, parsed by the run button
};

// The fields in the order of the table (and of `--help`). Field values index arrays.
enum class Field : std::size_t {
  RPPPath,
  EXOPath,
  fps,
  SrcPath,
  SrcPosition,
  Track,
  IsAddFilterAsMediaObj,
  IsAlpha,
  IsLoop,
  clipping,
  IsFlipHEvenObj,
  IsExSet,
  PlaceAsImage,
  AlternateLayers,
  NoGap,
  SkipMuted,
  FollowItems,
  ItemVideoFiles,
  RegionTexts,
  NoteTexts,
  TakeNameTexts,
  TextStyleFile,
  X,
  Y,
  Z,
  Size,
  Alpha,
  Rotation,
  XRotation,
  YRotation,
  ZRotation,
  XCenter,
  YCenter,
  ZCenter,
  EffectFile,
  Script,
};
inline constexpr std::size_t kFieldCount = static_cast<std::size_t>(Field::Script) + 1;

struct SettingField {
  Field field;
  std::string_view key;         // the job file's key
  std::string_view objectName;  // the window control's object name
  std::string_view caption;     // the check box's caption or the entry's label
  FieldKind kind;
  std::string MyDict::*setting = nullptr;      // Text, Flag
  bool WindowInputs::*option = nullptr;        // Option
  std::string WindowInputs::*input = nullptr;  // InputText
  // A relative path in a job file is taken from the job file's folder.
  bool jobPath = false;
  // Its line of `sequora-cli --help`, after the key; neighbouring fields with the same text
  // share one line.
  std::string_view help;
  // The window has a control for it; a field without one keeps its initial value there and
  // is set only by job files.
  bool inWindow = true;
};

// Every field, in the order of Field.
std::span<const SettingField> SettingFields();
const SettingField& FieldInfo(Field field);
// By job key; nullptr for a key that is no field.
const SettingField* FindFieldByKey(std::string_view key);

// Whether the field is a check box (and a job gives it as true/false).
bool IsCheck(const SettingField& field);

// The value one control holds: the text of an entry or the script box, the state of a check
// box (the other member is unused).
struct FieldValue {
  std::string text;
  bool checked = false;
};

// What the window shows at start: the initial texts of MyDict, every box unticked.
FieldValue InitialValue(Field field);

// Copies one value where the run button puts it: into dict, trackText or inputs.
void StoreField(const SettingField& field, const FieldValue& value, MyDict& dict,
                std::string& trackText, WindowInputs& inputs);

// The key table of `sequora-cli --help`: one line per field (fields with the same help text
// share it), each ending in a line break.
std::string FieldHelp();

}  // namespace sequora
