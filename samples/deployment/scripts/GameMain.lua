-- GameMain: the sample game. At start it greets the player by text id and in the current
-- language, reads a row of the asset table, shows the language pack's welcome text, and logs in
-- to the game server over the enciphered TCP channel.

GameMain = GameMain or {}

local pb = require("pb")

local LOGIN_REQUEST_ID = 1001
local LOGIN_REPLY_ID = 1002
local GREETING_TEXT_ID = 1001
local CONNECTED_TEXT_ID = 1002
-- Frames the game runs after its start work before it reports that it is running.
local FRAMES_BEFORE_RUNNING = 5
-- How long the login waits for its reply, in milliseconds: the channel's receive time-out, which the
-- channel holds for its scripts and does not apply itself. A reply that fails its check arrives
-- under another id, so without this the wait would never end.
local LOGIN_TIMEOUT_MS = 10000

local state = {
  pending = 0,       -- start steps still waiting for their callbacks
  frames = 0,
  reported = false,
  channel = nil,
  loginWaited = nil, -- seconds since the login request went out, while its reply is awaited
  endLogin = nil,
}

local function Entry()
  return CS.KTOV_Lumen.Slot.GameEntry.Instance
end

local function Log(text)
  Main.Log("GameMain: " .. text)
end

local function Begin()
  state.pending = state.pending + 1
end

local function Done()
  state.pending = state.pending - 1
end

-- Text by id from the text tables, and the localised greeting of the language sheets.
local function Greet()
  local texts = Entry().TextManager
  local lang = CS.LangManager.GetLangType()
  local greeting = CS.LangManager.GetCurText("Greeting") or "%s"
  Log("[" .. lang .. "] " .. texts:GetText(GREETING_TEXT_ID) .. " " .. string.format(greeting, "player"))
end

-- A row of the asset table, read through the table class's properties.
local function LogAssetRow(id)
  local rows = Entry().TableManager:GetTable("asset_conf").Assets
  if rows:ContainsKey(id) then
    Log("asset_conf row " .. id .. ": " .. rows[id].Path)
  else
    Log("asset_conf has no row " .. id)
  end
end

-- The welcome text of the current language's resource group, by its asset id.
local function ShowWelcome()
  local assets = Entry().AssetExtension
  local id = CS.LangManager.GetLangType() == "cn" and 2 or 1
  Begin()
  assets:LoadAsset(id, function(accessor)
    local text = accessor.AssetObject.text
    Log("welcome text: " .. (text:gsub("%s+$", "")))
    assets:UnloadAsset(accessor)
    Done()
  end, function(accessor, message)
    Log("cannot load the welcome text: " .. tostring(message))
    Done()
  end, nil)
end

local function LoadTables(names, thenDo)
  local tables = Entry().TableManager
  local left = #names
  for _, name in ipairs(names) do
    Begin()
    tables:LoadTable(name, function()
      Done()
      left = left - 1
      if left == 0 then
        thenDo()
      end
    end, function(_, message)
      Log("cannot load the table " .. name .. ": " .. tostring(message))
      Done()
    end, nil)
  end
end

local function OnLoginReply(payload)
  local reply = pb.decode("netutils.RawPacket", payload)
  local kind = reply.rawAny and reply.rawAny.uri or ""
  if kind == "netutils.ErrorResponse" then
    local err = pb.decode("netutils.ErrorResponse", reply.rawAny.raw)
    Log("login refused: " .. tostring(err.message))
    return
  end
  local user, hasToken = "?", false
  for _, entry in ipairs(reply.metadata or {}) do
    local key, value = entry:match("^(%w+)=(.*)$")
    if key == "user" then
      user = value
    elseif key == "token" then
      hasToken = #value > 0
    end
  end
  -- The session token is a secret: only that one arrived is logged.
  Log("login reply: user " .. user .. ", " .. kind .. (hasToken and ", session token received" or ", no token"))
  Log(Entry().TextManager:GetText(CONNECTED_TEXT_ID))
end

