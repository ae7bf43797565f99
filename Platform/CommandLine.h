// The command line: splitting a text into tokens, and reading the options
// of one run into the run settings. Every token is kept in the parameter
// list (parameter_count, parameter_string), the program name first.
#pragma once

#include <string>
#include <vector>

/// Splits a command-line text: tokens are separated by bytes 1 to 32
/// outside double quotes; a double quote toggles quoting and is dropped.
std::vector<std::string> SplitCommandLine(const std::string& text);

/// Reads the options of `tokens` (the program name first) into
/// RunSettings; unknown tokens are ignored. Every token enters the
/// parameter list. False, with `problem` (when given) saying why, when
/// "-game" has no file after it or an empty one (the run cannot choose its
/// game then), or when "-record" or "-playback" has none.
bool ParseCommandLine(const std::vector<std::string>& tokens, std::string* problem = nullptr);

/// True when "-h" or "--help" stands among `tokens` (the program name
/// first) as an option, not as the argument of another.
bool HelpAsked(const std::vector<std::string>& tokens);

/// The usage text of `program` (its path): the options the runner reads,
/// and the save folder. A program that `carriesGame` reads no -game file.
std::string CommandLineUsage(const std::string& program, const std::string& saveFolder, bool carriesGame);

/// The tokens of the command line, as parsed last.
extern std::vector<std::string> ParameterStrings;
