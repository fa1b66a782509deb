-- Strings and a map: writes lines of words, splits them again and counts the words.
local function main()
    local stems = {"Kovra", "Betik", "Pencere", "Dosya", "Derleyici", "Klavye", "Ekran"}
    local counts = {}
    local seed = 1
    for _ = 1, 80000 do
        local line = ""
        for _ = 1, 10 do
            seed = (seed * 1103515245 + 12345) % 2147483648
            line = line .. string.format("%s%d ", stems[seed % 7 + 1], seed // 65536 % 1000)
        end
        for word in line:gmatch("%S+") do
            local key = word:lower()
            counts[key] = (counts[key] or 0) + 1
        end
    end

    local ranking = {}
    for word, count in pairs(counts) do
        ranking[#ranking + 1] = {-count, word}
    end
    table.sort(ranking, function(a, b) return a[1] < b[1] or (a[1] == b[1] and a[2] < b[2]) end)
    print(string.format("%d %s %d", #ranking, ranking[1][2], -ranking[1][1]))
end

main()
