#pragma once
// Requests to the Kovalen service: the transport under ServiceRequest (app/serviceRequest.h), which is
// how screens send theirs. Every request goes to apiUrl + path with the live header set (what
// globals().headers holds when it is sent), and the handler runs later on the event thread with one
// ServiceAnswer. Nothing here touches the activity indicator: ServiceRequest switches it on after sending
// and off first thing when the answer arrives.

#include "app/formEncoding.h"
#include "app/headerSet.h"
#include "app/imageDownload.h"
#include "app/multipartBody.h"
#include "app/requestKey.h"
#include "app/serviceAnswer.h"
#include "app/textFunctions.h"
#include "platform/core/console.h" // consoleLine

#include <functional>
#include <map>
#include <string>

namespace kv {

using AnswerHandler = std::function<void(const ServiceAnswer&)>;

// How often the network stack may send a request by itself: again when its connection closed before
// any answer (harmless for a lookup or a login), or at most once (a post that spends or creates
// something: a lost answer then reaches the handler as a network error, never as a second purchase).
enum class Resend { Allowed, Never };

// POST with a form body encoded from the fields in their order.
void postForm(const std::string& path, const FormFields& fields, AnswerHandler handler,
              Resend resend = Resend::Allowed);
// GET, no body.
void getPath(const std::string& path, AnswerHandler handler);
// POST multipart: CONSUMERKEY, CONSUMERSECRET and Auth of the header set, the body's own Content-Type,
// no oldToken. A file that cannot be read completes as a network error (and a console line). Every upload
// posts a question or an answer, so none is ever sent twice.
// progress, when given, hears how much of the body has gone, 0 to 100. key, when given, names what is sent
// (app/requestKey.h): a second send of the same content carries the same Idempotency-Key.
void uploadMultipart(const std::string& path, const MultipartBody& body, AnswerHandler handler,
                     std::function<void(int percent)> progress = {}, RequestKey* key = nullptr);

// GET user/meta/check: an answer that carries userID replaces globalVars().meta; anything else (network
// error, not JSON, no userID) only writes a console line.
void getMeta();
// POST error/app with errorMessage and errorTrace; the outcome goes to the console only.
void sendError(const std::string& message, const std::string& trace);
// POST user/setpushtoken with pushUserID and pushToken; the outcome goes to the console only.
void pushKaydet(const std::string& pushUserID, const std::string& pushToken);

// Shows the one "İnternet Hatası!" alert unless it is already open.
void networkErrorKont();

} // namespace kv
