#pragma once
// The four requests of the translation server, on the paths the client's
// message table names: the date query, the login, and size queries and
// downloads of package files and of the program update.
#include <filesystem>
#include <ostream>

#include "fault_plan.h"

namespace httplib {
class Server;
}

namespace glossarion::server {

// Installs the handlers. Each request reads the root folder afresh, so
// edits to it apply at once. Every answer adds one line to accessLog: the
// request's number in order of arrival (0 for one refused before routing),
// method, path, status, the bytes sent (headers and body, "-" when not
// known), and the Range asked for when there was one.
void InstallRoutes(httplib::Server& http, const std::filesystem::path& root, FaultPlan& faults,
                   std::ostream& accessLog);

}  // namespace glossarion::server
