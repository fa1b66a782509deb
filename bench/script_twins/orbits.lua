-- Floats in structs: five bodies that attract each other.
local Body = {}
Body.__index = Body

function Body.new(x, y, vx, vy, mass)
    return setmetatable({x = x, y = y, vx = vx, vy = vy, mass = mass}, Body)
end

function Body:advance(dt)
    self.x = self.x + self.vx * dt
    self.y = self.y + self.vy * dt
end

local function step(bodies, dt)
    for i = 1, #bodies do
        for j = i + 1, #bodies do
            local dx = bodies[i].x - bodies[j].x
            local dy = bodies[i].y - bodies[j].y
            local squared = dx * dx + dy * dy + 0.01
            local pull = dt / (squared * math.sqrt(squared))
            bodies[i].vx = bodies[i].vx - dx * bodies[j].mass * pull
            bodies[i].vy = bodies[i].vy - dy * bodies[j].mass * pull
            bodies[j].vx = bodies[j].vx + dx * bodies[i].mass * pull
            bodies[j].vy = bodies[j].vy + dy * bodies[i].mass * pull
        end
    end
    for _, body in ipairs(bodies) do
        body:advance(dt)
    end
end

local function main()
    local bodies = {Body.new(0.0, 0.0, 0.0, 0.0, 100.0)}
    for n = 1, 4 do
        local radius = n * 4.0
        bodies[#bodies + 1] = Body.new(radius, 0.0, 0.0, math.sqrt(100.0 / radius), 0.01)
    end
    for _ = 1, 100000 do
        step(bodies, 0.001)
    end
    print(string.format("%.9f %.9f", bodies[5].x, bodies[5].y))
end

main()
