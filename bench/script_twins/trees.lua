-- Binary trees: builds and walks many short-lived trees beside one that lives long.
local function make(depth)
    if depth == 0 then
        return {left = nil, right = nil}
    end
    return {left = make(depth - 1), right = make(depth - 1)}
end

local function check(node)
    if node.left and node.right then
        return 1 + check(node.left) + check(node.right)
    end
    return 1
end

local function main()
    local max_depth = 14
    local long_lived = make(max_depth)
    local depth = 4
    while depth <= max_depth do
        local iterations = 1 << (max_depth - depth + 4)
        local total = 0
        for _ = 1, iterations do
            total = total + check(make(depth))
        end
        print(string.format("%d trees of depth %d check %d", iterations, depth, total))
        depth = depth + 2
    end
    print(string.format("long lived tree of depth %d check %d", max_depth, check(long_lived)))
end

main()
