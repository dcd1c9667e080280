/*
 * Reads and writes the settings list and finds lines by name or by whole text. Letter case is
 * ignored using Windows-1251 rules.
 */
#include "common/settings.h"

#include <algorithm>
#include <fstream>
#include <iterator>

#include "common/cp1251.h"
#include "common/errors.h"
#include "common/text.h"

namespace glossarion {

Settings Settings::Load(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    // A file that is missing or cannot be opened gives an empty list rather than an error.
    if (!file) return Settings();
    std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    return Settings(SplitLines(text));
}

void Settings::Save(const std::filesystem::path& path) const {
    std::filesystem::path temporary = path;
    // The temporary file sits beside the target so the rename stays within one folder.
    temporary += ".new";
    {
        std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
        // Each line gets CR LF whatever the platform, matching what SplitLines reads back.
        for (const std::string& line : lines_) file << line << "\r\n";
        file.flush();
        // The flush makes a failed write show up in the stream state before the file is closed and
        // renamed.
        if (!file) throw FileError("cannot write the settings file \"" + path.string() + "\"", 29);
    }
    std::error_code error;
    // rename replaces an existing settings file. The error_code overload turns failure into a
    // FileError carrying a code for the message box.
    std::filesystem::rename(temporary, path, error);
    if (error) {
        throw FileError("cannot replace the settings file \"" + path.string() + "\": " +
                            error.message(),
                        5);
    }
}

int Settings::IndexOfName(std::string_view name) const {
    for (size_t i = 0; i < lines_.size(); ++i) {
        // Only lines holding '=' count, so a bare line "User" is never found by the name "User".
        if (lines_[i].find('=') != std::string::npos && AnsiSameText(LineName(lines_[i]), name)) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

int Settings::IndexOfLine(std::string_view line) const {
    for (size_t i = 0; i < lines_.size(); ++i) {
        if (AnsiSameText(lines_[i], line)) return static_cast<int>(i);
    }
    return -1;
}

std::string Settings::Value(std::string_view name) const {
    int index = IndexOfName(name);
    return index < 0 ? std::string() : std::string(LineValue(lines_[static_cast<size_t>(index)]));
}

void Settings::SetValue(std::string_view name, std::string_view value) {
    int index = IndexOfName(name);
    // An empty value deletes only the first line of that name; later duplicates stay.
    if (value.empty()) {
        if (index >= 0) Delete(index);
        return;
    }
    std::string line = std::string(name) + "=" + std::string(value);
    // A new line goes at the end, spelled with the name as given.
    if (index >= 0) lines_[static_cast<size_t>(index)] = std::move(line);
    else lines_.push_back(std::move(line));
}

void Settings::Delete(int index) {
    // An index of -1 from IndexOfName, or any index out of range, is ignored.
    if (index >= 0 && static_cast<size_t>(index) < lines_.size()) {
        lines_.erase(lines_.begin() + index);
    }
}

void Settings::RemoveLine(std::string_view line) {
    // Unlike SetValue and Delete, this removes every matching line.
    std::erase_if(lines_, [&](const std::string& each) { return AnsiSameText(each, line); });
}

}  // namespace glossarion
