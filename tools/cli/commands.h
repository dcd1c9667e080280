#pragma once
// Subcommands of glossarion-cli. Each takes the words after its own name and
// returns the process exit code; errors go to standard error.
#include <string>
#include <vector>

namespace glossarion::cli {

using Arguments = std::vector<std::string>;

int RunInstall(const Arguments& args);
int RunRemove(const Arguments& args);
int RunPackBuild(const Arguments& args);
int RunPackList(const Arguments& args);
int RunPackExtract(const Arguments& args);
int RunPackDiff(const Arguments& args);
int RunParList(const Arguments& args);
int RunParExtract(const Arguments& args);
int RunLocate(const Arguments& args);
int RunCheck(const Arguments& args);

}  // namespace glossarion::cli
