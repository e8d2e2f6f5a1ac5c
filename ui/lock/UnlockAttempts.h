#pragma once

#include "model/lock/Uuid.h"
#include "platform/DefaultsStore.h"

#include <chrono>
#include <functional>

namespace ovl {

// Wrong secrets typed into Ombrivel's own unlock sheet, per Space, kept across sheets
// and restarts. From the fifth in a row each makes the next try wait as long as the
// lock cover inside the copy would (30 s, doubling, at most 15 minutes); the right
// secret clears the count. Without it the sheet would let a short PIN be guessed
// through Ombrivel where the copy itself makes guessers wait.
class UnlockAttempts {
public:
    using Clock = std::function<std::chrono::system_clock::time_point()>;

    // Kept in Ombrivel's defaults domain for unlock attempts.
    static UnlockAttempts& shared();
    explicit UnlockAttempts(platform::DefaultsStore store, Clock clock = std::chrono::system_clock::now);

    // Seconds until the Space's next try may be checked; 0 when it may now.
    double secondsUntilRetry(const Uuid& spaceID) const;
    // Counts a wrong secret; the wait it starts, in seconds (0 for none).
    double recordMiss(const Uuid& spaceID);
    void clear(const Uuid& spaceID);

    static constexpr const char* kDomain = "com.quillfen.Ombrivel.unlock";

private:
    struct Record {
        long long failures = 0;
        double retryAt = 0; // seconds since 1970; 0 for none
    };
    Record record(const Uuid& spaceID) const;
    void store(const Uuid& spaceID, const Record& record);
    double now() const;

    mutable platform::DefaultsStore m_store;
    Clock m_clock;
};

} // namespace ovl
