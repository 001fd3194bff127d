/*
 * Turns an optional proxy into the Internet handle's connection setting.
 */
#include "http/proxy_setting.h"

ProxySetting ProxySettingFor(const Text* proxy) {
  if (!proxy) return {};
  return {true, JoinTexts("http=", *proxy)};
}
