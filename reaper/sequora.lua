-- Sequora inside REAPER: the shared part of the three actions (AviUtlに送る, 書き出す, 設定).
-- An action loads this file from its own folder and calls Send, Write or Settings with that
-- folder. The conversion itself is the headless converter shipped beside these scripts
-- (bin/sequora-cli.exe on Windows, bin/sequora-cli on Linux), given a job file in JSON.
--
-- Plain Lua 5.4 as REAPER embeds it: nothing but the reaper table and the standard library.

local M = {}

-- The project's options live in its extended state under this name, so they travel with the
-- .rpp; the converter's path is the machine's, kept in REAPER's own extended state.
M.kSection = "Sequora"

-- How long one run of the converter may take before REAPER gives up on it. A million items
-- convert in about a second; a minute leaves room for a slow disk.
M.kTimeoutMs = 60000

local kTitles = {
  send = "Sequora: AviUtlに送る",
  write = "Sequora: 書き出す",
  settings = "Sequora: 設定",
}

-- The options of 設定, in the dialog's order: the extended-state key, the caption, the default,
-- and the job key a flag is written to.
M.kOptions = {
  { key = "Output", caption = "出力ファイル名 (空ならプロジェクト名)", default = "" },
  { key = "Format", caption = "形式 (exo / object)", default = "exo" },
  { key = "Fps", caption = "FPS (project / AviUtl / 数値)", default = "project" },
  { key = "Tracks", caption = "トラック (all / selected)", default = "all" },
  { key = "PlaceAsImage", caption = "画像として配置(β) (1/0)", default = "0", job = "PlaceAsImage" },
  { key = "AlternateLayers", caption = "偶数番目Objを別レイヤ配置 (1/0)", default = "0",
    job = "AlternateLayers" },
  { key = "NoGap", caption = "隙間なく配置 (1/0)", default = "0", job = "NoGap" },
  { key = "SkipMuted", caption = "ミュートしたアイテムを除く (1/0)", default = "0", job = "SkipMuted" },
  { key = "FollowItems", caption = "アイテムの再生位置と速度に合わせる (1/0)", default = "0",
    job = "FollowItems" },
  { key = "ItemVideoFiles", caption = "アイテムの動画ファイルを使う (1/0)", default = "0",
    job = "ItemVideoFiles" },
  -- The project's words as text objects: three flags kept one by one, as the job has them,
  -- but typed on one line of the dialog (its group), which holds at most 16 lines.
  { key = "RegionTexts", caption = "リージョン名を文字に", default = "0", job = "RegionTexts",
    group = "Texts", word = "リージョン名", aliases = { "リージョン", "region", "regions" } },
  { key = "NoteTexts", caption = "ノートを文字に", default = "0", job = "NoteTexts",
    group = "Texts", word = "ノート", aliases = { "note", "notes" } },
  { key = "TakeNameTexts", caption = "テイク名を文字に", default = "0", job = "TakeNameTexts",
    group = "Texts", word = "テイク名", aliases = { "テイク", "take", "takes" } },
  { key = "TextStyleFile", caption = "文字の見本 (.exo/.exa/.object、空なら白の縁取り文字)",
    default = "", path = "TextStyleFile" },
  { key = "EffectFile", caption = "効果ファイル (空なら使わない)", default = "",
    path = "EffectFile" },
  { key = "StyleFile", caption = "スタイルファイル (ジョブの雛形 .json)", default = "" },
}
-- Lines of the dialog that hold several options: the caption, and the words a line may hold.
M.kGroups = {
  Texts = { caption = "文字にするもの (リージョン名 ノート テイク名、空ならなし)" },
}
-- Not a project option: where this machine's converter is, when not the one shipped here.
M.kConverterKey = "Converter"
M.kConverterCaption = "変換プログラム (空なら同梱のもの)"

-- The keys the action writes into every job; a style file's own values for them give way.
local kOwnedKeys = { RPPPath = true, EXOPath = true, fps = true, Track = true, EffectFile = true,
  TextStyleFile = true }

------------------------------------------------------------------------------------------------
-- JSON: the job is written as UTF-8 JSON, the style file and --check's line are read.

local Null = setmetatable({}, { __tostring = function() return "null" end })
M.Null = Null

-- An object keeps its keys in order, so that a style file's keys are written back as given.
local function NewObject()
  return { keys = {}, values = {}, isObject = true }
end

