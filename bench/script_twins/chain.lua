-- An iterator chain: a range and a list through filter, map, enumerate, zip, skip, count and sum.
local function main()
    local total = 0
    for round = 0, 149 do
        local keep = function(n) return n % 3 ~= round % 3 end
        local square = function(n) return n * n % 1000 end
        local squares = {}
        for n = 0, 9999 do
            if keep(n) then squares[#squares + 1] = square(n) end
        end
        local weigh = function(i, s) return i * s % 7 end
        local weighted = 0
        for i = 1, #squares do
            weighted = weighted + weigh(i - 1, squares[i])
        end
        local ascending = function(a, b) return a < b end
        local rising = 0
        for i = 1, #squares - 1 do
            if ascending(squares[i], squares[i + 1]) then rising = rising + 1 end
        end
        total = total + weighted + rising
    end
    print(total)
end

main()
