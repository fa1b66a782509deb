-- A small parser: writes arithmetic expressions, then reads each back by recursive descent and evaluates it.
local MODULUS = 1000003

local Writer = {}
Writer.__index = Writer

function Writer.new(seed)
    return setmetatable({seed = seed, out = {}}, Writer)
end

function Writer:random()
    self.seed = (self.seed * 1103515245 + 12345) % 2147483648
    return self.seed // 65536
end

function Writer:expression(depth)
    local choice = self:random() % 5
    if depth == 0 or choice == 0 then
        local number = self:random() % 1000
        self.out[#self.out + 1] = tostring(number)
    elseif choice == 1 then
        self.out[#self.out + 1] = "("
        self:expression(depth - 1)
        self.out[#self.out + 1] = ")"
    else
        self:expression(depth - 1)
        self.out[#self.out + 1] = choice == 2 and "*" or "+"
        self:expression(depth - 1)
    end
end

local Parser = {}
Parser.__index = Parser

function Parser.new(text)
    return setmetatable({text = text, at = 1}, Parser)
end

function Parser:peek()
    if self.at <= #self.text then
        return string.byte(self.text, self.at)
    end
    return 0
end

local ZERO, NINE, OPEN, TIMES, PLUS = string.byte("09(*+", 1, 5)

function Parser:number()
    local value = 0
    while self:peek() >= ZERO and self:peek() <= NINE do
        value = value * 10 + (self:peek() - ZERO)
        self.at = self.at + 1
    end
    return value
end

function Parser:atom()
    if self:peek() == OPEN then
        self.at = self.at + 1
        local value = self:sum()
        self.at = self.at + 1
        return value
    end
    return self:number()
end

function Parser:product()
    local value = self:atom()
    while self:peek() == TIMES do
        self.at = self.at + 1
        value = value * self:atom() % MODULUS
    end
    return value
end

function Parser:sum()
    local value = self:product()
    while self:peek() == PLUS do
        self.at = self.at + 1
        value = (value + self:product()) % MODULUS
    end
    return value
end

local function main()
    local writer = Writer.new(42)
    local total = 0
    local length = 0
    for _ = 1, 6000 do
        writer.out = {}
        writer:expression(9)
        local text = table.concat(writer.out)
        length = length + #text
        local parser = Parser.new(text)
        total = (total + parser:sum()) % MODULUS
    end
    print(string.format("%d %d", length, total))
end

main()
