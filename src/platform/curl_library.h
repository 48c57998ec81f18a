// libcurl, loaded when the first transfer needs it rather than when the
// program starts: libcurl pulls in some thirty shared libraries (TLS,
// HTTP/2, LDAP, Kerberos...), and a launcher whose client is up to date
// never makes an HTTP request. Used by the libcurl transport only.
#pragma once

#include <curl/curl.h>

namespace platform {

struct CurlLibrary {
  CURLcode (*global_init)(long flags);
  CURL* (*easy_init)();
  void (*easy_cleanup)(CURL*);
  void (*easy_reset)(CURL*);
  CURLcode (*easy_setopt)(CURL*, CURLoption, ...);
  CURLM* (*multi_init)();
  CURLMcode (*multi_cleanup)(CURLM*);
  CURLMcode (*multi_add_handle)(CURLM*, CURL*);
  CURLMcode (*multi_remove_handle)(CURLM*, CURL*);
  CURLMcode (*multi_perform)(CURLM*, int*);
  CURLMsg* (*multi_info_read)(CURLM*, int*);
  CURLMcode (*multi_poll)(CURLM*, struct curl_waitfd*, unsigned, int, int*);
  curl_slist* (*slist_append)(curl_slist*, const char*);
  void (*slist_free_all)(curl_slist*);
  CURLU* (*url)();
  void (*url_cleanup)(CURLU*);
  CURLUcode (*url_set)(CURLU*, CURLUPart, const char*, unsigned);
  CURLUcode (*url_get)(const CURLU*, CURLUPart, char**, unsigned);
  void (*free)(void*);
  CURLcode (*easy_pause)(CURL*, int);
};

// The library, loaded and initialised once (thread-safe); null when it
// cannot be loaded.
const CurlLibrary* Curl();

}  // namespace platform
