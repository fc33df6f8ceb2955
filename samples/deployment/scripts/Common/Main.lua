-- Common.Main: the engine's per-frame entry points and the helpers every game module shares.

Main = Main or {}

-- Frames since the game started, counted by Update.
Main.frame = 0

-- Writes a line to the game log (the engine's log when the game exports it, else stdout).
function Main.Log(text)
  print(text)
end

function Update(deltaTime, unscaledDeltaTime)
  Main.frame = Main.frame + 1
  if GameMain and GameMain.Update then
    GameMain.Update(deltaTime)
  end
end

function LateUpdate()
end

function FixedUpdate(fixedDeltaTime)
end

return Main
