-- A matrix multiply: two 120x120 matrices of floats, multiplied row by row, twice over, four times.
local function matrix(n, scale)
    local rows = {}
    for i = 0, n - 1 do
        local row = {}
        for j = 0, n - 1 do
            row[#row + 1] = (i * j + i + 1) % 17 * scale
        end
        rows[#rows + 1] = row
    end
    return rows
end

local function multiply(a, b)
    local n = #a
    local product = {}
    for i = 1, n do
        local row = a[i]
        local out = {}
        for j = 1, n do
            out[j] = 0.0
        end
        for k = 1, n do
            local factor = row[k]
            local other = b[k]
            for j = 1, n do
                out[j] = out[j] + factor * other[j]
            end
        end
        product[#product + 1] = out
    end
    return product
end

local function main()
    local n = 120
    local a = matrix(n, 0.5)
    local b = matrix(n, 0.25)
    local c = {}
    local trace = 0.0
    for _ = 1, 4 do
        c = multiply(multiply(a, b), a)
        for i = 1, n do
            trace = trace + c[i][i]
        end
    end
    print(string.format("%.4f %.4f %.4f", trace, c[8][12], c[n][1]))
end

main()
