-- Loops and indexing.
local function count_primes(limit)
    local is_prime = {}
    for number = 1, limit do
        is_prime[number] = true
    end
    local count = 0
    for number = 2, limit - 1 do
        if is_prime[number] then
            count = count + 1
            local multiple = number * number
            while multiple < limit do
                is_prime[multiple] = false
                multiple = multiple + number
            end
        end
    end
    return count
end

local function main()
    local total = 0
    for _ = 1, 20 do
        total = total + count_primes(200000)
    end
    print(total)
end

main()
