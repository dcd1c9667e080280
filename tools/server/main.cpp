// glossarion-server: a reference translation server that answers the
// client's requests from a root folder (layout in docs/SERVER.md).
#include <httplib.h>

#include <iostream>
#include <stdexcept>
#include <string>

#include "fault_plan.h"
#include "root_config.h"
#include "routes.h"

namespace {

using glossarion::server::FaultPlan;

int Usage() {
    std::cerr << "usage: glossarion-server --root DIR [--host H] [--port N]\n"
                 "         [--fault drop|error|stall [--fault-after BYTES] [--fault-count N]]\n";
    return 2;
}

FaultPlan::Kind ParseFaultKind(const std::string& name) {
    if (name == "drop") return FaultPlan::Kind::Drop;
    if (name == "error") return FaultPlan::Kind::Error;
    if (name == "stall") return FaultPlan::Kind::Stall;
    throw std::invalid_argument("unknown fault \"" + name + "\"");
}

}  // namespace

int main(int argc, char** argv) {
    std::filesystem::path root;
    std::string host = "127.0.0.1";
    int port = 8080;
    FaultPlan faults;
    try {
        for (int i = 1; i < argc; ++i) {
            const std::string option = argv[i];
            if (i + 1 >= argc) return Usage();
            const std::string value = argv[++i];
            if (option == "--root") {
                root = value;
            } else if (option == "--host") {
                host = value;
            } else if (option == "--port") {
                port = std::stoi(value);
            } else if (option == "--fault") {
                faults.kind = ParseFaultKind(value);
            } else if (option == "--fault-after") {
                faults.afterBytes = std::stoll(value);
            } else if (option == "--fault-count") {
                faults.count = std::stoll(value);
            } else {
                return Usage();
            }
        }
        if (root.empty()) return Usage();
        if (!std::filesystem::is_directory(root)) {
            std::cerr << "glossarion-server: " << root.string() << " is not a folder\n";
            return 1;
        }
        // A malformed root is reported now rather than at the first request.
        glossarion::server::LoadRootConfig(root);
    } catch (const std::exception& error) {
        std::cerr << "glossarion-server: " << error.what() << "\n";
        return 1;
    }

    httplib::Server http;
    // One answer per connection: every answer then carries the same
    // "Connection: close" header, so a size query's header block is exactly
    // that of the download that follows it.
    http.set_keep_alive_max_count(1);
    glossarion::server::InstallRoutes(http, root, faults, std::cout);
    if (port == 0) {
        port = http.bind_to_any_port(host);
    } else if (!http.bind_to_port(host, port)) {
        port = -1;
    }
    if (port < 0) {
        std::cerr << "glossarion-server: cannot listen on " << host << "\n";
        return 1;
    }
    const bool ipv6 = host.find(':') != std::string::npos;
    std::cout << "Listening on http://" << (ipv6 ? "[" + host + "]" : host) << ":" << port
              << std::endl;
    return http.listen_after_bind() ? 0 : 1;
}
