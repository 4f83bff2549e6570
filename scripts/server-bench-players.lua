-- wrk: every request reads the board as another of the N players the board
-- was filled with (account i's secret is i in 32 hexadecimal digits), so
-- that no cache holds one player's rows.
--   wrk ... -s scripts/server-bench-players.lua URL -- N
local threads = 0
function setup(thread)
  threads = threads + 1
  thread:set("seed", threads)
end

local players = 1
function init(args)
  players = tonumber(args[1]) or 1
  math.randomseed(seed or 1)
end

function request()
  local secret = string.format("%032x", math.random(1, players))
  return wrk.format("GET", nil, { ["Authorization"] = "Bearer " .. secret })
end
