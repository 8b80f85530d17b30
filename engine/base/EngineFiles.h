// Files and paths of the engine: the program folder, whole-file reads, extensions and base names.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

// The program folder with its trailing separator, computed once.
const std::string& GetProgramFolder();
// Program folder + name.
std::string MakeProgramPath(const char* name);

// Reads a whole file into a new NUL-terminated buffer; nullptr for an empty path or a file that
// cannot be opened (then the engine log receives "文件%s 打开失败!"). The caller's path is not
// changed; both separators are accepted.
std::unique_ptr<char[]> ReadWholeFile(const char* path, std::size_t* length);
// The same without the empty-path test and without the length.
std::unique_ptr<char[]> ReadFileText(const char* path);

// The extension with its dot, ASCII lower-cased; empty when the file name has no dot.
std::string GetFileExtension(const char* path);
// The file name without folder and extension.
std::string GetFileBaseName(const char* path);
// 1 when a file of that name exists in the program folder, else 0.
int FileExists(const char* name);
