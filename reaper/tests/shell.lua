-- What the Lua suites ask of the shell on this machine (not of REAPER): quoting a word for
-- /bin/sh, running a command for its output and exit status, and reading a file whole.
local Shell = {}

function Shell.Sh(word)
  return "'" .. word:gsub("'", "'\\''") .. "'"
end

function Shell.Run(command)
  local pipe = io.popen(command)
  local out = pipe:read("a")
  local _, _, status = pipe:close()
  return out, status
end

function Shell.Read(path)
  local file = io.open(path, "rb")
  if not file then return nil end
  local bytes = file:read("a")
  file:close()
  return bytes
end

return Shell
