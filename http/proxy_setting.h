// How HttpAccess opens its Internet handle: directly, or through an HTTP proxy.
#pragma once

#include "text/text.h"

struct ProxySetting {
  bool viaProxy = false;  // proxy mode; otherwise a direct connection
  Text list;              // the proxy list; empty for a direct connection
};

// A given proxy, even the empty text, means proxy mode with the list "http=" + proxy, so the proxy
// serves HTTP only; a null proxy (the argument omitted) means a direct connection.
ProxySetting ProxySettingFor(const Text* proxy);