-- Connects to the game server and completes the login exchange.
local function Login()
  local entry = Entry()
  local channel = CS.Networks.KtovTcpNetwork(64 * 1024, 1024 * 1024)
  state.channel = channel
  -- The exchange is one start step: it ends with the reply, a failed connect or a closed channel.
  local waiting = true
  local function Finish()
    state.loginWaited = nil
    if waiting then
      waiting = false
      Done()
    end
  end
  state.endLogin = Finish
  channel:ReceiveTimeout(LOGIN_TIMEOUT_MS)
  Begin()
  channel.OnConnect = function(_, result, message)
    if result ~= 0 then
      Log("cannot connect to the game server: " .. tostring(message))
      Finish()
      return
    end
    Log("connected to the game server " .. entry.GameServerUrl .. ":" .. entry.GameServerPort)
    local request = pb.encode("netutils.RawPacket", {
      metadata = { "user=player" },
      rawAny = { uri = "login", passThrough = "sample" },
    })
    channel:SendMessage(LOGIN_REQUEST_ID, 1, request)
    state.loginWaited = 0
  end
  channel.OnClosed = function(_, result, message)
    Log("game server connection closed (" .. tostring(result) .. "): " .. tostring(message))
    Finish()
  end
  channel.ReceivePkgHandle = function(id, seq, payload)
    if id == LOGIN_REPLY_ID then
      OnLoginReply(payload)
      Finish()
    else
      Log("game server message " .. id .. " (" .. #payload .. " bytes)")
    end
  end
  channel:SetHostPort(entry.GameServerUrl, entry.GameServerPort)
  channel:Connect()
end

-- Loads the game's schemas for the "pb" module, then runs what needs them.
local function WithSchemas(thenDo)
  local assets = Entry().AssetExtension
  Begin()
  assets:LoadAsset("Assets/Proto/GameSchemas.bytes", function(accessor)
    local ok, message = pb.load(accessor.AssetObject.bytes)
    assets:UnloadAsset(accessor)
    if ok then
      thenDo()
    else
      Log("cannot load the game schemas: " .. tostring(message))
    end
    Done()
  end, function(_, message)
    Log("cannot load the game schemas: " .. tostring(message))
    Done()
  end, nil)
end

function GameMain.Start()
  Log("started")
  WithSchemas(function()
    LoadTables({ "text_conf", "asset_conf" }, function()
      Greet()
      LogAssetRow(1)
      ShowWelcome()
      Login()
    end)
  end)
end

function GameMain.Update(deltaTime)
  if state.channel then
    state.channel:UpdateNetwork()
  end
  if state.loginWaited then
    state.loginWaited = state.loginWaited + deltaTime
    if state.loginWaited * 1000 >= LOGIN_TIMEOUT_MS then
      Log("no login reply within " .. LOGIN_TIMEOUT_MS .. " ms: giving up the login")
      state.endLogin()
      state.channel:Close()
    end
  end
  state.frames = state.frames + 1
  if not state.reported and state.pending == 0 and state.frames >= FRAMES_BEFORE_RUNNING then
    state.reported = true
    Log("running (frame " .. state.frames .. ")")
  end
end

-- The launch's dialog router hands dialogs to the game once it runs: mode, title, content,
-- confirm text, cancel text, confirm action, cancel action, clear-stack flag.
function GameMain.OpenDialog(mode, title, content, confirmText, cancelText, onConfirm, onCancel, clearStack)
  Log("dialog '" .. tostring(title) .. "': " .. tostring(content))
end

-- Errors the error collector reports, as two one-line texts: message and stack.
function GameMain.TraceError(message, stack)
  Log("error reported: " .. tostring(message))
end

function GameMain.OnApplicationFocus(hasFocus)
end

function GameMain.OnApplicationPause(paused)
end

function GameMain.OnApplicationQuit()
  if state.channel then
    state.channel:Close()
  end
end

-- The Escape key once the game runs.
function CTL_KeyBoardExit()
  Log("escape pressed")
end

return GameMain
