// glossarion-cli: the core without a window, for scripting, demos and
// end-to-end tests.
#include <exception>
#include <iostream>
#include <string_view>

#include "commands.h"

namespace {

using glossarion::cli::Arguments;

// An empty group makes a one-word command such as "locate". Otherwise the command is two words,
// such as "pack build".
struct Command {
    std::string_view group;
    std::string_view name;
    int (*run)(const Arguments&);
    std::string_view usage;
};

// The first row whose words match wins. Usage prints the rows in this order.
constexpr Command kCommands[] = {
    {"", "install", glossarion::cli::RunInstall,
     "install --game APPID --folder DIR [--store steam|gog] [--user U --password P] [--kansai] "
     "[--server URL] [--data DIR]"},
    {"", "remove", glossarion::cli::RunRemove,
     "remove --game APPID --folder DIR [--store steam|gog] [--user U --password P] "
     "[--server URL] [--data DIR]"},
    {"pack", "build", glossarion::cli::RunPackBuild, "pack build DIR -o FILE [--header N]"},
    {"pack", "list", glossarion::cli::RunPackList, "pack list FILE"},
    {"pack", "extract", glossarion::cli::RunPackExtract, "pack extract FILE DIR"},
    {"pack", "diff", glossarion::cli::RunPackDiff, "pack diff ORIGINAL TRANSLATED -o FILE"},
    {"par", "list", glossarion::cli::RunParList, "par list FILE"},
    {"par", "extract", glossarion::cli::RunParExtract, "par extract FILE DIR"},
    {"", "locate", glossarion::cli::RunLocate, "locate --game APPID [--store steam|gog]"},
    {"", "check", glossarion::cli::RunCheck, "check --game APPID [--server URL] [--data DIR]"},
};

int Usage() {
    std::cerr << "usage:\n";
    for (const Command& command : kCommands) std::cerr << "  glossarion-cli " << command.usage << "\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    // argv[0], the program's own name, is left out.
    Arguments words(argv + 1, argv + argc);
    for (const Command& command : kCommands) {
        bool grouped = !command.group.empty();
        // The command words are stripped before the handler runs, so "pack list a.pak" passes just
        // {"a.pak"}.
        size_t taken = grouped ? 2 : 1;
        // This check keeps words[1] from being read past the end when only one word was given.
        if (words.size() < taken) continue;
        if (grouped ? (words[0] != command.group || words[1] != command.name)
                    : words[0] != command.name) {
            continue;
        }
        // A std::exception from a handler ends here as one message and code 1; a missing option
        // from Options::Required is one case. Handlers return 2 themselves for their own usage
        // errors.
        try {
            return command.run(Arguments(words.begin() + static_cast<long>(taken), words.end()));
        } catch (const std::exception& error) {
            std::cerr << "glossarion-cli: " << error.what() << "\n";
            return 1;
        }
    }
    // Reached when no row matches, which includes an empty command line.
    return Usage();
}