local function Put(object, key, value)
  if object.values[key] == nil then
    object.keys[#object.keys + 1] = key
  end
  object.values[key] = value
end
M.NewObject = NewObject
M.Put = Put

local function Fail(text)
  error({ sequora = text }, 0)
end

local kEscapes = { ['"'] = '"', ["\\"] = "\\", ["/"] = "/", b = "\b", f = "\f", n = "\n", r = "\r",
  t = "\t" }

-- Decodes one JSON text; numbers are kept as their text ({number = "30"}). Raises a
-- {sequora = message} on text that is not JSON, naming where.
function M.DecodeJson(text, label)
  local at = 1
  local function Bad(what)
    Fail(label .. " を JSON として読めません (" .. at .. " バイト目: " .. what .. ")")
  end
  local function Space()
    at = text:find("[^ \t\r\n]", at) or #text + 1
  end
  local Value
  local function String()
    at = at + 1
    local parts = {}
    while true do
      local stop = text:find('["\\%c]', at)
      if not stop then Bad("文字列が閉じていません") end
      parts[#parts + 1] = text:sub(at, stop - 1)
      local c = text:sub(stop, stop)
      at = stop + 1
      if c == '"' then break end
      if c ~= "\\" then Bad("文字列の中の制御文字") end
      local e = text:sub(at, at)
      if kEscapes[e] then
        parts[#parts + 1] = kEscapes[e]
        at = at + 1
      elseif e == "u" then
        local hex = text:match("^%x%x%x%x", at + 1)
        if not hex then Bad("\\u の後に 16 進 4 桁がありません") end
        local code = tonumber(hex, 16)
        at = at + 5
        if code >= 0xD800 and code <= 0xDBFF then
          local low = text:match("^\\u(%x%x%x%x)", at)
          local lowCode = low and tonumber(low, 16)
          if not lowCode or lowCode < 0xDC00 or lowCode > 0xDFFF then Bad("対のないサロゲート") end
          code = 0x10000 + (code - 0xD800) * 0x400 + (lowCode - 0xDC00)
          at = at + 6
        elseif code >= 0xDC00 and code <= 0xDFFF then
          Bad("対のないサロゲート")
        end
        parts[#parts + 1] = utf8.char(code)
      else
        Bad("知らないエスケープ")
      end
    end
    return table.concat(parts)
  end
  function Value()
    Space()
    local c = text:sub(at, at)
    if c == "{" then
      local object = NewObject()
      at = at + 1
      Space()
      if text:sub(at, at) == "}" then
        at = at + 1
        return object
      end
      while true do
        Space()
        if text:sub(at, at) ~= '"' then Bad("キーがありません") end
        local key = String()
        if object.values[key] ~= nil then Bad("キー「" .. key .. "」が二度あります") end
        Space()
        if text:sub(at, at) ~= ":" then Bad("「:」がありません") end
        at = at + 1
        Put(object, key, Value())
        Space()
        c = text:sub(at, at)
        at = at + 1
        if c == "}" then return object end
        if c ~= "," then Bad("「,」か「}」がありません") end
      end
    elseif c == "[" then
      local array = { isArray = true }
      at = at + 1
      Space()
      if text:sub(at, at) == "]" then
        at = at + 1
        return array
      end
      while true do
        array[#array + 1] = Value()
        Space()
        c = text:sub(at, at)
        at = at + 1
        if c == "]" then return array end
        if c ~= "," then Bad("「,」か「]」がありません") end
      end
    elseif c == '"' then
      return String()
    end
    for word, value in pairs({ ["true"] = true, ["false"] = false, null = Null }) do
      if text:sub(at, at + #word - 1) == word then
        at = at + #word
        return value
      end
    end
    local number = text:match("^-?%d+%.?%d*[eE]?[-+]?%d*", at)
    if number and number ~= "" and number ~= "-" then
      at = at + #number
      return { number = number }
    end
    Bad("値がありません")
  end
  if type(text) ~= "string" or utf8.len(text) == nil then
    Fail(label .. " は UTF-8 ではありません")
  end
  if text:sub(1, 3) == "\239\187\191" then at = 4 end
  local value = Value()
  Space()
  if at <= #text then Bad("値の後に余分な文字があります") end
  return value
end

local function EncodeString(text)
  return '"' .. text:gsub('[%c"\\]', function(c)
    if c == '"' then return '\\"' end
    if c == "\\" then return "\\\\" end
    if c == "\n" then return "\\n" end
    if c == "\r" then return "\\r" end
    if c == "\t" then return "\\t" end
    return string.format("\\u%04x", c:byte())
  end) .. '"'
end

-- UTF-8 JSON, one key per line at the top so that a person can read the job file.
function M.EncodeJson(value, indent)
  indent = indent or ""
  local kind = type(value)
  if kind == "string" then
    if utf8.len(value) == nil then Fail("UTF-8 でない文字列は JSON に書けません") end
    return EncodeString(value)
  elseif kind == "boolean" then
    return value and "true" or "false"
  elseif value == Null then
    return "null"
  elseif kind == "table" and value.number then
    return value.number
  elseif kind == "table" and value.isObject then
    if #value.keys == 0 then return "{}" end
    local inner = indent .. "  "
    local lines = {}
    for _, key in ipairs(value.keys) do
      lines[#lines + 1] = inner .. EncodeString(key) .. ": " ..
          M.EncodeJson(value.values[key], inner)
    end
    return "{\n" .. table.concat(lines, ",\n") .. "\n" .. indent .. "}"
  elseif kind == "table" then
    local items = {}
    for i, item in ipairs(value) do items[i] = M.EncodeJson(item, indent) end
    return "[" .. table.concat(items, ", ") .. "]"
  end
  Fail("JSON に書けない値です: " .. tostring(value))
end

------------------------------------------------------------------------------------------------
-- Paths and the platform.

function M.IsWindows()
  return (reaper.GetOS() or ""):match("^Win") ~= nil
end

local function Separator()
  return M.IsWindows() and "\\" or "/"
end

-- The folder of a file, with its separator at the end; "" when it has none.
function M.FolderOf(path)
  return path:match("^(.*[/\\])") or ""
end

local function FileName(path)
  return path:match("([^/\\]*)$")
end

local function Join(folder, name)
  if folder == "" or folder:match("[/\\]$") then return folder .. name end
  return folder .. Separator() .. name
end

local function IsAbsolute(path)
  if M.IsWindows() then
    return path:match("^%a:[/\\]") ~= nil or path:match("^[/\\][/\\]") ~= nil
  end
  return path:sub(1, 1) == "/"
end

local function Exists(path)
  if reaper.file_exists then return reaper.file_exists(path) end
  local file = io.open(path, "rb")
  if file then file:close() end
  return file ~= nil
end

local function ReadFile(path)
  local file = io.open(path, "rb")
  if not file then return nil end
  local bytes = file:read("a")
  file:close()
  return bytes
end

local function WriteFile(path, bytes)
  local file, why = io.open(path, "wb")
  if not file then return nil, why end
  local ok, writeWhy = file:write(bytes)
  local closed = file:close()
  if not ok or not closed then return nil, writeWhy or "書き込めませんでした" end
  return true
end

------------------------------------------------------------------------------------------------
-- Running the converter without a shell.

-- Quoted for Windows' CommandLineToArgvW, which is how sequora-cli.exe reads its command line:
-- backslashes are literal except before a quote, where each must be doubled and the quote
-- escaped. The first word (the program) is read up to its closing quote with no escapes at all.
function M.QuoteWindowsArgument(word, isProgram)
  if word:find("[%z\1-\31]") then
    return nil, "制御文字を含むパスは渡せません"
  end
  if isProgram then
    if word:find('"', 1, true) then return nil, "「\"」を含むパスは渡せません" end
    return '"' .. word .. '"'
  end
  if word ~= "" and not word:find('[ \t"]') then return word end
  local out = { '"' }
  local backslashes = 0
  for i = 1, #word do
    local c = word:sub(i, i)
    if c == "\\" then
      backslashes = backslashes + 1
    else
      out[#out + 1] = string.rep("\\", c == '"' and 2 * backslashes + 1 or backslashes)
      out[#out + 1] = c
      backslashes = 0
    end
  end
  out[#out + 1] = string.rep("\\", 2 * backslashes)
  out[#out + 1] = '"'
  return table.concat(out)
end

-- Quoted for REAPER's ExecProcess outside Windows: it runs the program itself, no shell, and
-- splits the line at spaces, where a word in ', " or ` quotes keeps its spaces and nothing is
-- ever escaped. So each word goes inside a quote it does not contain; a word holding all three
-- quotes (or a control character, which may split it) cannot be passed and is refused.
function M.QuotePosixArgument(word)
  if word:find("[%z\1-\31\127]") then
    return nil, "制御文字を含むパスは渡せません"
  end
  for _, quote in ipairs({ '"', "'", "`" }) do
    if not word:find(quote, 1, true) then return quote .. word .. quote end
  end
  return nil, "「\"」「'」「`」をすべて含むパスは渡せません"
end

-- The command line REAPER is given for the program and its arguments; nil and the reason when
-- one of them cannot be passed exactly.
function M.CommandLine(program, args)
  local windows = M.IsWindows()
  local words = {}
  for i, word in ipairs({ program, table.unpack(args) }) do
    local quoted, why
    if windows then
      quoted, why = M.QuoteWindowsArgument(word, i == 1)
    else
      quoted, why = M.QuotePosixArgument(word)
    end
    if not quoted then return nil, why .. ": " .. word end
    words[#words + 1] = quoted
  end
  return table.concat(words, " ")
end

-- Runs the converter and returns its exit status and everything REAPER caught of its output;
-- nil and a reason when it could not be run or did not end in time.
function M.RunConverter(program, args)
  local line, why = M.CommandLine(program, args)
  if not line then return nil, why end
  local answer = reaper.ExecProcess(line, M.kTimeoutMs)
  if answer == nil then
    return nil, "変換プログラムを起動できなかったか、" .. (M.kTimeoutMs // 1000) ..
        " 秒以内に終わりませんでした: " .. program
  end
  local status, output = answer:match("^(%-?%d+)\r?\n?(.*)$")
  if not status then
    return nil, "変換プログラムの結果を読めません: " .. answer
  end
  return tonumber(status), output
end

------------------------------------------------------------------------------------------------
-- Settings.

local function Flag(text)
  local t = (text or ""):lower():gsub("^%s+", ""):gsub("%s+$", "")
  if t == "1" or t == "true" or t == "on" or t == "yes" or t == "はい" then return "1" end
  if t == "0" or t == "false" or t == "off" or t == "no" or t == "いいえ" or t == "" then
    return "0"
  end
  return nil
end

-- The project's options as stored, defaults where nothing is stored.
function M.LoadSettings(project)
  local settings = {}
  for _, option in ipairs(M.kOptions) do
    local ok, value = reaper.GetProjExtState(project, M.kSection, option.key)
    settings[option.key] = (ok and ok > 0 and value ~= "") and value or option.default
  end
  return settings
end

function M.SaveSettings(project, settings)
  for _, option in ipairs(M.kOptions) do
    reaper.SetProjExtState(project, M.kSection, option.key, settings[option.key] or option.default)
  end
end

-- Checks and normalises what was typed into 設定; nil and the reason for the first bad value.
function M.NormaliseSettings(typed)
  local settings = {}
  for _, option in ipairs(M.kOptions) do
    local value = (typed[option.key] or ""):gsub("^%s+", ""):gsub("%s+$", "")
    if option.job then
      value = Flag(value)
      if not value then return nil, option.caption .. " には 1 か 0 を入れてください" end
    end
    settings[option.key] = value
  end
  local format = settings.Format:lower():gsub("^%.", "")
  if format == "" then format = "exo" end
  if format ~= "exo" and format ~= "object" then
    return nil, "形式は exo (AviUtl) か object (AviUtl2) です: " .. settings.Format
  end
  settings.Format = format
  local fps = settings.Fps:lower()
  if fps == "" or fps == "project" or fps == "プロジェクト" then
    settings.Fps = "project"
  elseif fps == "aviutl" or fps == "editor" then
    settings.Fps = "editor"
  elseif not settings.Fps:match("^%d+%.?%d*$") or tonumber(settings.Fps) == 0 then
    return nil, "FPS は project、AviUtl、または正の数です: " .. settings.Fps
  end
  local tracks = settings.Tracks:lower()
  if tracks == "" or tracks == "all" or tracks == "すべて" then
    settings.Tracks = "all"
  elseif tracks == "selected" or tracks == "選択" then
    settings.Tracks = "selected"
  else
    return nil, "トラックは all (すべて) か selected (選択中) です: " .. settings.Tracks
  end
  return settings
end

------------------------------------------------------------------------------------------------
-- The job.

-- The rate as the shortest decimal that reads back as the same number: 29.97002997002997.
function M.FpsText(rate)
  if rate == math.floor(rate) then return string.format("%d", rate) end
  for digits = 1, 17 do
    local text = string.format("%." .. digits .. "g", rate)
    if tonumber(text) == rate then return text end
  end
  return string.format("%.17g", rate)
end

-- The selected tracks as the .rpp counts its <TRACK blocks, from 1 ("1,3").
local function SelectedTracks(project)
  local numbers = {}
  for i = 0, reaper.CountSelectedTracks(project) - 1 do
    local track = reaper.GetSelectedTrack(project, i)
    local number = reaper.GetMediaTrackInfo_Value(track, "IP_TRACKNUMBER")
    numbers[#numbers + 1] = string.format("%d", number)
  end
  return table.concat(numbers, ",")
end

-- The object file's path: beside the project unless the name says a folder, with the format's
-- extension in place of any .exo or .object.
function M.OutputPath(projectPath, settings)
  local projectFolder = M.FolderOf(projectPath)
  local name = settings.Output
  if name == "" then
    name = FileName(projectPath):gsub("%.[Rr][Pp][Pp]$", "")
  end
  local lower = name:lower()
  if lower:match("%.exo$") then
    name = name:sub(1, -5)
  elseif lower:match("%.object$") then
    name = name:sub(1, -8)
  end
  name = name .. "." .. settings.Format
  if IsAbsolute(name) then return name end
  return Join(projectFolder, name)
end

local function Resolve(projectPath, path)
  if path == "" or IsAbsolute(path) then return path end
  return Join(M.FolderOf(projectPath), path)
end

-- The job as a JSON object: the style file's values, then what the action decides.
function M.BuildJob(args)
  local settings = args.settings
  local job = NewObject()
  if settings.StyleFile ~= "" then
    local stylePath = Resolve(args.projectPath, settings.StyleFile)
    local bytes = ReadFile(stylePath)
    if not bytes then Fail("スタイルファイルを読めません: " .. stylePath) end
    local style = M.DecodeJson(bytes, "スタイルファイル " .. stylePath)
    if type(style) ~= "table" or not style.isObject then
      Fail("スタイルファイルは JSON のオブジェクト ({...}) にしてください: " .. stylePath)
    end
    for _, key in ipairs(style.keys) do
      local overridden = kOwnedKeys[key]
      for _, option in ipairs(M.kOptions) do
        if option.job == key then overridden = true end
      end
      if not overridden then Put(job, key, style.values[key]) end
    end
  end
  Put(job, "RPPPath", args.projectCopy)
  Put(job, "EXOPath", args.output)
  Put(job, "fps", args.fps)
  Put(job, "Track", args.track)
  for _, option in ipairs(M.kOptions) do
    if option.job then Put(job, option.job, settings[option.key] == "1") end
  end
  -- Paths relative to the project's folder, as the user sees them; the job file itself lies
  -- elsewhere, and the converter would take them from its folder.
  for _, option in ipairs(M.kOptions) do
    if option.path and settings[option.key] ~= "" then
      Put(job, option.path, Resolve(args.projectPath, settings[option.key]))
    end
  end
  return job
end

------------------------------------------------------------------------------------------------
-- Finding the converter.

function M.ConverterName()
  return M.IsWindows() and "sequora-cli.exe" or "sequora-cli"
end

-- The converter to run and nil, or nil and the message saying where it was looked for.
function M.FindConverter(scriptFolder)
  local configured = reaper.GetExtState(M.kSection, M.kConverterKey) or ""
  if configured ~= "" then
    if Exists(configured) then return configured end
    return nil, "設定の変換プログラムが見つかりません: " .. configured ..
        "\n「Sequora: 設定」で直すか、空にして同梱のものを使ってください。"
  end
  local platform = reaper.GetOS() or ""
  if not (platform:match("^Win") or platform:match("^Linux%-x86_64")) then
    return nil, "この環境 (" .. platform .. ") 向けの変換プログラムは同梱されていません。" ..
        "sequora-cli をビルドし、そのパスを「Sequora: 設定」の「" .. M.kConverterCaption ..
        "」に入れてください。"
  end
  local looked = {}
  for _, candidate in ipairs({ Join(Join(scriptFolder, "bin"), M.ConverterName()),
    Join(scriptFolder, M.ConverterName()) }) do
    if Exists(candidate) then return candidate, nil, true end
    looked[#looked + 1] = candidate
  end
  return nil, "変換プログラムが見つかりません。次の場所を探しました:\n" ..
      table.concat(looked, "\n") ..
      "\nReaPack かZIP で入れ直すか、「Sequora: 設定」でパスを指定してください。"
end

------------------------------------------------------------------------------------------------
-- Temporary files.

local function UniqueName()
  return string.format("%d-%06d", os.time(), math.random(0, 999999))
end

-- A private folder for the job files: REAPER's resource folder belongs to the user, where a
-- shared temporary folder would let others plant files under predictable names.
local function WorkFolder()
  local folder = Join(Join(reaper.GetResourcePath(), "Sequora"), "tmp")
  reaper.RecursiveCreateDirectory(folder, 0)
  return folder
end

------------------------------------------------------------------------------------------------
-- The actions.

-- Nothing to show when the user cancelled a question.
local function Show(kind, text)
  if text then reaper.MB(text, kTitles[kind], 0) end
end

local function Lines(text)
  local lines = {}
  for line in (text or ""):gmatch("[^\r\n]+") do lines[#lines + 1] = line end
  return lines
end

-- The one line --check printed, read; nil when it printed none.
local function ReadCheck(output)
  for _, line in ipairs(Lines(output)) do
    if line:sub(1, 1) == "{" then
      local ok, value = pcall(M.DecodeJson, line, "--check")
      if ok and type(value) == "table" and value.isObject then return value.values end
    end
  end
  return nil
end

local function Number(value)
  return type(value) == "table" and value.number or nil
end

local function Summary(check, fps)
  local objects = Number(check.objects)
  if not objects then return "" end
  local text = objects .. " 個のオブジェクト"
  if Number(check.layers) and Number(check.first_frame) then
    text = text .. "、レイヤ 1〜" .. Number(check.layers) .. "、フレーム " ..
        Number(check.first_frame) .. "〜" .. Number(check.last_frame)
  end
  if fps ~= "editor" then text = text .. " (" .. fps .. " fps)" end
  -- --check counts the text objects only when a text option is on.
  if Number(check.texts) and Number(check.text_layers) then
    text = text .. "\nうち文字 " .. Number(check.texts) .. " 個 (" .. Number(check.text_layers) ..
        " レイヤ)"
  end
  local lines = { text }
  if type(check.warnings) == "table" then
    for _, warning in ipairs(check.warnings) do
      -- The rate that --send would refuse was asked about already, in the action's words.
      if type(warning) == "string" and not warning:find("--send", 1, true) then
        lines[#lines + 1] = "注意: " .. warning
      end
    end
  end
  return table.concat(lines, "\n")
end

-- The converter's own lines, for the box; its success line adds nothing to ours.
local function ConverterLines(output)
  local kept = {}
  for _, line in ipairs(Lines(output)) do
    if line:sub(1, 1) ~= "{" and not line:match("^正常終了:") then kept[#kept + 1] = line end
  end
  return table.concat(kept, "\n")
end

local function Append(text, more)
  if more == nil or more == "" then return text end
  return text .. "\n\n" .. more
end

local function Convert(kind, scriptFolder)
  local project, projectPath = reaper.EnumProjects(-1)
  if not projectPath or projectPath == "" then
    return "プロジェクトがまだ保存されていません。一度保存してから実行してください " ..
        "(出力ファイルと素材の場所はプロジェクトのフォルダから決まります)。"
  end
  local settings = M.LoadSettings(project)
  local normalised, why = M.NormaliseSettings(settings)
  if not normalised then
    return "設定が正しくありません: " .. why .. "\n「Sequora: 設定」で直してください。"
  end
  settings = normalised

  local converter, missing, shipped = M.FindConverter(scriptFolder)
  if not converter then return missing end

  local track = ""
  if settings.Tracks == "selected" then
    track = SelectedTracks(project)
    if track == "" then
      return "トラックが選択されていません。変換するトラックを選ぶか、「Sequora: 設定」で" ..
          "トラックを all にしてください。"
    end
  end
  local fps = settings.Fps
  if fps == "project" then
    fps = M.FpsText(reaper.TimeMap_curFrameRate(project))
  end
  local output = M.OutputPath(projectPath, settings)

  -- The project as it is now, unsaved changes included: a copy beside it, so that paths
  -- relative to the project's folder still find the same files. Saving without option 8
  -- writes the copy and leaves the open project's name alone.
  local unique = UniqueName()
  local stem = FileName(projectPath):gsub("%.[Rr][Pp][Pp]$", "")
  local copy = Join(M.FolderOf(projectPath), "." .. stem .. ".sequora-" .. unique .. ".rpp")
  local work = WorkFolder()
  local jobPath = Join(work, "job-" .. unique .. ".json")
  local function Cleanup()
    os.remove(copy)
    os.remove(jobPath)
  end
  local ok, result = pcall(function()
    reaper.Main_SaveProjectEx(project, copy, 0)
    local _, nameAfter = reaper.EnumProjects(-1)
    if nameAfter ~= projectPath then
      Fail("REAPER が開いているプロジェクトの名前を一時コピーの名前に変えてしまいました: " ..
          tostring(nameAfter) .. "\n「名前を付けて保存」で元の名前 " .. projectPath ..
          " に保存し直してください。")
    end
    if not Exists(copy) then
      Fail("今のプロジェクトの一時コピーを書けませんでした: " .. copy ..
          "\nプロジェクトのフォルダに書き込めるか確かめてください。")
    end
    -- Writes the job at a frame rate and reads what --check says of it.
    local function Check(jobFps)
      local job = M.BuildJob({ settings = settings, projectPath = projectPath, projectCopy = copy,
        output = output, fps = jobFps, track = track })
      local written, writeWhy = WriteFile(jobPath, M.EncodeJson(job) .. "\n")
      if not written then
        Fail("ジョブファイルを書けませんでした: " .. jobPath .. " (" .. tostring(writeWhy) .. ")")
      end
      local status, checkOutput = M.RunConverter(converter, { "--check", jobPath })
      local check = status and ReadCheck(checkOutput)
      -- ReaPack and some unpackers drop the executable bit of the shipped converter; chmod is
      -- a program of its own, so this too runs without a shell.
      if not check and shipped and not M.IsWindows() then
        M.RunConverter("/bin/chmod", { "u+x", converter })
        status, checkOutput = M.RunConverter(converter, { "--check", jobPath })
        check = status and ReadCheck(checkOutput)
      end
      if not status then Fail(checkOutput) end
      if not check then
        Fail("変換プログラムが見通しを返しませんでした (終了コード " .. status .. ")。" ..
            Append("", ConverterLines(checkOutput)))
      end
      return check
    end

    local check = Check(fps)
    if check.ok ~= true then
      return "変換できません: " .. tostring(check.error)
    end

    -- Sent only where an editor answers; elsewhere the file is written and its place told.
    local editor = type(check.editor) == "table" and check.editor.isObject and check.editor.values
    local sending = kind == "send" and M.IsWindows() and editor and editor.answered == true
    -- The converter sends no file at another rate than the editor's: asked here, as the window
    -- asks, whether to take the editor's rate.
    local editorFps = sending and fps ~= "editor" and tonumber(Number(editor.fps) or "")
    if editorFps and tonumber(fps) ~= editorFps then
      local name = type(editor.name) == "string" and editor.name or "AviUtl"
      local editorText = type(editor.fps_text) == "string" and editor.fps_text or
          M.FpsText(editorFps)
      local answer = reaper.MB("FPS " .. fps .. " と " .. name .. " のプロジェクトのFPS " ..
          editorText .. " が違います。このまま送るとオブジェクトが違うフレームに置かれます。\n\n" ..
          "はい: " .. name .. " のFPS " .. editorText .. " で変換して送る\n" ..
          "いいえ: 送らずに FPS " .. fps .. " で書き出すだけにする\nキャンセル: 何もしない",
          kTitles.send, 3)
      if answer == 6 then
        fps = "editor"
        check = Check(fps)
        if check.ok ~= true then return "変換できません: " .. tostring(check.error) end
      elseif answer == 7 then
        sending = false
      else
        return nil
      end
    end
    local args = sending and { "--send", jobPath } or { jobPath }
    local runStatus, runOutput = M.RunConverter(converter, args)
    if not runStatus then Fail(runOutput) end
    local said = ConverterLines(runOutput)
    local summary = Summary(check, fps)
    -- The converter's line of a file written; with --send, a send it knows would be refused
    -- writes nothing, and one the editor turns down leaves the file written.
    local written = runOutput:find("^正常終了:") or runOutput:find("\n正常終了:")
    if runStatus ~= 0 then
      if said == "" then said = "(変換プログラムのメッセージを受け取れませんでした)" end
      local head = "変換に失敗しました (終了コード " .. runStatus .. ")。"
      if sending and written then
        head = "書き出しましたが、AviUtl には置けませんでした: " .. output
      elseif sending then
        head = "AviUtl に送れませんでした (終了コード " .. runStatus .. ")。"
      end
      return Append(head, said)
    end
    if sending then
      return Append(Append("書き出して AviUtl に送りました: " .. output, said), summary)
    end
    local head = "書き出しました: " .. output
    if kind == "send" and not M.IsWindows() then
      head = head .. "\nAviUtl に送れるのは Windows だけです。ファイルを AviUtl の" ..
          "タイムラインに置いてください。"
    elseif kind == "send" and not editor then
      head = head .. "\nAviUtl (GCMZDrops 入り) か AviUtl2 が起動していないので送っていません。" ..
          "ファイルをタイムラインに置いてください。"
    elseif kind == "send" and editor.answered ~= true then
      head = head .. "\nAviUtl が応答しないので送っていません。ファイルをタイムラインに置いてください。"
    elseif kind == "send" then
      head = head .. "\n送っていません。"
    end
    return Append(Append(head, said), summary)
  end)
  Cleanup()
  if ok then return result end
  if type(result) == "table" and result.sequora then return result.sequora end
  error(result, 0)
end

-- The actions themselves: each shows one box in Japanese, whatever happened.
function M.Send(scriptFolder)
  Show("send", Convert("send", scriptFolder))
end

function M.Write(scriptFolder)
  Show("write", Convert("write", scriptFolder))
end

-- The lines of 設定's dialog, in order: an option of its own on each, except that the options
-- of a group share the line where the first of them stands.
function M.DialogLines()
  local lines, groups = {}, {}
  for _, option in ipairs(M.kOptions) do
    local line = option.group and groups[option.group]
    if line then
      line.options[#line.options + 1] = option
    else
      line = { caption = option.group and M.kGroups[option.group].caption or option.caption,
        group = option.group, options = { option } }
      lines[#lines + 1] = line
      if option.group then groups[option.group] = line end
    end
  end
  return lines
end

-- What each line shows of the settings: a group names the words of its options that are on.
function M.DialogValues(settings)
  local values = {}
  for i, line in ipairs(M.DialogLines()) do
    if line.group then
      local words = {}
      for _, option in ipairs(line.options) do
        if Flag(settings[option.key]) == "1" then words[#words + 1] = option.word end
      end
      values[i] = table.concat(words, " ")
    else
      values[i] = settings[line.options[1].key] or ""
    end
  end
  return values
end

-- The options typed on the dialog's lines, by key; nil and the reason for a word of a group
-- that names none of its options.
function M.ReadDialogValues(values)
  local typed = {}
  for i, line in ipairs(M.DialogLines()) do
    local value = values[i] or ""
    if line.group then
      for _, option in ipairs(line.options) do typed[option.key] = "0" end
      -- Japanese separators are several bytes each, so they become blanks before splitting.
      local spaced = value:gsub("、", " "):gsub("，", " "):gsub("・", " "):gsub("　", " ")
      for word in spaced:gmatch("[^%s,/]+") do
        local lower, found = word:lower(), nil
        for _, option in ipairs(line.options) do
          if lower == option.word then found = option end
          for _, alias in ipairs(option.aliases or {}) do
            if lower == alias then found = option end
          end
        end
        if not found then
          local words = {}
          for _, option in ipairs(line.options) do words[#words + 1] = option.word end
          return nil, line.caption .. " に書けるのは " .. table.concat(words, "、") ..
              " です: " .. word
        end
        typed[found.key] = "1"
      end
    else
      typed[line.options[1].key] = value
    end
  end
  return typed
end

-- 設定: REAPER's own input dialog, one line per option (or group), until the values are right
-- or it is cancelled. The values are separated by a line feed, which no single-line entry can
-- hold.
function M.Settings()
  local project = reaper.EnumProjects(-1)
  local shown = M.DialogValues(M.LoadSettings(project))
  local lines = M.DialogLines()
  shown[#lines + 1] = reaper.GetExtState(M.kSection, M.kConverterKey) or ""
  while true do
    local captions, values = {}, {}
    for i, line in ipairs(lines) do
      captions[i] = line.caption
      values[i] = shown[i] or ""
    end
    captions[#captions + 1] = M.kConverterCaption
    values[#values + 1] = shown[#lines + 1] or ""
    for i, value in ipairs(values) do
      if value:find("[\r\n]") then values[i] = "" end
    end
    -- Captions are separated by commas whatever the separator; the values by the separator.
    local ok, answer = reaper.GetUserInputs(kTitles.settings, #captions,
      table.concat(captions, ",") .. ",separator=\n,extrawidth=240", table.concat(values, "\n"))
    if not ok then return end
    shown = {}
    for field in (answer .. "\n"):gmatch("([^\n]*)\n") do shown[#shown + 1] = field end
    local converter = (shown[#lines + 1] or ""):gsub("^%s+", ""):gsub("%s+$", "")
    local typed, why = M.ReadDialogValues(shown)
    local settings
    if typed then settings, why = M.NormaliseSettings(typed) end
    if settings then
      M.SaveSettings(project, settings)
      reaper.SetExtState(M.kSection, M.kConverterKey, converter, true)
      return
    end
    Show("settings", why)
  end
end

return M
