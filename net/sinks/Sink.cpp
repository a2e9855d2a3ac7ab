/*
 * Runs a sink's validators in the order they were attached, from init through each chunk to a
 * verdict or an abort.
 */
#include "net/sinks/Sink.h"

namespace Net {

void Sink::attachValidator(std::shared_ptr<Validator> validator)
{
    // The same validator listed twice would hash each chunk twice.
    if (!validator || m_validators.contains(validator))
        return;
    m_validators.append(std::move(validator));
}

void Sink::initValidators()
{
    for (const auto &validator : m_validators)
        validator->init();
}

void Sink::writeValidators(const QByteArray &chunk)
{
    for (const auto &validator : m_validators)
        validator->write(chunk);
}

void Sink::abortValidators()
{
    for (const auto &validator : m_validators)
        validator->abort();
}

Expected<void> Sink::finalizeValidators()
{
    for (const auto &validator : m_validators) {
        // The first failure decides; later validators are not asked.
        if (auto verdict = validator->validate(); !verdict)
            return verdict;
    }
    return {};
}

} // namespace Net
