// Unpacking of files whose names spell folders with '@' ("a@b@c.txt" is
// moved to "a/b/c.txt"), done once per process in the game's own folder.
#pragma once

#include <string>

/// Moves every regular file of `folder` whose name holds '@' into the
/// folders its name spells. Names with an empty, "." or ".." segment are
/// refused, and an existing file is never overwritten. Answers how many
/// files were moved.
int UnpackAtPaths(const std::string& folder);

/// The relative path an '@' name spells ("a@b@c.txt" gives "a/b/c.txt"),
/// or "" when the name holds no '@' or a segment is empty, "." or "..".
std::string AtPathTarget(const std::string& name);
