/*
 * Sorts a subcommand's words into option values, bare flags and positional words. The constructor
 * does all the checking, so the getters only look up what it stored. ProgramFolder finds the
 * running executable's folder through the Linux /proc/self/exe link.
 */
#include "options.h"

#include <stdexcept>

namespace glossarion::cli {

Options::Options(const Arguments& args, std::initializer_list<const char*> valued,
                 std::initializer_list<const char*> flags) {
    const std::set<std::string> valuedNames(valued.begin(), valued.end());
    const std::set<std::string> flagNames(flags.begin(), flags.end());
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& word = args[i];
        if (valuedNames.contains(word)) {
            if (i + 1 >= args.size()) throw std::invalid_argument(word + " needs a value");
            // The next word is taken whatever it is, even one starting with "--". A repeated
            // option keeps its last value.
            values_[word] = args[++i];
        } else if (flagNames.contains(word)) {
            flags_.insert(word);
        } else if (word.starts_with("--")) {
            throw std::invalid_argument("unknown option " + word);
        } else {
            positional_.push_back(word);
        }
    }
}

bool Options::Has(const std::string& name) const {
    return values_.contains(name) || flags_.contains(name);
}

std::string Options::Value(const std::string& name, const std::string& fallback) const {
    auto found = values_.find(name);
    return found == values_.end() ? fallback : found->second;
}

std::string Options::Required(const std::string& name) const {
    auto found = values_.find(name);
    if (found == values_.end()) throw std::invalid_argument("missing " + name);
    return found->second;
}

std::filesystem::path ProgramFolder() {
    std::error_code error;
    std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    // If the link cannot be read, the current folder is used instead.
    return error ? std::filesystem::current_path() : self.parent_path();
}

}  // namespace glossarion::cli
