// The folder and the name of a path, as text: nothing is looked up on disk.
#pragma once

#include <string>
#include <string_view>

namespace qz {

// The folder `path` names a file in: "." for a bare name, "/" for a file
// at the root, else all before the last slash ("a/b/c" gives "a/b").
std::string folderOf(std::string_view path);

// The last part of `path`, after its last slash ("a/b/c" gives "c"; a
// path ending in a slash gives "").
std::string nameOf(std::string_view path);

// A file named `name` in the folder of `path` ("a/b" and "c" give "a/c", a
// bare "b" gives "c"): the folder as `path` writes it, no "./" added.
std::string besideOf(std::string_view path, std::string_view name);

}  // namespace qz
