/*
 * Keeps a small dictionary for each Space in a defaults store, holding the count of misses and the
 * time from which the next try is allowed. A caller asks secondsUntilRetry before checking a
 * secret, then reports the outcome with recordMiss or clear. Times are seconds since the epoch
 * from the given clock, so a stored wait still means the same after a restart.
 */
#include "ui/lock/UnlockAttempts.h"

#include "model/lock/LockAttempts.h"

namespace ovl {

namespace {

constexpr const char* kFailures = "failures";
constexpr const char* kRetryAt = "retryAt";

} // namespace

UnlockAttempts& UnlockAttempts::shared()
{
    // Created on first use and not destroyed, so it stays usable while other statics are torn down
    // at exit.
    static auto* attempts = new UnlockAttempts(platform::DefaultsStore(kDomain));
    return *attempts;
}

UnlockAttempts::UnlockAttempts(platform::DefaultsStore store, Clock clock)
    : m_store(std::move(store)), m_clock(std::move(clock))
{
}

double UnlockAttempts::now() const
{
    return std::chrono::duration<double>(m_clock().time_since_epoch()).count();
}

UnlockAttempts::Record UnlockAttempts::record(const Uuid& spaceID) const
{
    Record record;
    const auto value = m_store.value(spaceID.toString());
    const auto* values = value ? value->as<platform::PropertyDictionary>() : nullptr;
    if (!values)
        return record;
    // A missing entry or one of another type leaves the default of zero, and a negative count is
    // raised to zero.
    if (auto found = values->find(kFailures); found != values->end())
        if (const auto* count = found->second.as<std::int64_t>())
            record.failures = std::max<std::int64_t>(*count, 0);
    if (auto found = values->find(kRetryAt); found != values->end())
        if (const auto* at = found->second.as<double>())
            record.retryAt = *at;
    return record;
}

void UnlockAttempts::store(const Uuid& spaceID, const Record& record)
{
    try {
        platform::PropertyDictionary values{{kFailures, std::int64_t(record.failures)}};
        if (record.retryAt > 0)
            values.emplace(kRetryAt, record.retryAt);
        m_store.setValue(spaceID.toString(), values);
    } catch (const std::exception&) {
        // Unwritable: the count lasts as long as this run's cache of the file.
    }
}

double UnlockAttempts::secondsUntilRetry(const Uuid& spaceID) const
{
    const double left = record(spaceID).retryAt - now();
    return left > 0 ? left : 0;
}

double UnlockAttempts::recordMiss(const Uuid& spaceID)
{
    Record current = record(spaceID);
    // The delay is looked up with the count before this miss, so the first miss passes 0 and the
    // fifth passes 4.
    const double wait = retryDelayAfter(current.failures);
    current.failures += 1;
    current.retryAt = wait > 0 ? now() + wait : 0;
    store(spaceID, current);
    return wait;
}

void UnlockAttempts::clear(const Uuid& spaceID)
{
    if (m_store.contains(spaceID.toString())) {
        try {
            m_store.removeValue(spaceID.toString());
        } catch (const std::exception&) {
        }
    }
}

} // namespace ovl
