#pragma once
// The one entry point of the kv_webpage module, looked up by name with QLibrary::resolve.
// Creates a web view child of `parent` that loads `htmlFile` from `baseDir` (relative links resolve
// there) and calls `ask(ctx, url)` before every later navigation; a false answer blocks it.
// The caller owns the returned widget and deletes it to close the page.

class QWidget;

extern "C" {
using KvWebPageAsk = bool (*)(void* ctx, const char* url);
using KvCreateWebPage = QWidget* (*)(QWidget* parent, const char* htmlFile, const char* baseDir, KvWebPageAsk ask, void* ctx);
}

#define KV_WEBPAGE_FACTORY "kv_createWebPage"
