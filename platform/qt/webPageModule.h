#pragma once
// The one entry point of the kv_webpage module, looked up by name with QLibrary::resolve.
// Creates a web view child of `parent` that loads `htmlFile` from `baseDir` and calls
// `ask(ctx, view, url)` before every later navigation (a false answer blocks it) and
// `failed(ctx, view, message)` when a load fails or the page's renderer dies. The view is passed back so
// the caller can tell a page it already closed from the one it shows. The caller owns the returned widget
// and deletes it to close the page.
//
// The page comes from outside, so it gets no more than showing itself needs: no other local file (its
// own HTML is the only file it may load), no clipboard, no permissions, no new windows, no downloads, no
// file choosers, no console output, and nothing kept on disk (an off-the-record profile). Unknown schemes
// such as the payment markers never leave the navigation filter for the desktop.

class QWidget;

extern "C" {
using KvWebPageAsk = bool (*)(void* ctx, QWidget* view, const char* url);
using KvWebPageFailed = void (*)(void* ctx, QWidget* view, const char* message);
using KvCreateWebPage = QWidget* (*)(QWidget* parent, const char* htmlFile, const char* baseDir, KvWebPageAsk ask,
                                     KvWebPageFailed failed, void* ctx);
}

#define KV_WEBPAGE_FACTORY "kv_createWebPage"
