-- A 100,000-character text built by adding one character at a time.
local function run()
    local s = ""
    local i = 0
    while i < 100000 do
        s = s .. "x"
        i = i + 1
    end
    assert(#s == 100000)
end

return run
