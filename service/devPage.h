#pragma once
// The /dev/ admin page (only with --dev): set a question's status, see the last SMS codes and links.
namespace httplib {
class Server;
}

namespace kv {
class Api;

void mountDevPage(httplib::Server& server, Api& api);
} // namespace kv
