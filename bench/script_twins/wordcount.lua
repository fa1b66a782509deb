-- A word count: writes a text of lines, then counts its lines and words and the words that recur most.
local function main()
    local vocabulary = {
        "ve", "bir", "bu", "da", "için", "çok", "daha", "gibi", "ile", "ama", "kovra", "betik", "pencere", "dosya",
        "ekran", "klavye",
    }
    local text = {}
    local seed = 7
    for _ = 1, 60000 do
        for word = 0, 11 do
            seed = (seed * 1103515245 + 12345) % 2147483648
            if word > 0 then
                text[#text + 1] = " "
            end
            text[#text + 1] = vocabulary[seed // 65536 % 16 + 1]
            if seed % 5 == 0 then
                text[#text + 1] = tostring(seed % 100)
            end
        end
        text[#text + 1] = "\n"
    end
    text = table.concat(text)

    local lines = 0
    local words = 0
    local counts = {}
    for line in text:gmatch("[^\n]+") do
        lines = lines + 1
        for word in line:gmatch("%S+") do
            words = words + 1
            counts[word] = (counts[word] or 0) + 1
        end
    end

    local ranking = {}
    for word, count in pairs(counts) do
        ranking[#ranking + 1] = {-count, word}
    end
    table.sort(ranking, function(a, b) return a[1] < b[1] or (a[1] == b[1] and a[2] < b[2]) end)
    print(string.format("%d %d %d %s %d %s", lines, words, #ranking, ranking[1][2], -ranking[1][1], ranking[2][2]))
end

main()
