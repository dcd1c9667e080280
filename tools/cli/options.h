#pragma once
// Options of a subcommand: "--name value" pairs and bare flags; anything
// else is kept as a positional word. An unknown option is an error.
#include <filesystem>
#include <initializer_list>
#include <map>
#include <set>
#include <string>

#include "commands.h"

namespace glossarion::cli {

class Options {
public:
    Options(const Arguments& args, std::initializer_list<const char*> valued,
            std::initializer_list<const char*> flags = {});

    bool Has(const std::string& name) const;
    std::string Value(const std::string& name, const std::string& fallback = "") const;
    // Throws std::invalid_argument naming the missing option.
    std::string Required(const std::string& name) const;
    const Arguments& Positional() const { return positional_; }

private:
    std::map<std::string, std::string> values_;
    std::set<std::string> flags_;
    Arguments positional_;
};

// The folder that holds the running program.
std::filesystem::path ProgramFolder();

}  // namespace glossarion::cli
