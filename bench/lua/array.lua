-- A 100,000-element array filled with 0 .. 99,999, then summed.
local function run()
    local a = {}
    local i = 0
    while i < 100000 do
        a[i] = i
        i = i + 1
    end
    local s = 0
    i = 0
    while i < 100000 do
        s = s + a[i]
        i = i + 1
    end
    assert(s == 4999950000)
end

return run
