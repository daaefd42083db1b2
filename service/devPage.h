#pragma once
// The /dev/ admin page (only with --dev): set a question's status, see the last SMS codes and links.
// It opens only with its key (/dev/?key=KEY), which the service prints at start.
#include <string>

namespace httplib {
class Server;
}

namespace kv {
class Api;

void mountDevPage(httplib::Server& server, Api& api, const std::string& key);
} // namespace kv
