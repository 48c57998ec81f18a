/*
 * Opens the shared libcurl and fills a table of function pointers from it. The first call of
 * Curl() runs the load and records its outcome; later calls return the same table, or null again
 * without a second try.
 */
#include "platform/curl_library.h"

#include <dlfcn.h>

#include <mutex>

namespace platform {

namespace {

// F is deduced from the field, so the cast takes exactly that field's type.
template <class F>
bool Resolve(void* lib, const char* name, F* out) {
  *out = reinterpret_cast<F>(::dlsym(lib, name));
  return *out != nullptr;
}

bool Load(CurlLibrary* c) {
  // The library stays loaded for the rest of the process.
  void* lib = ::dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);
  if (!lib) return false;
  bool ok = Resolve(lib, "curl_global_init", &c->global_init) && Resolve(lib, "curl_easy_init", &c->easy_init) &&
            Resolve(lib, "curl_easy_cleanup", &c->easy_cleanup) && Resolve(lib, "curl_easy_reset", &c->easy_reset) &&
            Resolve(lib, "curl_easy_setopt", &c->easy_setopt) && Resolve(lib, "curl_multi_init", &c->multi_init) &&
            Resolve(lib, "curl_multi_cleanup", &c->multi_cleanup) &&
            Resolve(lib, "curl_multi_add_handle", &c->multi_add_handle) &&
            Resolve(lib, "curl_multi_remove_handle", &c->multi_remove_handle) &&
            Resolve(lib, "curl_multi_perform", &c->multi_perform) &&
            Resolve(lib, "curl_multi_info_read", &c->multi_info_read) &&
            Resolve(lib, "curl_multi_poll", &c->multi_poll) && Resolve(lib, "curl_slist_append", &c->slist_append) &&
            Resolve(lib, "curl_slist_free_all", &c->slist_free_all) && Resolve(lib, "curl_url", &c->url) &&
            Resolve(lib, "curl_url_cleanup", &c->url_cleanup) && Resolve(lib, "curl_url_set", &c->url_set) &&
            Resolve(lib, "curl_url_get", &c->url_get) && Resolve(lib, "curl_free", &c->free) &&
            Resolve(lib, "curl_easy_pause", &c->easy_pause);
  // The chain above stops at the first missing symbol, and global_init is called only when every
  // one was found, so a table with gaps is never handed out.
  return ok && c->global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
}

}  // namespace

const CurlLibrary* Curl() {
  static CurlLibrary library;
  static bool loaded = false;
  static std::once_flag once;
  // Callers that arrive during the first load wait here until it ends, so `loaded` and the table
  // can then be read without a lock.
  std::call_once(once, [] { loaded = Load(&library); });
  return loaded ? &library : nullptr;
}

}  // namespace platform
