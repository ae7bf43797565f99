-- Runs a benchmark program (a file that answers the function of one run)
-- repeatedly for at least the seconds given (default 0.3) and prints the
-- mean seconds of one run, as processor time.
--
--   lua5.4 measure.lua fib.lua 0.3
local folder = arg[0]:match("^(.*[/\\])") or ""
local run = dofile(folder .. arg[1])
local least = tonumber(arg[2]) or 0.3
local runs, start = 0, os.clock()
repeat
    run()
    runs = runs + 1
until os.clock() - start >= least
print(string.format("%.9f", (os.clock() - start) / runs))
