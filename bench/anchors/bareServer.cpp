// Yardstick of the service's request path: a bare cpp-httplib server (the same library and compiler flags
// as kovalen-service) that answers every GET with the bytes of a file, as the service would answer
// user/meta/check. Whatever the service does beyond this (headers checked, the caller looked up, SQL) is
// what the ratio against it measures.
// Usage: anchor_bare_server PORT BODY_FILE

#include <httplib.h>

#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::cerr << "usage: anchor_bare_server PORT BODY_FILE\n";
        return 2;
    }
    std::ifstream in(argv[2], std::ios::binary);
    const std::string body((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    httplib::Server server;
    // One worker per connection of the load (64) and connections kept for many requests: the least a
    // server needs to keep 64 keep-alive clients busy. With the library's defaults (a worker per core,
    // five requests a connection) the load itself would wait, not the server.
    server.new_task_queue = [] { return new httplib::ThreadPool(128); };
    server.set_keep_alive_max_count(100000);
    // As the service does: httplib writes the header and the body apart, and without this each answer
    // waits for the client's delayed acknowledgement (about 40 ms).
    server.set_tcp_nodelay(true);
    server.Get(".*", [&body](const httplib::Request&, httplib::Response& res) {
        res.set_content(body, "application/json; charset=utf-8");
    });
    return server.listen("127.0.0.1", std::stoi(argv[1])) ? 0 : 1;
}
