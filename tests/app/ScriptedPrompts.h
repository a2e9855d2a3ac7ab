#pragma once

#include "app/startup/Prompter.h"

#include <QList>

#include <functional>

// Answers the application's questions while it lives: records every request and answers from
// the queue, or with the fallback once the queue is empty. No box waits for a person.
class ScriptedPrompts {
public:
    explicit ScriptedPrompts(int fallback = QMessageBox::NoButton) : m_fallback(fallback)
    {
        Prompter::setHook([this](const PromptRequest &request) {
            requests.append(request);
            if (onPrompt)
                onPrompt(request);
            return answers.isEmpty() ? m_fallback : answers.takeFirst();
        });
    }
    ~ScriptedPrompts() { Prompter::setHook({}); }
    ScriptedPrompts(const ScriptedPrompts &) = delete;
    ScriptedPrompts &operator=(const ScriptedPrompts &) = delete;

    void clear()
    {
        requests.clear();
        answers.clear();
        onPrompt = nullptr;
    }

    QList<PromptRequest> requests;
    QList<int> answers;
    std::function<void(const PromptRequest &)> onPrompt;

private:
    int m_fallback;
};
