#pragma once

#include "ProcessTable.h"

#include <cstdint>
#include <optional>

namespace ovl::platform {

// The proportional set size of one process in bytes: its private pages plus its
// share of the pages it maps together with others, so that adding up the members
// of a family counts shared pages once. Nothing when it cannot be read (the
// process ended, or belongs to someone else).
std::optional<std::uint64_t> proportionalSetSize(pid_t pid);

// The memory of a running copy: the proportional set sizes of the root process and
// every process below it, summed. Nothing when not one member could be measured,
// including when the root is no longer the process its identity names.
std::optional<std::uint64_t> processFamilyFootprint(const ProcessTable& table, const ProcessIdentity& root);

} // namespace ovl::platform
