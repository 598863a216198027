/*
 * Walks one window's close through its states: an event that fits the current state moves it and
 * may hand the caller an action, and an event that does not fit is ignored. No event leads out of
 * Closed, so CloseNow is returned at most once per object.
 */
#include "shell/desktop/close_request.h"

namespace orbelwick {

CloseRequest::Step CloseRequest::requested()
{
    switch (m_state) {
    case State::Idle:
        m_state = State::WaitingForPage;
        return Step::AskPage;
    case State::WaitingForPage:
    case State::PromptShown:
    case State::Closed:
        return Step::Nothing;
    }
    return Step::Nothing;
}

void CloseRequest::prompt_shown()
{
    if (m_state == State::WaitingForPage)
        m_state = State::PromptShown;
}

void CloseRequest::prompt_answered(bool leave)
{
    // Leaving goes back to waiting, not to Closed: page_agreed() or answer_overdue() still has to
    // finish the close.
    if (m_state == State::PromptShown)
        m_state = leave ? State::WaitingForPage : State::Idle;
}

CloseRequest::Step CloseRequest::page_agreed()
{
    switch (m_state) {
    case State::WaitingForPage:
    case State::PromptShown:
        m_state = State::Closed;
        return Step::CloseNow;
    case State::Idle:
    case State::Closed:
        return Step::Nothing;
    }
    return Step::Nothing;
}

CloseRequest::Step CloseRequest::answer_overdue()
{
    // A limit that fires while the prompt is up, or after the request ended, changes nothing.
    if (m_state != State::WaitingForPage)
        return Step::Nothing;
    m_state = State::Closed;
    return Step::CloseNow;
}

}
