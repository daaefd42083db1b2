/*
 * Posts the take, the renewals and the give-back of one question. take and giveBack go through
 * send, which repeats itself by timer after a network error and finally passes on the answer, or a
 * null pointer when no attempt got through. A granted take registers a closing step through held,
 * and giveBack removes it before sending.
 */
#include "screens/questions/questionHold.h"

#include "app/closingSteps.h"
#include "app/serviceRequest.h"
#include "platform/platform.h"

namespace kv {

QuestionHold::QuestionHold(std::string questionID) : m_questionID(std::move(questionID)) {}

QuestionHold::~QuestionHold()
{
    // Both timers stop, and the closing step goes too, because its callback captures this object.
    m_keepAlive.cancel();
    m_resend.cancel();
    held(false);
    // An answer still to come is dropped with this object; it must not leave the indicator on.
    if (m_busy)
        if (Platform* p = installedPlatform(); p && p->natives)
            p->natives->setActivityIndicator(false);
}

void QuestionHold::startKeepAlive()
{
    m_keepAlive.cancel();
    // The timer's action holds its own copy of the path and does not use this object.
    const std::string path = "question/" + m_questionID + "/take/update";
    m_keepAlive = platform().scheduler.after(
        kKeepAliveMs,
        [path] { ServiceRequest::post(path, {}).withoutIndicator().onAnswer([](const ServiceAnswer&) {}).send(); },
        kKeepAliveTimes);
}

void QuestionHold::take(TakeHandlers handlers)
{
    m_busy = true;
    platform().natives->setActivityIndicator(true);
    send("question/" + m_questionID + "/take", kResends,
         [this, handlers = std::move(handlers)](const ServiceAnswer* answer) {
             m_busy = false;
             platform().natives->setActivityIndicator(false);
             if (answer) {
                 // Registered before the handler runs, so the question is already covered when the
                 // screen reacts.
                 if (answer->succeeded())
                     held(true);
                 if (handlers.answered)
                     handlers.answered(*answer);
             } else if (handlers.unreachable) {
                 handlers.unreachable();
             }
         });
}

void QuestionHold::held(bool on)
{
    // 0 means no step; removing the old one first keeps at most one registered.
    if (m_closingStep)
        removeClosingStep(m_closingStep);
    m_closingStep = on ? addClosingStep([this](std::function<void()> done) { giveBack(std::move(done)); }) : 0;
}

void QuestionHold::giveBack(std::function<void()> done)
{
    // Dropped first, so closing the window now does not start a second give-back.
    held(false);
    m_busy = true;
    platform().natives->setActivityIndicator(true);
    send("question/" + m_questionID + "/take/update/cancel", kResends,
         [this, done = std::move(done)](const ServiceAnswer*) {
             m_busy = false;
             platform().natives->setActivityIndicator(false);
             if (done)
                 done();
         });
}

void QuestionHold::send(const std::string& path, int resendsLeft, std::function<void(const ServiceAnswer*)> finished)
{
    ServiceRequest::post(path, {})
        .withoutIndicator()
        .guardedBy(m_life)
        .onAnswer([finished](const ServiceAnswer& a) { finished(&a); })
        .onNetworkError([this, path, resendsLeft, finished] {
            // Starting from 3, the count runs 3, 2, 1, 0: four posts at most.
            if (resendsLeft <= 0) {
                finished(nullptr);
                return;
            }
            m_resend = platform().scheduler.after(
                kResendPauseMs,
                m_life.whileAlive([this, path, resendsLeft, finished] { send(path, resendsLeft - 1, finished); }));
        })
        .send();
}

} // namespace kv
