-- String building: pieces, numbers and characters appended one at a time to texts that grow.
local function main()
    local total = 0
    local tail = ""
    for round = 0, 149 do
        local text = {}
        for n = 0, 3999 do
            text[#text + 1] = string.format("%d:%d", n, n * round % 97)
            text[#text + 1] = n % 2 == 0 and "," or ";"
            if n % 250 == 0 then
                text[#text + 1] = "\n"
            end
        end
        text = table.concat(text)
        total = total + #text
        tail = text:sub(#text - 11)
    end
    print(string.format("%d %s", total, tail))
end

main()
