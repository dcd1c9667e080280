#pragma once
// The settings list: name=value lines in Windows-1251, names compared
// without regard to letter case. The window loads it at start-up and saves it
// on close; the install job records a game's installed marker and package
// date in it.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace glossarion {

class Settings {
public:
    Settings() = default;
    explicit Settings(std::vector<std::string> lines) : lines_(std::move(lines)) {}

    // A missing file gives an empty list.
    static Settings Load(const std::filesystem::path& path);
    // Writes beside the file first and then puts it in place, so a failed
    // write never leaves half a settings file.
    void Save(const std::filesystem::path& path) const;

    const std::vector<std::string>& Lines() const { return lines_; }

    // Index of the first line whose name is name, or -1.
    int IndexOfName(std::string_view name) const;
    // Index of the first line equal to line (letter case ignored), or -1.
    int IndexOfLine(std::string_view line) const;
    // The value of the first line named name; empty when there is none.
    std::string Value(std::string_view name) const;
    // Replaces the first line of that name in place, or appends one; an
    // empty value removes the line.
    void SetValue(std::string_view name, std::string_view value);
    void Add(std::string line) { lines_.push_back(std::move(line)); }
    void Delete(int index);
    // Removes every line equal to line (letter case ignored).
    void RemoveLine(std::string_view line);

private:
    std::vector<std::string> lines_;
};

}  // namespace glossarion
