#pragma once
// The hold of one pool question for the answering screen: the take, the keep-alive and the give-back.
//
// - take/update (the keep-alive) goes every 300000 ms, at most 300 times, from start() until the hold
//   object goes; its answer is not acted on and a failure only reaches the console.
// - take and give-back are sent again after a network failure: at most kResends more times, kResendPauseMs
//   apart (a phone that lost its signal for a moment gets it back within seconds; a longer outage is not
//   worth more tries). The activity indicator stays on from the first send to the last answer.
// - After the last resend failed, the take reports `unreachable` (the screen shows the network alert) and
//   the give-back completes anyway: the service puts a hold that is not renewed back into the pool after
//   15 minutes, so leaving never waits for the network.
// - From a granted take until the give-back, closing the window gives the question back first
//   (app/closingSteps.h).

#include "platform/core/lifeGuard.h"
#include "platform/core/scheduler.h"

#include <functional>
#include <string>

namespace kv {

struct ServiceAnswer;

class QuestionHold {
public:
    static constexpr double kKeepAliveMs = 300000;
    static constexpr int kKeepAliveTimes = 300;
    static constexpr int kResends = 3;
    static constexpr double kResendPauseMs = 2000;

    explicit QuestionHold(std::string questionID);
    ~QuestionHold();
    QuestionHold(const QuestionHold&) = delete;
    QuestionHold& operator=(const QuestionHold&) = delete;

    void startKeepAlive();

    struct TakeHandlers {
        std::function<void(const ServiceAnswer&)> answered; // any answer that arrived
        std::function<void()> unreachable;                  // every attempt failed
    };
    void take(TakeHandlers handlers);
    // done runs once the give-back was answered, or after the last attempt failed.
    void giveBack(std::function<void()> done);

private:
    void send(const std::string& path, int resendsLeft, std::function<void(const ServiceAnswer*)> finished);
    std::string m_questionID;
    TimerHandle m_keepAlive;
    TimerHandle m_resend;
    void held(bool on);
    bool m_busy = false;   // a take or give-back is on its way
    int m_closingStep = 0; // while held: the give-back that closing the window runs
    LifeGuard m_life;
};

} // namespace kv
