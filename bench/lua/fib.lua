-- fib(27), recursive.
local function fib(n)
    if n < 2 then
        return n
    end
    return fib(n - 1) + fib(n - 2)
end

local function run()
    assert(fib(27) == 196418)
end

return run
